// Numbers and shapes in content that physics and memory cannot take are refused where they are read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/layers.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/templates.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;

// Tests here come in pairs of a kind: a value or shape past a limit must be refused with a line in
// the log, and one exactly at the limit must pass without an error. Results are read from the
// returned pointer, the scene's root count and the log, so the wording of the messages is part of
// what is tested.
class ContentLimitsTest : public HeadlessTest {
  protected:
    /// A copy of a template whose root holds a sound child "Keep" and a child "Bad" with `badFields`.
    SceneObject* copyWithBadChild(const std::string& badFields) {
        // The JSON text is joined around `badFields`, so the argument must be complete "key":
        // value pairs without a trailing comma. Given "rotation": 1e300, the second child reads
        // {"name": "Bad", "rotation": 1e300}. A second call replaces the template held from the
        // first.
        source_.emplace("Prefabs/Piece", nlohmann::json::parse(R"({"name": "Piece", "children": [
            {"name": "Keep", "components": [{"type": "BoxCollider", "trigger": true}]},
            {"name": "Bad", )" + badFields + R"(}]})"));
        return engine.instantiate(&*source_, {});
    }
    // Held by the fixture so that the template outlives the call and is still there while a test
    // works with the copy.
    std::optional<Template> source_;
};

// One bad number costs only the object that holds it: the copy is still made and the sibling
// "Keep" stays. The depth, object and component caps further down refuse the whole template
// instead.
TEST_F(ContentLimitsTest, ANumberPhysicsCannotTakeLeavesItsObjectOutAndSaysWhere) {
    struct Case {
        const char* fields;
        const char* field;  // named in the log line
    };
    // The values fail in different ways. 1e300, 2e86 and 1e48 are valid doubles but too large for
    // a float; 3.4e38 and 1e20 fit a float and are still out of range; -1000001 is one past the
    // 1e6 accepted in the next test; a box size must be above zero. In the last case a sound
    // Rigidbody comes before the bad collider, and the object is left out all the same.
    const Case cases[] = {
        {R"("position": [1e300, 0])", "position"},
        {R"("position": [0, 3.4e38, 0])", "position"},
        {R"("position": [-1000001, 0])", "position"},
        {R"("rotation": 1e300)", "rotation"},
        {R"("scale": [1e48, 1])", "scale"},
        {R"("components": [{"type": "BoxCollider", "size": [0.5, 1e20]}])", "size"},
        {R"("components": [{"type": "BoxCollider", "size": [0, 1]}])", "size"},
        {R"("components": [{"type": "BoxCollider", "size": [1, -2]}])", "size"},
        {R"("components": [{"type": "BoxCollider", "offset": [1e300, 0]}])", "offset"},
        {R"("components": [{"type": "Rigidbody", "velocity": [2e86, 0]}])", "velocity"},
        {R"("components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "size": [1e300, 1]}])", "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Without this the count of one error below would include the lines of earlier cases.
        log().clear();
        SceneObject* copy = copyWithBadChild(c.fields);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->child("Keep"), nullptr);
        EXPECT_EQ(copy->child("Bad"), nullptr) << "the object with the refused number is left out";
        // Has to be an ASSERT: the next line takes the last log line, which must not be done on an
        // empty log.
        ASSERT_EQ(log().count(LogLevel::Error), 1u);
        const std::string& line = log().lines().back().text;
        EXPECT_NE(line.find("Prefabs/Piece"), std::string::npos) << line;
        EXPECT_NE(line.find("Piece/Bad"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(c.field)), std::string::npos) << line;
        EXPECT_NE(line.find("left out"), std::string::npos) << line;
        // Steps the physics with the rest of the copy in the world, to show that what was kept can
        // be simulated.
        frames(3);
        // Removed at once, so the copy is gone before the next case replaces the template it was
        // made from.
        engine.scene().destroyImmediate(copy);
    }
}

// The accepted side of the ranges. The child is still called "Bad" because the helper names it so,
// but its fields are all valid: positions at 1e6 either way, a negative and a zero scale, a
// rotation of two full turns.
TEST_F(ContentLimitsTest, NumbersAtTheEdgesOfTheirRangeAreKept) {
    SceneObject* copy = copyWithBadChild(R"("position": [-1e6, 1e6], "scale": [-1e4, 0], "rotation": -720,
        "components": [{"type": "BoxCollider", "size": [1e4, 0.001], "trigger": true},
                       {"type": "Rigidbody", "velocity": [100, -100]}])");
    ASSERT_NE(copy, nullptr);
    SceneObject* edge = copy->child("Bad");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
    // Compared exactly, so a size that was clamped or nudged inside the range would fail.
    EXPECT_EQ(edge->getComponent<BoxCollider>()->size(), (Vec2{1e4f, 0.001f}));
    frames(3);
}

