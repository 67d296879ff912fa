/*
 * Checks sprite lookup, the sorted list of quads that sprite renderers turn into, and the mapping
 * between world and viewport that cameras do. Most tests walk a table: a case sets up files, JSON
 * templates or scene objects, calls the engine, then compares the returned values and the lines
 * left in the log. The log is reached through a free function and not through the engine, so the
 * fixture empties it before a test, and loops that expect a fresh error count empty it again per
 * case. The draw list tests add one shared camera, and their loops destroy the sprite of a case
 * before the next one starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_dump.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Also used by the main camera test, which builds engines of its own. The macro must name a folder
// whose "sprites" subfolder holds the PNG files and settings that the tables below expect.
Engine::Options fixtureOptions() {
    Engine::Options options;
    options.assetsDir = ARROWDASH_TEST_FIXTURES;
    return options;
}

// Counts lines, not matches: a line holding the fragment twice adds one. Used where a report must
// appear exactly once, which contains() could not tell from a repeat.
size_t linesContaining(std::string_view fragment) {
    size_t n = 0;
    for (const LogLine& line : log().lines())
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

// GoogleTest builds a new fixture object for each test, so the scene and the sprites already
// looked up do not carry over from one test to the next.
class CameraSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log().setEcho(false);
        // engine_ is a member, so it is built before SetUp runs. Clearing here drops whatever its
        // construction logged and lets the tests count errors from zero.
        log().clear();
    }
    // Echo is a setting of log(), not of engine_, so it has to be turned back on by hand or it
    // would stay off for whatever runs next.
    void TearDown() override { log().setEcho(true); }

    Engine engine_{fixtureOptions()};
};

// ---- Sprite library ----

TEST_F(CameraSpriteTest, SpritesComeWithTheirPngSizeAndSettings) {
    struct Case {
        const char* name;
        int width, height;
        float pixelsPerUnit;
        Vec2 pivot;
        // Pixels divided by pixelsPerUnit: the Arrow is 64/32 by 32/32, so 2 x 1, and the Diamond
        // is 50/100 by 100/100, so 0.5 x 1. These values are exact in a float, which is why plain
        // equality works below.
        Vec2 worldSize;
    };
    const Case cases[] = {
        {"Arrow", 64, 32, 32, {0.5f, 0}, {2, 1}},  // settings from sprites.json
        {"Diamond", 50, 100, 100, {0.5f, 0.5f}, {0.5f, 1}},
        {"Tiles/Floor", 128, 128, 128, {0.5f, 0.5f}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sprite* sprite = sprites(engine_).find(c.name);
        // ASSERT leaves the test here on null; an EXPECT would carry on and read through the
        // pointer.
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name, c.name);
        EXPECT_EQ(sprite->width, c.width);
        EXPECT_EQ(sprite->height, c.height);
        EXPECT_EQ(sprite->pixelsPerUnit, c.pixelsPerUnit);
        EXPECT_EQ(sprite->pivot, c.pivot);
        EXPECT_EQ(sprite->worldSize(), c.worldSize);
        EXPECT_EQ(sprite->file,
                  fs::path(ARROWDASH_TEST_FIXTURES) / "sprites" / (std::string(c.name) + ".png"));
        // Compares addresses, not contents: a second lookup must hand back the very same Sprite.
        // Later tests rely on this when they compare sprite pointers.
        EXPECT_EQ(sprites(engine_).find(c.name), sprite);
    }
    // The log is not cleared inside the loop, so this covers all the cases together.
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(CameraSpriteTest, MissingAndBrokenSpritesAreReportedOncePerName) {
    struct Case {
        // A std::string and not a const char*, because one name has a NUL inside. It is built with
        // an explicit length of 6; without that it would end at the NUL and become "Arr". The
        // report spells the NUL as a backslash and a zero.
        std::string name;
        const char* report;
    };
    const Case cases[] = {
        {"Nope", "sprite 'Nope' not loaded"},
        {"NotPng", "not a PNG file"},
        {"Short", "too short for a PNG header"},
        {"Zero", "invalid size"},
        {"../sprites/Arrow", "refused: the path contains '..'"},
        {"", "refused: the path is empty"},
        {std::string("Arr\0ow", 6), "sprite 'Arr\\0ow' refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        log().clear();
        // Looked up twice on purpose. Both calls must fail, yet the count below stays at 1, so the
        // second failure has to be silent.
        EXPECT_EQ(sprites(engine_).find(c.name), nullptr);
        EXPECT_EQ(sprites(engine_).find(c.name), nullptr);
        EXPECT_EQ(log().count(LogLevel::Error), 1u);
        EXPECT_EQ(linesContaining(c.report), 1u);
    }
}

TEST_F(CameraSpriteTest, BrokenSpriteSettingsAreReportedAndDefaultsKept) {
    struct Case {
        const char* settings;
        const char* report;
        float pixelsPerUnit;
        Vec2 pivot;
    };
    // One bad field costs just that field. With pixelsPerUnit -2 and pivot [0, 1] the result is
    // the default 100 but the given pivot; with 10 and pivot [1] it is the given 10 but the
    // default middle pivot.
    const Case cases[] = {
        {"{\"Arrow\": ", "the sprite settings are not a JSON object", 100, {0.5f, 0.5f}},
        {"[1, 2]", "the sprite settings are not a JSON object", 100, {0.5f, 0.5f}},
        {R"({"Arrow": 5})", "'Arrow' must be an object", 100, {0.5f, 0.5f}},
        {R"({"Arrow": {"pixelsPerUnit": -2, "pivot": [0, 1]}})",
         "\"pixelsPerUnit\" must be a positive number",
         100,
         {0, 1}},
        {R"({"Arrow": {"pixelsPerUnit": 10, "pivot": [1]}})", "\"pivot\" must be [x, y]", 10, {0.5f, 0.5f}},
    };
    // The process id keeps two test runs on the same machine out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("arrowdash-sprites-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        log().clear();
        // The folder must be emptied per case: copy_file without options fails when its target
        // already exists, so the second case would throw on Arrow.png.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(ARROWDASH_TEST_FIXTURES) / "sprites" / "Arrow.png", folder / "Arrow.png");
        // The stream is a temporary, closed at the end of this statement. The settings are
        // therefore on disk before the library below looks for them.
        std::ofstream(folder / "sprites.json") << c.settings;
        // A library of its own per case, apart from the one in engine_, so that the settings just
        // written are the ones in use.
        SpriteLibrary library(folder);
        const Sprite* arrow = library.find("Arrow");
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->pixelsPerUnit, c.pixelsPerUnit);
        EXPECT_EQ(arrow->pivot, c.pivot);
        // Exactly one line may name the settings file, followed by a colon; the next check then
        // looks for the reason.
        EXPECT_EQ(linesContaining((folder / "sprites.json").string() + ": "), 1u);
        EXPECT_TRUE(log().contains(c.report));
    }
    fs::remove_all(folder);
}

// ---- Sprite renderers ----

TEST_F(CameraSpriteTest, SpriteRendererTemplatesFillTheirFields) {
    struct Case {
        const char* fields;
        const char* sprite;  // nullptr for none
        Color color;
        int order;
        bool flipX;
        const char* report;  // nullptr when the entry is clean
    };
    // A colour of three numbers gets alpha 1, as [0, 1, 0] shows. A sprite that is not found does
    // not stop the other fields: order -2 still applies. A field of the wrong type keeps its
    // default, here order 0 and the default colour.
    const Case cases[] = {
        {R"("sprite": "Arrow", "color": [1, 0, 0, 0.5], "order": 3, "flipX": true)",
         "Arrow",
         {1, 0, 0, 0.5f},
         3,
         true,
         nullptr},
        {R"("sprite": "Diamond", "color": [0, 1, 0])", "Diamond", {0, 1, 0, 1}, 0, false, nullptr},
        {R"("sprite": "Nope", "order": -2)",
         nullptr,
         {},
         -2,
         false,
         "Prefabs/Tile: Tile component 0 (SpriteRenderer): sprite 'Nope' not found"},
        {R"("sprite": "Arrow", "order": "high", "color": "red")",
         "Arrow",
         {},
         0,
         false,
         "Prefabs/Tile: Tile component 0 (SpriteRenderer): field 'order' must be an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        log().clear();
        // The case's fields are pasted after the type and a comma, and "}]}" closes the component,
        // the array and the object. Empty fields would leave a dangling comma, which parse()
        // throws on.
        const Template tile{"Prefabs/Tile",
                            nlohmann::json::parse(std::string(R"({"name": "Tile", "components": [{"type":
                            "SpriteRenderer", )") +
                                                  c.fields + "}]}")};
        SceneObject* made = engine_.instantiate(&tile, {});
        ASSERT_NE(made, nullptr);
        const auto* renderer = made->getComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Compares with the library's own Sprite by address, so a renderer holding a copy would
        // fail.
        EXPECT_EQ(renderer->sprite(), c.sprite ? sprites(engine_).find(c.sprite) : nullptr);
        EXPECT_EQ(renderer->color(), c.color);
        EXPECT_EQ(renderer->order(), c.order);
        EXPECT_EQ(renderer->flipX(), c.flipX);
        // In the dump a renderer without a sprite shows an empty string, not a missing key.
        EXPECT_EQ(dumpObject(*made)["sprite"], c.sprite ? c.sprite : "");
        // Looks for the one named report and does not count, since a row may hold two mistakes:
        // the last one has both a bad order and a bad colour.
        if (c.report)
            EXPECT_TRUE(log().contains(c.report));
        else
            EXPECT_EQ(log().count(LogLevel::Error), 0u);
    }
}

// A scene to draw: a camera at (0, 0) looking at sprite objects.
class DrawListTest : public CameraSpriteTest {
  protected:
    void SetUp() override {
        // The base must run too, as it silences and clears the log; overriding SetUp replaces it
        // otherwise.
        CameraSpriteTest::SetUp();
        camera_ = &engine_.scene().create("Camera").addComponent<Camera>();
    }
    // A position with two numbers, such as {2, 4}, leaves z at its default. The returned reference
    // dies with its object, so it must not be used after the object is destroyed.
    SpriteRenderer& sprite(const char* name, const char* sprite, Vec3 position, int order = 0) {
        SceneObject& object = engine_.scene().create(name);
        object.transform().setLocalPosition(position);
        auto& renderer = object.addComponent<SpriteRenderer>();
        renderer.setSprite(sprite);
        renderer.setOrder(order);
        return renderer;
    }
    // Goes from each quad back to its renderer's object, so the result keeps the drawing order. A
    // tiled sprite would show up once per visible tile.
    std::vector<std::string> names(float aspect = Camera::kPortraitAspect) {
        std::vector<std::string> out;
        for (const SpriteDraw& d : spriteDrawList(engine_, *camera_, aspect))
            out.push_back(d.renderer->object().name());
        return out;
    }
    Camera* camera_ = nullptr;
};

// B has the lowest order and comes first. A, C and D share order 5: A has the larger z, counts as
// nearer and is drawn last, although it was created first. C and D tie on z as well, so creation
// order decides; the x of D plays no part.
TEST_F(DrawListTest, BackToFrontByOrderThenNearnessThenCreation) {
    sprite("A", "Diamond", {0, 0, 1}, 5);
    sprite("B", "Diamond", {0, 0, 0}, -1);
    sprite("C", "Diamond", {0, 0, 0}, 5);
    sprite("D", "Diamond", {1, 0, 0}, 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "D", "A"}));
}

TEST_F(DrawListTest, DestroyedSpritesLeaveTheListAndTheRestKeepTheirCreationOrder) {
    sprite("A", "Diamond", {0, 0, 0});
    SpriteRenderer& gone = sprite("B", "Diamond", {0, 0, 0});
    sprite("C", "Diamond", {0, 0, 0});
    // Takes effect at once: the list is checked without a frame in between. The reference gone
    // dangles from here on.
    engine_.scene().destroyImmediate(&gone.object());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    engine_.scene().destroy(engine_.scene().findPath("A"));
    // destroy() is given a frame to take effect, unlike destroyImmediate() above.
    engine_.frame(1.0f / 60);
    // Created after two objects have gone, D must still land behind C and not in a place they left
    // free.
    sprite("D", "Diamond", {0, 0, 0});
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "D"}));
}

TEST_F(DrawListTest, OnlyWhatCanBeSeenIsListed) {
    // The view is 5 * 9/16 = 2.8125 units either side and 5 above and below; Diamond is 0.5 x 1.
    sprite("Inside", "Diamond", {2, 4});
    // Its half height is 0.5, so it reaches down to 4.9, just inside the top edge at 5. The next
    // one reaches down to 5.2 and stays out.
    sprite("OverTheTopEdge", "Diamond", {0, 5.4f});
    sprite("AboveTheView", "Diamond", {0, 5.7f});
    // Its right edge is at -3.5 + 0.25 = -3.25, outside the portrait view's -2.8125. The second
    // check uses aspect 2, where the view reaches 10 units to either side, so it appears there.
    sprite("LeftOfTheView", "Diamond", {-3.5f, 0});
    sprite("Off", "Diamond", {0, 0}).object().setActive(false);
    sprite("Disabled", "Diamond", {0, 0}).setEnabled(false);
    sprite("NoSprite", "Nope", {0, 0});
    // An x scale of 0 leaves a quad with no width, which counts as nothing to see.
    sprite("Flat", "Diamond", {0, 0}).object().transform().setLocalScale({0, 1, 1});
    EXPECT_EQ(names(), (std::vector<std::string>{"Inside", "OverTheTopEdge"}));
    EXPECT_EQ(names(2.0f), (std::vector<std::string>{"Inside", "OverTheTopEdge", "LeftOfTheView"}));
}

TEST_F(DrawListTest, QuadsAreMeasuredInViewportFractions) {
    const float aspect = 1;  // a 10 x 10 view
    // Order 0 against the Arrow's 1 puts this sprite at list[0]. Scale, rotation, flip and colour
    // all differ from their defaults, so a value that gets lost on the way shows up.
    SpriteRenderer& mirrored = sprite("Mirrored", "Diamond", {1, 2});
    mirrored.object().transform().setLocalScale({-2, 3, 1});
    mirrored.object().transform().setLocalRotation(Quat::fromEulerZ(30));
    mirrored.setFlipY(true);
    mirrored.setColor({1, 0.5f, 0, 1});
    sprite("Arrow", "Arrow", {0, 0}, 1);  // pivot at the bottom middle, 2 x 1
    camera_->transform().setLocalRotation(Quat::fromEulerZ(90));

    const auto list = spriteDrawList(engine_, *camera_, aspect);
    ASSERT_EQ(list.size(), 2u);
    const SpriteDraw& m = list[0];
    // Camera turned 90 degrees: world (1, 2) sits at camera-local (2, -1).
    EXPECT_NEAR(m.centre.x, 0.5f + 2.0f / 10, 1e-5f);
    EXPECT_NEAR(m.centre.y, 0.5f - 1.0f / 10, 1e-5f);
    // Sizes come out positive and before rotation: 0.5 wide times 2 is 1 of the view's 10 units,
    // and 1 high times 3 is 3. The minus sign of the scale moves into flipX.
    EXPECT_NEAR(m.size.x, 1.0f / 10, 1e-5f);
    EXPECT_NEAR(m.size.y, 3.0f / 10, 1e-5f);
    // The object's 30 degrees less the camera's 90 is -60, reported as 300.
    EXPECT_NEAR(m.rotation, 300, 1e-3f);
    EXPECT_TRUE(m.flipX);  // negative x scale
    EXPECT_TRUE(m.flipY);  // asked for
    EXPECT_EQ(m.color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m.sprite, sprites(engine_).find("Diamond"));

    const SpriteDraw& a = list[1];
    // Its centre is half a unit above the pivot, which the turned camera sees to the right.
    EXPECT_NEAR(a.centre.x, 0.5f + 0.5f / 10, 1e-5f);
    EXPECT_NEAR(a.centre.y, 0.5f, 1e-5f);
    // Still 2 wide by 1 high although the camera sees the arrow lying on its side; the turn is
    // carried by the rotation field alone.
    EXPECT_NEAR(a.size.x, 2.0f / 10, 1e-5f);
    EXPECT_NEAR(a.size.y, 1.0f / 10, 1e-5f);
    EXPECT_FALSE(a.flipX);
}

// ---- Tiled sprites ----

TEST_F(DrawListTest, TiledSpritesGiveOneQuadPerTileCutAtTheFarEdges) {
    struct Tile {
        Vec2 centre;  // camera-local world units
        Vec2 size;    // world units, before rotation
        // Far corner of the part of the sprite that is shown, as a fraction of it: {0.5, 1} is a
        // tile cut to half its width. The near corner is expected to stay at {0, 0}.
        Vec2 source;  // sourceMax
    };
    struct Case {
        const char* what;
        const char* sprite;
        // Laid out around the sprite's pivot. A 3.5 x 1 floor runs from -1.75 to 1.75: whole tiles
        // centred on -1.25, -0.25 and 0.75, then a half tile from 1.25 to 1.75 centred on 1.5.
        Vec2 area;
        float degrees;
        Vec3 scale;
        bool flipX;
        float cameraDegrees;
        float rotation;  // expected on screen
        bool flippedX;   // expected
        std::vector<Tile> tiles;
    };
    // Tiles/Floor is 1 x 1 about its centre; Arrow is 2 x 1 about its bottom middle.
    const std::vector<Tile> strip = {{{-1.25f, 0}, {1, 1}, {1, 1}},
                                     {{-0.25f, 0}, {1, 1}, {1, 1}},
                                     {{0.75f, 0}, {1, 1}, {1, 1}},
                                     {{1.5f, 0}, {0.5f, 1}, {0.5f, 1}}};
    // The same strip mirrored: the cut tile on the left.
    const std::vector<Tile> mirrored = {{{1.25f, 0}, {1, 1}, {1, 1}},
                                        {{0.25f, 0}, {1, 1}, {1, 1}},
                                        {{-0.75f, 0}, {1, 1}, {1, 1}},
                                        {{-1.5f, 0}, {0.5f, 1}, {0.5f, 1}}};
    // Tiles are listed in the sprite's own directions, row by row from the bottom, so a mirrored
    // strip starts at the right. Scaling changes a tile's size but not its source: at x scale 2
    // the cut tile covers 2.5 to 3.5, one unit wide, and still shows half the sprite. The Arrow's
    // area of 5 x 1 spans -2.5 to 2.5 and starts at y 0, since its pivot is at the bottom.
    const Case cases[] = {
        {"a strip of three and a half", "Tiles/Floor", {3.5f, 1}, 0, {1, 1, 1}, false, 0, 0, false, strip},
        {"turned a quarter, the strip runs up",
         "Tiles/Floor",
         {3.5f, 1},
         90,
         {1, 1, 1},
         false,
         0,
         90,
         false,
         {{{0, -1.25f}, {1, 1}, {1, 1}},
          {{0, -0.25f}, {1, 1}, {1, 1}},
          {{0, 0.75f}, {1, 1}, {1, 1}},
          {{0, 1.5f}, {0.5f, 1}, {0.5f, 1}}}},
        {"a camera turned with it sees it flat again",
         "Tiles/Floor",
         {3.5f, 1},
         90,
         {1, 1, 1},
         false,
         90,
         0,
         false,
         strip},
        {"scaled, the tiles stretch and the cut stays in place",
         "Tiles/Floor",
         {3.5f, 1},
         0,
         {2, 0.5f, 1},
         false,
         0,
         0,
         false,
         {{{-2.5f, 0}, {2, 0.5f}, {1, 1}},
          {{-0.5f, 0}, {2, 0.5f}, {1, 1}},
          {{1.5f, 0}, {2, 0.5f}, {1, 1}},
          {{3, 0}, {1, 0.5f}, {0.5f, 1}}}},
        {"flipped, the cut tile is on the left",
         "Tiles/Floor",
         {3.5f, 1},
         0,
         {1, 1, 1},
         true,
         0,
         0,
         true,
         mirrored},
        {"a negative x scale mirrors the same way",
         "Tiles/Floor",
         {3.5f, 1},
         0,
         {-1, 1, 1},
         false,
         0,
         0,
         true,
         mirrored},
        {"two rows, the top one cut",
         "Tiles/Floor",
         {2, 1.5f},
         0,
         {1, 1, 1},
         false,
         0,
         0,
         false,
         {{{-0.5f, -0.25f}, {1, 1}, {1, 1}},
          {{0.5f, -0.25f}, {1, 1}, {1, 1}},
          {{-0.5f, 0.5f}, {1, 0.5f}, {1, 0.5f}},
          {{0.5f, 0.5f}, {1, 0.5f}, {1, 0.5f}}}},
        {"the area hangs on the sprite's pivot",
         "Arrow",
         {5, 1},
         0,
         {1, 1, 1},
         false,
         0,
         0,
         false,
         {{{-1.5f, 0.5f}, {2, 1}, {1, 1}}, {{0.5f, 0.5f}, {2, 1}, {1, 1}}, {{2, 0.5f}, {1, 1}, {0.5f, 1}}}},
    };
    const float aspect = 1;  // a 10 x 10 view: a world unit is a tenth of it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer& tiled = sprite("Strip", c.sprite, {0, 0});
        ASSERT_TRUE(tiled.setTiled(c.area));
        tiled.setFlipX(c.flipX);
        tiled.object().transform().setLocalRotation(Quat::fromEulerZ(c.degrees));
        tiled.object().transform().setLocalScale(c.scale);
        camera_->transform().setLocalRotation(Quat::fromEulerZ(c.cameraDegrees));

        const auto list = spriteDrawList(engine_, *camera_, aspect);
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(list.size(), c.tiles.size());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            const SpriteDraw& d = list[i];
            const Tile& want = c.tiles[i];
            EXPECT_EQ(d.renderer, &tiled);
            // The camera stays at the origin, so a tenth of the local position added to the
            // middle, 0.5, gives the viewport fraction.
            EXPECT_NEAR(d.centre.x, 0.5f + want.centre.x / 10, 1e-5f);
            EXPECT_NEAR(d.centre.y, 0.5f + want.centre.y / 10, 1e-5f);
            EXPECT_NEAR(d.size.x, want.size.x / 10, 1e-5f);
            EXPECT_NEAR(d.size.y, want.size.y / 10, 1e-5f);
            EXPECT_EQ(d.sourceMin, (Vec2{0, 0}));
            EXPECT_NEAR(d.sourceMax.x, want.source.x, 1e-5f);
            EXPECT_NEAR(d.sourceMax.y, want.source.y, 1e-5f);
            // Makes angles just under 360 compare as just under 0: 359.9999 becomes 0.4999 after
            // the shift and fmod, then -0.0001. Without it a rounding error around 0 would look
            // like a full turn.
            EXPECT_NEAR(std::fmod(d.rotation + 0.5f, 360) - 0.5f, c.rotation, 1e-3f);
            EXPECT_EQ(d.flipX, c.flippedX);
        }
        // Otherwise the next case would find this strip's tiles in its list as well.
        engine_.scene().destroyImmediate(&tiled.object());
    }
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(DrawListTest, ALongStripListsOnlyTheTilesInView) {
    struct Case {
        const char* what;
        Vec3 cameraAt;
        float cameraDegrees;
        float stripDegrees;
        size_t inView;  // tiles whose centre the camera sees (at least, for the turned camera)
    };
    // At x = 148 the view spans 143 to 153 and the strip ends at 150, leaving centres 143.5 to
    // 149.5, which is 7. Along the diagonal the view reaches about 7.07 either way, so centres
    // from -6.5 to 6.5 fit, which is 14.
    const Case cases[] = {
        {"the middle", {0, 0}, 0, 0, 10},
        {"the far end", {148, 0}, 0, 0, 7},
        {"past the end", {160, 0}, 0, 0, 0},
        {"a turned camera", {20, 3}, 30, 0, 5},
        {"a turned strip, across the view's diagonal", {0, 0}, 0, 45, 14},
        {"both turned", {0, -30}, 90, 90, 10},
    };
    const float aspect = 1;  // a 10 x 10 view
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 300 tiles of 1 x 1 from x = -150 to 150.
        SpriteRenderer& strip = sprite("Strip", "Tiles/Floor", {0, 0});
        strip.setTiled({300, 1});
        strip.object().transform().setLocalRotation(Quat::fromEulerZ(c.stripDegrees));
        camera_->transform().setLocalPosition(c.cameraAt);
        camera_->transform().setLocalRotation(Quat::fromEulerZ(c.cameraDegrees));

        const auto list = spriteDrawList(engine_, *camera_, aspect);
        // Leaves room above the 14 tiles of the diagonal case, yet is far below 300, so listing
        // the whole strip fails. The 0.071 below is half the diagonal of a 1 x 1 tile, about 0.707
        // units, in tenths of the view.
        EXPECT_LE(list.size(), 20u);
        // Every listed tile can reach into the view (its circle meets the view square)...
        for (const SpriteDraw& d : list)
            EXPECT_LE(std::max(std::abs(d.centre.x - 0.5f), std::abs(d.centre.y - 0.5f)), 0.5f + 0.071f);
        // ... and every tile whose centre lies in the view is listed.
        size_t inView = 0;
        // Works out the tile centres apart from the draw list: i = 0 gives -149.5 and i = 299
        // gives 149.5 along the strip, and transformPoint then applies its rotation. As 300 is a
        // whole number of tiles none is cut, so listed centres must match these.
        for (int i = 0; i < 300; ++i) {
            const Vec2 v =
                camera_->worldToViewport(strip.transform().transformPoint({i - 149.5f, 0, 0}), aspect);
            if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) continue;
            ++inView;
            EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                    [&](const SpriteDraw& d) {
                                        return std::abs(d.centre.x - v.x) < 1e-4f &&
                                               std::abs(d.centre.y - v.y) < 1e-4f;
                                    }))
                << "tile " << i;
        }
        // Guards the loop above, which would pass without checking anything if no centre fell into
        // the view.
        EXPECT_GE(inView, c.inView);
        engine_.scene().destroyImmediate(&strip.object());
    }
}

TEST_F(DrawListTest, TooManyTilesInViewAreCappedAndReportedOnce) {
    SpriteRenderer& dust = sprite("Dust", "Tiles/Floor", {0, 0});
    dust.setTiled({1000, 1000});
    // A thousand tiles of 0.01 units make 10 units, exactly the width and height of the view at
    // aspect 1.
    dust.object().transform().setLocalScale({0.01f, 0.01f, 1});  // a million tiles in view
    EXPECT_EQ(spriteDrawList(engine_, *camera_, 1).size(), size_t(kMaxTilesPerSprite));
    // The second list must be capped like the first, but without a second error.
    EXPECT_EQ(spriteDrawList(engine_, *camera_, 1).size(), size_t(kMaxTilesPerSprite));
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().contains("sprite renderer Dust: more than 16384 tiles in view"));
}

TEST_F(CameraSpriteTest, TiledTemplatesAndTheirMistakes) {
    struct Case {
        const char* fields;
        bool tiled;
        Vec2 size;
        const char*
            report;  // after "Prefabs/Strip: Strip component 0 (SpriteRenderer): "; nullptr when clean
    };
    // A size is kept just when the sprite ends up tiled; with "simple" even a valid one is
    // dropped. 1e300 is a valid JSON number but beyond the range of a float, so it is refused like
    // a size of 0.
    const Case cases[] = {
        {R"("drawMode": "tiled", "size": [1, 12])", true, {1, 12}, nullptr},
        {R"("drawMode": "simple", "size": [1, 12])", false, {}, nullptr},
        {R"("drawMode": "tiles", "size": [1, 12])",
         false,
         {},
         R"(field 'drawMode' must be "simple" or "tiled", not 'tiles'; drawn simple)"},
        {R"("drawMode": true)", false, {}, "field 'drawMode' must be a string"},
        {R"("drawMode": "tiled")", false, {}, R"(a tiled sprite needs "size": [w, h]; drawn simple)"},
        {R"("drawMode": "tiled", "size": [0, 3])",
         false,
         {},
         "field 'size' must be [w, h] with both above 0"},
        {R"("drawMode": "tiled", "size": [2])", false, {}, "field 'size' must be [w, h] with both above 0"},
        {R"("drawMode": "tiled", "size": [2, "3"])",
         false,
         {},
         "field 'size' must be [w, h] with both above 0"},
        {R"("drawMode": "tiled", "size": [2, 1e300])",
         false,
         {},
         "field 'size' must be [w, h] with both above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        log().clear();
        // The x scale of 2 differs from the y scale, so the worldSize check below notices a scale
        // left out or applied to the wrong axis: {1, 12} must become {2, 12}.
        const Template strip{"Prefabs/Strip",
                             nlohmann::json::parse(std::string(R"({"name": "Strip", "scale": [2, 1, 1],
                             "components": [{"type": "SpriteRenderer", "sprite": "Tiles/Floor", )") +
                                                   c.fields + "}]}")};
        SceneObject* made = engine_.instantiate(&strip, {});
        ASSERT_NE(made, nullptr);
        const auto* renderer = made->getComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->drawMode(),
                  c.tiled ? SpriteRenderer::DrawMode::Tiled : SpriteRenderer::DrawMode::Simple);
        EXPECT_EQ(renderer->tiledSize(), c.size);
        // Tiled: the area times the scale; simple: the 1 x 1 sprite times the scale.
        EXPECT_EQ(renderer->worldSize(), c.tiled ? (Vec2{2 * c.size.x, c.size.y}) : (Vec2{2, 1}));
        EXPECT_EQ(dumpObject(*made).contains("size"), c.tiled);
        if (c.report) {
            // One mistake gives exactly one error, and the sprite is still created and drawn
            // simple.
            EXPECT_EQ(log().count(LogLevel::Error), 1u);
            EXPECT_TRUE(log().contains(std::string("Prefabs/Strip: Strip component 0 (SpriteRenderer): ") +
                                       c.report));
        } else {
            EXPECT_EQ(log().count(LogLevel::Error), 0u);
        }
    }

    // The same checks guard the call.
    log().clear();
    SceneObject& object = engine_.scene().create("Wall");
    auto& wall = object.addComponent<SpriteRenderer>();
    // Tiled with a good size first, so that the refused call has to switch the mode back and
    // cannot pass by leaving it alone. No sprite is set, so the size check does not depend on one.
    ASSERT_TRUE(wall.setTiled({1, 12}));
    EXPECT_FALSE(wall.setTiled({1, -12}));
    EXPECT_EQ(wall.drawMode(), SpriteRenderer::DrawMode::Simple);
    EXPECT_TRUE(
        log().contains("sprite renderer Wall: a tiled size must be two positive numbers; drawn simple"));
}

// ---- Cameras ----

TEST_F(CameraSpriteTest, ViewportConversionsFollowTheCamera) {
    struct Case {
        const char* what;
        Vec3 cameraAt;
        float degrees;
        // Half the height of the view in world units; half the width is this times the aspect.
        // With size 5 and the camera at y 4, the top edge is at 9.
        float size;
        float aspect;
        Vec3 world;
        // {0, 0} is the bottom left corner and {1, 1} the top right. In the corner case x is 3 - 5
        // * 9/16 = 0.1875 and y is 4 - 5 = -1.
        Vec2 viewport;
    };
    const float portrait = Camera::kPortraitAspect;
    const Case cases[] = {
        {"the centre", {3, 4, -10}, 0, 5, portrait, {3, 4}, {0.5f, 0.5f}},
        {"the top edge at view size", {3, 4, -10}, 0, 5, portrait, {3, 9}, {0.5f, 1}},
        {"the bottom left corner", {3, 4, -10}, 0, 5, portrait, {3 - 5 * portrait, -1}, {0, 0}},
        {"the right edge of a square view", {3, 4, -10}, 0, 2, 1, {5, 4}, {1, 0.5f}},
        {"a smaller view size zooms in", {0, 0}, 0, 2.5f, 1, {0, 2.5f}, {0.5f, 1}},
        {"a camera turned 90 degrees sees world -x as up", {0, 0}, 90, 5, 1, {-5, 0}, {0.5f, 1}},
        {"... and world +y as right", {0, 0}, 90, 5, 1, {0, 5}, {1, 0.5f}},
        {"turned a half turn, up is down", {1, 1}, 180, 5, 1, {1, 6}, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& object = engine_.scene().create("Camera");
        object.transform().setLocalPosition(c.cameraAt);
        object.transform().setLocalRotation(Quat::fromEulerZ(c.degrees));
        auto& camera = object.addComponent<Camera>();
        camera.setSize(c.size);
        const Vec2 v = camera.worldToViewport(c.world, c.aspect);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-5f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-5f);
        // Goes back from the expected viewport point, not from the computed v, so an error in one
        // direction cannot cancel out in the other.
        const Vec3 back = camera.viewportToWorld(c.viewport, c.aspect);
        EXPECT_NEAR(back.x, c.world.x, 1e-4f);
        EXPECT_NEAR(back.y, c.world.y, 1e-4f);
        // The point lands on the z = 0 plane even where the camera stands at z = -10.
        EXPECT_EQ(back.z, 0);
        engine_.scene().destroyImmediate(&object);
    }
}

TEST_F(CameraSpriteTest, MainCameraIsTheFirstActiveMainElseTheFirstActive) {
    struct Cam {
        bool main;
        bool active;
        // Has a default so that most rows can give just main and active. A camera counts when both
        // its object is active and the component is enabled.
        bool enabled = true;
    };
    struct Case {
        const char* what;
        std::vector<Cam> cameras;
        int expected;  // index, or -1 for none
    };
    const Case cases[] = {
        {"no camera", {}, -1},
        {"a single plain camera", {{false, true}}, 0},
        {"the main one wins over an earlier plain one", {{false, true}, {true, true}}, 1},
        {"an inactive main one does not count", {{true, false}, {false, true}}, 1},
        {"a disabled main one does not count", {{true, true, false}, {false, true}}, 1},
        {"of two main ones, the first", {{false, true}, {true, true}, {true, true}}, 1},
        {"nothing active", {{true, false}, {false, false}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An engine per case: cameras from earlier cases would otherwise compete for first place.
        // The pointers in made belong to this engine's scene and end with it.
        Engine engine(fixtureOptions());
        std::vector<Camera*> made;
        for (const Cam& cam : c.cameras) {
            SceneObject& object = engine.scene().create("Camera");
            auto& camera = object.addComponent<Camera>();
            camera.setMain(cam.main);
            camera.setEnabled(cam.enabled);
            object.setActive(cam.active);
            made.push_back(&camera);
        }
        // The index is cast after the sign check, since -1 as a size_t would be a huge index.
        EXPECT_EQ(mainCamera(engine), c.expected < 0 ? nullptr : made[static_cast<size_t>(c.expected)]);
    }
}

TEST_F(CameraSpriteTest, CameraTemplatesAndBadSizes) {
    const Template view{"Prefabs/View", nlohmann::json::parse(R"({"name": "View", "components": [
        {"type": "Camera", "size": 4.32, "background": [0.1, 0.2, 0.3], "main": true}]})")};
    SceneObject* made = engine_.instantiate(&view, {});
    ASSERT_NE(made, nullptr);
    auto* camera = made->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->size(), 4.32f);
    EXPECT_EQ(camera->background(), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(camera->isMain());
    // It is the sole camera in this scene so far, and it is marked main.
    EXPECT_EQ(mainCamera(engine_), camera);
    EXPECT_FLOAT_EQ(dumpObject(*made)["camera"]["size"].get<float>(), 4.32f);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);

    const Template bad{"Prefabs/BadView", nlohmann::json::parse(R"({"name": "BadView", "components": [
        {"type": "Camera", "size": -1, "main": "yes"}]})")};
    made = engine_.instantiate(&bad, {});
    ASSERT_NE(made, nullptr);
    camera = made->getComponent<Camera>();
    // Each bad field falls back by itself: size -1 gives the default 5, and "yes" is a string and
    // not a boolean, so main stays false.
    EXPECT_EQ(camera->size(), 5);
    EXPECT_FALSE(camera->isMain());
    EXPECT_TRUE(
        log().contains("Prefabs/BadView: BadView component 0 (Camera): field 'size' must be a positive"));
    EXPECT_TRUE(
        log().contains("Prefabs/BadView: BadView component 0 (Camera): field 'main' must be true or false"));

    log().clear();
    camera->setSize(0);
    EXPECT_EQ(camera->size(), 5);
    // Messages from a live component name the object, which carries "(Clone)" after instantiate;
    // the template messages above use the template's path and plain name.
    EXPECT_TRUE(log().contains("camera BadView(Clone): the view size must be a positive number"));
    // A window squeezed to nothing still maps like the portrait screen.
    EXPECT_EQ(camera->halfExtents(0).x, camera->halfExtents().x);
}

}  // namespace
}  // namespace engine
