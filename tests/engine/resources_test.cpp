#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;

// A template component that reads a number and an object reference.
class Probe : public Component {
  public:
    float speed = 0;
    SceneObject* target = nullptr;
    bool awokeWithTarget = false;
    void awake() override { awokeWithTarget = target != nullptr; }
};

class TemplateTest : public HeadlessTest {
  protected:
    TemplateTest() {
        engine.components().add<Probe>("Probe", [](Probe& p, const FieldReader& f) {
            p.speed = f.number("speed", p.speed);
            p.target = f.object("target");
        });
    }
};

TEST(ResourcePaths, RefusesPathsThatLeaveTheFolder) {
    struct Case {
        std::string path;
        bool safe;
    };
    for (const Case& c : {Case{"Levels/Level1/Level7", true},
                          {"Prefabs/Character/OcSen", true},
                          {"../settings", false},
                          {"Levels/../../etc/passwd", false},
                          {"/etc/passwd", false},
                          {"Levels\\Level1", false},
                          {std::string("Levels/A\0B", 10), false},
                          {"", false},
                          {"Levels/..hidden", true}}) {
        EXPECT_EQ(Resources::isSafePath(c.path), c.safe) << c.path;
    }
}

// Engines one after another, each with its own Resources on the same folder: a template shared across
// engines is parsed once while its file stays the same, and again once it changed; without the option
// every engine parses its own.
TEST(SharedAcrossEngines, ReusesATemplateNobodyHoldsUntilItsFileChanges) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Prefabs");
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.path() / "Prefabs" / (name + ".json"), std::ios::binary | std::ios::trunc) << text;
    };
    write("Level1", R"({"name": "Level1"})");
    write("Level2", R"({"name": "Level2"})");
    write("Level3", R"({"name": "Level3"})");
    // What each engine's first ask for Prefabs/Level1 gives, the one before it having let go of its own.
    struct Case {
        const char* what;
        bool across;
        std::function<void()> between;  // done after the first engine let go
        bool same;                      // the very same parsed template as the first engine's
        const char* name;
    };
    const std::vector<Case> cases = {
        {"unchanged", true, {}, true, "Level1"},
        {"off", false, {}, false, "Level1"},
        {"rewritten", true, [&] { write("Level1", R"({"name": "Level1b"})"); }, false, "Level1b"},
        {"two others parsed since", true,
         [&] {
             Resources others(dir.path());
             others.shareAcrossEngines(true);
             others.shareTemplate("Prefabs/Level2");
             others.shareTemplate("Prefabs/Level3");
         },
         false, "Level1"},
    };
    for (const Case& c : cases) {
        write("Level1", R"({"name": "Level1"})");
        std::weak_ptr<const Template> first;
        {
            Resources engineOne(dir.path());
            engineOne.shareAcrossEngines(c.across);
            const std::shared_ptr<const Template> held = engineOne.shareTemplate("Prefabs/Level1");
            ASSERT_TRUE(held) << c.what;
            first = held;
        }
        if (c.between) c.between();
        Resources engineTwo(dir.path());
        engineTwo.shareAcrossEngines(c.across);
        const std::shared_ptr<const Template> next = engineTwo.shareTemplate("Prefabs/Level1");
        ASSERT_TRUE(next) << c.what;
        // The first engine's copy lives on only where it is the one handed out again.
        EXPECT_EQ(!first.expired(), c.same) << c.what;
        if (c.same) {
            EXPECT_EQ(next, first.lock()) << c.what;
        }
        EXPECT_EQ(next->name(), c.name) << c.what;
    }
}

TEST_F(TemplateTest, RefusedAndMissingResourcesReturnNothingWithAnErrorLine) {
    EXPECT_FALSE(engine.resources().loadText("../CMakeLists"));
    EXPECT_TRUE(log().contains("refused: the path contains '..'"));
    EXPECT_FALSE(engine.resources().loadText("Levels/Level1/Level999"));
    EXPECT_TRUE(log().contains("'Levels/Level1/Level999' not found"));
    EXPECT_EQ(engine.resources().loadTemplate("Prefabs/NotJson"), nullptr);
    EXPECT_TRUE(log().contains("'Prefabs/NotJson' is not a JSON object"));
}

TEST_F(TemplateTest, CopyIsNamedCloneAndPlacedWithItsHierarchy) {
    const Template* piece = engine.resources().loadTemplate("Prefabs/Piece");
    ASSERT_NE(piece, nullptr);
    SceneObject* copy = engine.instantiate(piece, {5, 10, 0}, Quat::fromEulerZ(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Piece(Clone)");
    EXPECT_EQ(copy->tag(), "Level");

    SceneObject* marker = copy->find("Start/Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->transform().position(), (Vec3{5, 12, 0}));
    EXPECT_EQ(marker->transform().eulerZ(), 90.0f);
    auto* probe = marker->getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->target, copy->child("Start")) << "references are paths from the template's root";
    EXPECT_TRUE(probe->awokeWithTarget) << "awake runs once every field is in place";

    SceneObject* tile = copy->child("Tile7");
    ASSERT_NE(tile, nullptr) << "a nested template takes the name given where it is used";
    EXPECT_EQ(tile->layerName(), "Ground");
    EXPECT_EQ(tile->transform().position(), (Vec3{8, 10, 0}));
    ASSERT_NE(tile->getComponent<Probe>(), nullptr);

    // Two copies of one template carry the same names.
    SceneObject* second = engine.instantiate(piece, {0, 0, 0});
    EXPECT_EQ(second->name(), copy->name());
}

TEST_F(TemplateTest, BadComponentEntriesAreReportedWithWhereTheyCameFrom) {
    SceneObject* copy = engine.instantiate(engine.resources().loadTemplate("Prefabs/Piece"), {});
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(
        log().contains("Prefabs/Piece: Piece/Broken component 0: unknown component type 'NoSuchComponent'"));
    EXPECT_TRUE(log().contains("Piece/Broken component 1 (Probe): field 'speed' must be a number"));
    EXPECT_TRUE(log().contains("Piece/Broken/Object: \"name\" must be a string"));
    // The rest of the entry still builds with its defaults.
    auto* probe = copy->child("Broken")->getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->speed, 0.0f);
}

}  // namespace
}  // namespace engine