// Here the values are set by code and not read from a template, so the physics components
// themselves have to catch them.
TEST_F(ContentLimitsTest, BodiesAndCollidersNeverHandPhysicsATransformItCannotTake) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto& world = physics(engine);

    // Made far out: kept out of the world, with one line each.
    SceneObject& far = engine.scene().create("Far");
    // Just under the largest float, so a test for finiteness alone would let it through.
    far.transform().setPosition({3.4e38f, 0, 0});
    far.addComponent<Rigidbody>();
    far.addComponent<BoxCollider>();
    EXPECT_EQ(world.colliderCount(), 0u);
    EXPECT_TRUE(log().contains("physics: Far: a body cannot stand at"));
    EXPECT_TRUE(log().contains("physics: Far: a collider cannot stand at"));

    // Moved out once in the world: left where it was, reported once, followed again when it is back.
    SceneObject& mover = engine.scene().create("Mover");
    auto& body = mover.addComponent<Rigidbody>();
    // A trigger does not push: Mover and Wall share the same place at the start and again at x =
    // 5, and a solid contact could shift the body off the exact position checked below.
    mover.addComponent<BoxCollider>().setTrigger(true);
    SceneObject& wall = engine.scene().create("Wall");
    wall.addComponent<BoxCollider>();
    // Mover and Wall only; Far's collider was refused above and is not counted.
    ASSERT_EQ(world.colliderCount(), 2u);
    log().clear();
    // Infinite, not a number, and finite but beyond 1e6. Three bad places for two objects make six
    // bad moves, yet only two lines may be logged.
    for (const Vec3 bad : {Vec3{inf, 0, 0}, Vec3{nan, 1, 0}, Vec3{2e6f, 0, 0}}) {
        mover.transform().setPosition(bad);
        wall.transform().setPosition(bad);
        frames(2);
    }
    EXPECT_EQ(log().count(LogLevel::Error), 2u) << "one line for the body, one for the static collider";
    mover.transform().setPosition({5, 0, 0});
    wall.transform().setPosition({5, 0, 0});
    frames(2);
    EXPECT_EQ(mover.transform().position(), (Vec3{5, 0, 0}));

    body.setVelocity({nan, 1});
    EXPECT_TRUE(log().contains("physics: Mover: a velocity that is not a finite number is ignored"));
    body.setVelocity({1e30f, 0});  // finite: Box2D clips what a step moves
    frames(3);
    EXPECT_TRUE(std::isfinite(mover.transform().position().x));

    // Scales that blow a box up or make it vanish still give Box2D a shape it can take.
    mover.transform().setLocalScale({1e30f, inf, 1});
    frames(2);
    EXPECT_TRUE(std::isfinite(mover.getComponent<BoxCollider>()->bounds().size.x));
}

// A refusal here returns null and must leave no partly built root behind, which is why the root
// count is compared after each one.
TEST_F(ContentLimitsTest, DeepOrEndlessTemplatesAreRefusedWholeWithACapInTheirError) {
    // A chain of nested children, a level deeper than the cap allows and far deeper (a stack overflow
    // before).
    auto chain = [](int depth) {
        // Built from the leaf upwards in a loop, so making 5000 levels needs no recursion. A depth
        // of 2 gives Link > Link > Leaf.
        nlohmann::json node = {{"name", "Leaf"}};
        for (int i = 0; i < depth; ++i) {
            nlohmann::json link = {{"name", "Link"}, {"children", nlohmann::json::array()}};
            // Moved, since a copy would walk the whole chain again on every turn. `node` is
            // assigned anew on the next line.
            link["children"].push_back(std::move(node));
            node = std::move(link);
        }
        return node;
    };
    const size_t before = engine.scene().roots().size();
    for (const int depth : {kMaxTemplateDepth + 1, 5000}) {
        SCOPED_TRACE(depth);
        log().clear();
        const Template deep{"Prefabs/Deep", chain(depth)};
        EXPECT_EQ(engine.instantiate(&deep, {}), nullptr);
        EXPECT_TRUE(log().contains("Prefabs/Deep: "));
        // The 64 is spelled out, so this text has to change together with kMaxTemplateDepth.
        EXPECT_TRUE(log().contains("nested deeper than 64 levels; the template is not built"));
        EXPECT_EQ(engine.scene().roots().size(), before) << "nothing of it stays";
    }
    const Template deepest{"Prefabs/Deepest", chain(kMaxTemplateDepth)};
    EXPECT_NE(engine.instantiate(&deepest, {}), nullptr);

    // A template that copies itself three times would fan out without end (10 GB in a minute before).
    log().clear();
    // Counted afresh because the copy of Prefabs/Deepest stays in the scene.
    const size_t withDeepest = engine.scene().roots().size();
    const Template* fan = engine.resources().loadTemplate("Prefabs/SelfCopy");
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(engine.instantiate(fan, {}), nullptr);
    // Only the start of the object's path is checked, so the test does not fix how far down the
    // copying was stopped.
    EXPECT_TRUE(log().contains("Prefabs/SelfCopy: SelfCopy/SelfCopy/SelfCopy/"));
    EXPECT_TRUE(log().contains("the template is not built"));
    EXPECT_EQ(engine.scene().roots().size(), withDeepest);

    // One copy makes at most kMaxTemplateObjects objects, however flat.
    log().clear();
    nlohmann::json tiles = {{"name", "Wide"}, {"children", nlohmann::json::array()}};
    // Starts at 1 because the root counts too: one root and 9999 tiles make the 10000 allowed.
    for (int i = 1; i < kMaxTemplateObjects; ++i) tiles["children"].push_back({{"name", "Tile"}});
    const Template wide{"Prefabs/Wide", tiles};
    EXPECT_NE(engine.instantiate(&wide, {}), nullptr) << "exactly at the cap";
    tiles["children"].push_back({{"name", "OneTooMany"}});
    const Template wider{"Prefabs/Wide", tiles};
    EXPECT_EQ(engine.instantiate(&wider, {}), nullptr);
    EXPECT_TRUE(
        log().contains("Prefabs/Wide: more than 10000 objects in one copy; the template is not built"));
    // The copy at the cap stays, the one with 10001 objects adds nothing.
    EXPECT_EQ(engine.scene().roots().size(), withDeepest + 1);
    frames(1);
}

TEST_F(ContentLimitsTest, AnObjectWithMoreComponentsThanTheCapRefusesItsTemplate) {
    const size_t before = engine.scene().roots().size();
    nlohmann::json crowded = {{"name", "Crowded"}, {"components", nlohmann::json::array()}};
    for (size_t i = 0; i < kMaxComponentsPerObject; ++i)
        crowded["components"].push_back({{"type", "BoxCollider"}, {"trigger", true}});
    // In nlohmann::json a brace list of pairs with string keys becomes an object, while {crowded}
    // holds a single object and becomes an array of one, the form "children" needs.
    const Template full{"Prefabs/Full", {{"name", "Root"}, {"children", {crowded}}}};
    EXPECT_NE(engine.instantiate(&full, {}), nullptr) << "exactly at the cap";
    EXPECT_EQ(log().count(LogLevel::Error), 0u);

    // The 257th component. The crowded object is a child, so the error has to give its path and
    // not just the root's name.
    crowded["components"].push_back({{"type", "BoxCollider"}});
    const Template over{"Prefabs/Over", {{"name", "Root"}, {"children", {crowded}}}};
    EXPECT_EQ(engine.instantiate(&over, {}), nullptr);
    EXPECT_TRUE(log().contains(
        "Prefabs/Over: Root/Crowded: more than 256 components on one object; the template is not built"));
    EXPECT_EQ(engine.scene().roots().size(), before + 1) << "nothing of the refused copy stays";
    frames(1);
}

// An unknown layer is milder than a bad number: the object is kept, on the Default layer, and the
// mistake is only logged.
TEST_F(ContentLimitsTest, ALayerTheGameDoesNotKnowIsAnErrorNamingTheFileAndTheObject) {
    // Must come before the template is built, or Arrow's layer would be unknown as well.
    engine.components().addLayer("Number");
    const Template tiles{"Prefabs/Tiles", nlohmann::json::parse(R"({"name": "Tiles", "children": [
        {"name": "Arrow", "layer": "Number"},
        {"name": "Misspelt", "layer": "Nmber"},
        {"name": "Hidden", "layer": "Ignore Raycast"}]})")};
    SceneObject* root = engine.instantiate(&tiles, {});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Layers::name(root->child("Arrow")->layer()), "Number");
    EXPECT_EQ(Layers::name(root->child("Hidden")->layer()), "Ignore Raycast");
    EXPECT_EQ(Layers::name(root->child("Misspelt")->layer()), "Default") << "no new layer is made";
    EXPECT_EQ(Layers::find("Nmber"), -1);
    // Only the misspelt name is reported; "Ignore Raycast" is known without being added here.
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().contains("Prefabs/Tiles: Tiles/Misspelt: unknown layer 'Nmber'"));
}

}  // namespace
}  // namespace engine
