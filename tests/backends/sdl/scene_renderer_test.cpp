#include "backends/sdl/scene_renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backends/sdl/capture.hpp"
#include "backends/sdl/offscreen.hpp"
#include "engine/camera.hpp"
#include "engine/config.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Fixture colours (see tests/fixtures/sprites/make_pngs.py).
constexpr int kDiamond[3] = {80, 160, 255};
constexpr int kBackground[3] = {200, 20, 20};

struct Rgb {
    int r, g, b;
};

bool near(const uint8_t* pixel, const int (&want)[3], int tolerance = 6) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[i] - want[i]) > tolerance) return false;
    return true;
}

// The box around every pixel that is not the background colour; empty (w = 0) when there is none.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    int height() const { return count ? bottom - top + 1 : 0; }
};

Box drawnPixels(const sdl::RgbImage& image, SDL_Rect within = {0, 0, kWidth, kHeight}, bool inside = true) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool in =
                x >= within.x && y >= within.y && x < within.x + within.w && y < within.y + within.h;
            if (in != inside || near(image.at(x, y), kBackground, 2)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            ++box.count;
        }
    }
    return box;
}

// A real engine over the test fixtures and a software renderer 540 x 960 (the viewport fills it: 1 canvas
// pixel is half a drawable pixel, and a camera of size 5 shows 96 pixels per world unit).
class SceneRendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        IMG_Init(IMG_INIT_PNG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }

    void SetUp() override {
        log().setEcho(false);
        log().clear();
        Engine::Options options;
        options.dataDir.clear();
        options.assetsDir = ARROWDASH_TEST_FIXTURES;
        engine_ = std::make_unique<Engine>(options);
        offscreen_ = std::make_unique<sdl::Offscreen>(kWidth, kHeight);
        ASSERT_NE(offscreen_->renderer(), nullptr);
        renderer_ = std::make_unique<sdl::SceneRenderer>(offscreen_->renderer(), engine_->config());
    }
    void TearDown() override {
        renderer_.reset();
        offscreen_.reset();
        engine_.reset();
    }

    Camera& camera() {
        auto& camera = engine_->scene().create("Camera").addComponent<Camera>();
        camera.setMain(true);
        camera.setBackground({kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1});
        return camera;
    }
    SpriteRenderer& sprite(const char* name, Vec3 at, float degrees = 0) {
        SceneObject& object = engine_->scene().create(name);
        object.transform().setLocalPosition(at);
        object.transform().setLocalRotation(Quat::fromEulerZ(degrees));
        auto& renderer = object.addComponent<SpriteRenderer>();
        renderer.setSprite(name);
        return renderer;
    }
    SceneObject& canvas() {
        SceneObject& object = engine_->scene().create("Canvas");
        object.addComponent<Canvas>();
        return object;
    }
    // A widget at `at` in canvas pixels (top-left corner and size).
    SceneObject& widget(SceneObject& parent, Rect at) {
        SceneObject& object = engine_->scene().create("Widget", &parent);
        object.addComponent<RectTransform>().placeTopLeft(at);
        return object;
    }
    Text& label(SceneObject& parent, Rect at, std::string text) {
        auto& label = widget(parent, at).addComponent<Text>();
        label.color = {1, 1, 1, 1};
        label.setText(std::move(text));
        return label;
    }

    sdl::RgbImage drawFrame() {
        engine_->frame(1.0f / 60);
        renderer_->draw(*engine_, sdl::Viewport::fit(kWidth, kHeight));
        return sdl::captureFrame(offscreen_->renderer());
    }

    std::unique_ptr<Engine> engine_;
    std::unique_ptr<sdl::Offscreen> offscreen_;
    std::unique_ptr<sdl::SceneRenderer> renderer_;
};

TEST_F(SceneRendererTest, FrameIsTheCameraBackgroundOrDarkGreyWithoutOne) {
    sdl::RgbImage empty = drawFrame();
    ASSERT_EQ(empty.width, kWidth);
    EXPECT_TRUE(near(empty.at(270, 480), {40, 44, 52}));
    camera();
    sdl::RgbImage withCamera = drawFrame();
    EXPECT_TRUE(near(withCamera.at(0, 0), kBackground));
    EXPECT_TRUE(near(withCamera.at(539, 959), kBackground));
}

TEST_F(SceneRendererTest, LetterboxBarsStayBlackAroundTheFrame) {
    camera();
    sprite("Diamond", {0, 0, 0}).transform();
    engine_->frame(1.0f / 60);
    // A wide target: the 9:16 frame is 270 x 480 in the middle, bars on either side.
    renderer_->draw(*engine_, sdl::Viewport::fit(kWidth, 480));
    const sdl::RgbImage image = sdl::captureFrame(offscreen_->renderer());
    EXPECT_TRUE(near(image.at(10, 240), {0, 0, 0}));
    EXPECT_TRUE(near(image.at(530, 240), {0, 0, 0}));
    EXPECT_TRUE(near(image.at(150, 10), kBackground));
    EXPECT_TRUE(near(image.at(270, 240), kDiamond));
}

TEST_F(SceneRendererTest, SpritesLandWhereTheCameraSeesThem) {
    struct Probe {
        const char* what;
        int x, y;
        bool diamond;
    };
    struct Case {
        const char* name;
        float cameraDegrees, cameraSize;
        Vec3 at;
        float spriteDegrees;
        std::vector<Probe> probes;
    };
    // Diamond is 50 x 100 pixels at 100 per unit: 0.5 x 1 world units.
    const Case cases[] = {
        {"centred",
         0,
         5,
         {0, 0, 0},
         0,
         {{"centre", 270, 480, true},
          {"inside the top edge", 270, 480 - 44, true},
          {"above it", 270, 480 - 52, false},
          {"right of it", 270 + 28, 480, false},
          {"corner of the frame", 5, 5, false}}},
        // Turned 90 degrees counter-clockwise, the camera sees world +x below its centre; at size 2.5 a unit
        // is 192 pixels, so the sprite's centre is at y = 480 + 192 and it lies on its side, 192 x 96.
        {"turned camera, zoomed in",
         90,
         2.5f,
         {1, 0, 0},
         0,
         {{"centre", 270, 672, true},
          {"along its length", 270 + 85, 672, true},
          {"across its width", 270, 672 + 56, false},
          {"where it would be unturned", 270 + 192, 480, false}}},
        // Turned 30 degrees counter-clockwise, the sprite's top leans left on screen.
        {"turned sprite",
         0,
         5,
         {0, 0, 0},
         30,
         {{"top leaning left", 270 - 19, 480 - 33, true},
          {"mirror image to the right", 270 + 19, 480 - 33, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();  // a fresh engine and target per case
        SetUp();
        Camera& view = camera();
        view.setSize(c.cameraSize);
        view.transform().setLocalRotation(Quat::fromEulerZ(c.cameraDegrees));
        sprite("Diamond", c.at, c.spriteDegrees);
        const sdl::RgbImage image = drawFrame();
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.what);
            const uint8_t* px = image.at(p.x, p.y);
            EXPECT_TRUE(near(px, p.diamond ? kDiamond : kBackground))
                << "pixel (" << p.x << ", " << p.y << ") is " << int(px[0]) << ", " << int(px[1]) << ", "
                << int(px[2]);
        }
    }
}

TEST_F(SceneRendererTest, SpriteTintAndOrderAreHonoured) {
    camera();
    SpriteRenderer& under = sprite("Diamond", {0, 0, 0});
    under.setOrder(1);
    under.setColor({1, 0, 0, 1});  // red times (80, 160, 255) → (80, 0, 0)
    SpriteRenderer& over = sprite("Diamond", {0.2f, 0, 0});
    over.setOrder(2);
    over.setColor({1, 1, 1, 0.5f});  // half over the red one
    const sdl::RgbImage image = drawFrame();
    EXPECT_TRUE(near(image.at(250, 480), {80, 0, 0}));
    EXPECT_TRUE(near(image.at(280, 480), {(80 + 80) / 2, (160 + 0) / 2, (255 + 0) / 2}));
    EXPECT_TRUE(near(image.at(310, 480), {(80 + 200) / 2, (160 + 20) / 2, (255 + 20) / 2}));
}

TEST_F(SceneRendererTest, SpriteWithoutAPictureDrawsNothingAndABrokenFileDrawsItsColour) {
    camera();
    sprite("Diamond", {0, 0, 0}).setSprite(nullptr);
    const Sprite missing{"Gone", "/nonexistent/Gone.png", 50, 100, 100, {0.5f, 0.5f}};
    SpriteRenderer& broken = sprite("Diamond", {1, 0, 0});
    broken.setSprite(&missing);
    broken.setColor({0, 1, 0, 1});
    sdl::RgbImage image = drawFrame();
    EXPECT_TRUE(near(image.at(270, 480), kBackground));
    EXPECT_TRUE(near(image.at(270 + 96, 480), {0, 255, 0}));
    image = drawFrame();
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    ASSERT_FALSE(log().lines().empty());
    EXPECT_NE(log().lines().back().text.find("/nonexistent/Gone.png"), std::string::npos);
}

// Tiles/Quarters is 1 x 1 about its centre, a colour per quarter.
constexpr int kQuarters[4][3] = {
    {250, 200, 40},   // bottom left
    {40, 200, 200},   // bottom right
    {240, 90, 200},   // top left
    {255, 255, 255},  // top right
};

TEST_F(SceneRendererTest, TiledSpritesRepeatThePictureAndCutTheLastTile) {
    struct Case {
        const char* what;
        float degrees, cameraDegrees;
        bool flipX;
        Color tint;
    };
    const Case cases[] = {
        {"flat", 0, 0, false, {1, 1, 1, 1}},
        {"turned a quarter", 90, 0, false, {1, 1, 1, 1}},
        {"seen by a turned camera", 0, 90, false, {1, 1, 1, 1}},
        {"both turned, a slant", 60, 30, false, {1, 1, 1, 1}},
        {"flipped and tinted", 0, 0, true, {1, 0.5f, 1, 1}},
    };
    // A 2.5 x 1 strip: two whole tiles and half of one, whose left half stays (a squashed tile would show all
    // four quarters).
    const float along[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.17f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // a fresh engine and target per case
        SetUp();
        Camera& view = camera();
        view.transform().setLocalRotation(Quat::fromEulerZ(c.cameraDegrees));
        // Off the pixel grid, so tile edges fall between pixels.
        SpriteRenderer& strip = sprite("Tiles/Quarters", {0.013f, 0.007f, 0}, c.degrees);
        ASSERT_TRUE(strip.setTiled({2.5f, 1}));
        strip.setFlipX(c.flipX);
        strip.setColor(c.tint);
        const sdl::RgbImage image = drawFrame();
        const Transform& t = strip.transform();
        const auto pixelAt = [&](float x, float y) {
            const Vec2 v = view.worldToViewport(t.transformPoint({x, y, 0}), Camera::kPortraitAspect);
            return image.at(static_cast<int>(v.x * kWidth), static_cast<int>((1 - v.y) * kHeight));
        };
        // The colour the unflipped strip has at a point of its own frame (x from -1.25 to 1.25).
        const auto expected = [&](float x, float y, int(&out)[3]) {
            if (c.flipX) x = -x;
            const float u = std::fmod(x + 1.25f, 1.0f);
            const int* colour = kQuarters[(y > 0 ? 2 : 0) + (u > 0.5f ? 1 : 0)];
            const float tint[3] = {c.tint.r, c.tint.g, c.tint.b};
            for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(colour[i] * tint[i] + 0.5f);
        };
        for (const float x : along) {
            for (const float y : {-0.25f, 0.25f}) {
                int want[3];
                expected(x, y, want);
                const uint8_t* px = pixelAt(x, y);
                EXPECT_TRUE(near(px, want)) << "at (" << x << ", " << y << ") " << int(px[0]) << ", "
                                            << int(px[1]) << ", " << int(px[2]);
            }
        }
        // Past the cut, beside the strip: nothing.
        EXPECT_TRUE(near(pixelAt(c.flipX ? -1.32f : 1.32f, 0.25f), kBackground));
        EXPECT_TRUE(near(pixelAt(0, 0.58f), kBackground));
        // No seams: along the strip every pixel is one of the two bottom colours.
        int bottom[2][3];
        expected(-1, -0.25f, bottom[0]);
        expected(-0.5f, -0.25f, bottom[1]);
        for (float x = -1.2f; x < 1.2f; x += 0.005f) {
            const uint8_t* px = pixelAt(x, -0.25f);
            EXPECT_TRUE(near(px, bottom[0], 12) || near(px, bottom[1], 12))
                << "at x " << x << ": " << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2]);
        }
    }
}

TEST_F(SceneRendererTest, ImagesFillTheirRectsTintedAndClipped) {
    SceneObject& root = canvas();
    widget(root, {0, 0, 200, 200}).addComponent<Image>().color = {0, 0, 1, 1};
    widget(root, {400, 0, 200, 200}).addComponent<Image>().setSpriteName("Diamond");
    SceneObject& locked = widget(root, {0, 400, 200, 200});
    locked.addComponent<Image>();
    locked.addComponent<Button>().interactable = false;  // disabled tint: 0.78 grey at half alpha
    SceneObject& view = widget(root, {400, 400, 200, 200});
    view.addComponent<ScrollRect>();
    widget(view, {-100, -100, 200, 200}).addComponent<Image>().color = {0, 1, 0, 1};  // half outside the view
    const sdl::RgbImage image = drawFrame();
    // Canvas pixels are halved: each 200-pixel square is 100 drawable pixels.
    EXPECT_TRUE(near(image.at(50, 50), {0, 0, 255}));
    EXPECT_TRUE(near(image.at(250, 50), kDiamond));
    const int grey = (199 + 40) / 2;  // 0.78 white half over the dark grey frame
    EXPECT_TRUE(near(image.at(50, 250), {grey, (199 + 44) / 2, (199 + 52) / 2}));
    EXPECT_TRUE(near(image.at(225, 225), {0, 255, 0}));
    EXPECT_TRUE(near(image.at(175, 225), {40, 44, 52}));  // the part outside the scroll view
    EXPECT_TRUE(near(image.at(150, 150), {40, 44, 52}));
}

TEST_F(SceneRendererTest, LabelTextStaysInItsRectOnTheAlignedSide) {
    struct Case {
        HorizontalAlign horizontal;
        VerticalAlign vertical;
        // Which third of the rect the drawn pixels sit in (0, 1, 2), across and down.
        int column, row;
    };
    const Case cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
        {HorizontalAlign::Center, VerticalAlign::Middle, 1, 1},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 2, 2},
    };
    const SDL_Rect drawn{100, 400, 300, 150};  // canvas (200, 800) 600 x 300, halved
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TearDown();  // a fresh engine and target per case
        SetUp();
        camera();
        Text& text = label(canvas(), {200, 800, 600, 300}, "Ok");
        text.fontSize = 60;
        text.horizontal = c.horizontal;
        text.vertical = c.vertical;
        const sdl::RgbImage image = drawFrame();
        const Box inside = drawnPixels(image, drawn, true);
        EXPECT_GT(inside.count, 100);
        EXPECT_EQ(drawnPixels(image, drawn, false).count, 0);
        const int centreX = (inside.left + inside.right) / 2 - drawn.x;
        const int centreY = (inside.top + inside.bottom) / 2 - drawn.y;
        EXPECT_EQ(centreX * 3 / drawn.w, c.column);
        EXPECT_EQ(centreY * 3 / drawn.h, c.row);
    }
}

TEST_F(SceneRendererTest, RichTextSizesAndLinesScale) {
    struct Case {
        const char* text;
        int minHeight, maxHeight;  // drawn pixels, at half the canvas size
    };
    // A capital X is about 0.73 of the font size tall.
    const Case cases[] = {
        {"<size=40>X", 10, 20}, {"<size=80>X", 24, 36}, {"<size=40>X\nX", 30, 50},  // two lines stack
    };
    int previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();  // a fresh engine and target per case
        SetUp();
        camera();
        label(canvas(), {0, 0, 1080, 600}, c.text);
        const Box box = drawnPixels(drawFrame());
        EXPECT_GE(box.height(), c.minHeight);
        EXPECT_LE(box.height(), c.maxHeight);
        EXPECT_GT(box.height(), previous);
        previous = box.height();
    }
}

TEST_F(SceneRendererTest, RunsOfDifferentSizesShareABaseline) {
    camera();
    label(canvas(), {0, 0, 1080, 600}, "<size=30>X</size><size=90>X</size>");
    const sdl::RgbImage image = drawFrame();
    // The small X is left of the big one; both end on the same row.
    const Box all = drawnPixels(image);
    const Box small = drawnPixels(image, {0, 0, all.left + 12, kHeight});
    ASSERT_GT(small.count, 0);
    EXPECT_NEAR(small.bottom, all.bottom, 1);
    EXPECT_LT(small.height(), all.height() / 2);
}

TEST_F(SceneRendererTest, TextIsDrawnAtItsRectsWorldScale) {
    struct Case {
        const char* what;
        float scale;
        int minHeight, maxHeight;  // drawn pixels of a 120-pixel X at half the canvas size
    };
    const Case cases[] = {{"unscaled", 1, 38, 50},
                          {"half", 0.5f, 18, 26},
                          {"folded away", 0, 0, 0},
                          {"nearly folded", 0.001f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // a fresh engine and target per case
        SetUp();
        camera();
        SceneObject& panel = widget(canvas(), {0, 0, 1080, 1920});
        panel.transform().setLocalScale({c.scale, c.scale, 1});
        label(panel, {0, 0, 1080, 600}, "<size=120>X");
        const Box box = drawnPixels(drawFrame());
        EXPECT_GE(box.height(), c.minHeight);
        EXPECT_LE(box.height(), c.maxHeight);
    }
}

TEST_F(SceneRendererTest, TextTooBigForItsRectShrinksThenWrapsInsideIt) {
    struct Case {
        const char* what;
        Rect rect;
        const char* text;
        int minRows;  // rows of text drawn: 1 when it shrinks on one line
    };
    const Case cases[] = {
        {"a little too wide: shrinks", {200, 800, 500, 140}, "Back to map", 1},
        {"far too wide: wraps", {200, 600, 600, 600}, "arrowdash: unlock all twenty runners today!", 2},
        {"too tall: shrinks", {200, 800, 600, 60}, "Ok", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // a fresh engine and target per case
        SetUp();
        camera();
        Text& text = label(canvas(), c.rect, c.text);
        text.fontSize = 96;
        text.horizontal = HorizontalAlign::Center;
        text.vertical = VerticalAlign::Middle;
        const SDL_Rect drawn{static_cast<int>(c.rect.x / 2), static_cast<int>(c.rect.y / 2),
                             static_cast<int>(c.rect.w / 2), static_cast<int>(c.rect.h / 2)};
        const sdl::RgbImage image = drawFrame();
        const Box inside = drawnPixels(image, drawn, true);
        EXPECT_GT(inside.count, 50);
        EXPECT_EQ(drawnPixels(image, drawn, false).count, 0) << "text outside its rect";
        // Wrapped text stacks lines: taller than one line of the shrunk size.
        if (c.minRows > 1) {
            EXPECT_GT(inside.height(), 34);
        }
    }
}

TEST_F(SceneRendererTest, MissingFontLogsOnceAndDrawsNoText) {
    const auto folder = std::filesystem::temp_directory_path() / "arrowdash-render-font";
    std::filesystem::create_directories(folder);
    {
        std::ofstream settings(folder / "settings.json");
        settings << R"({"font": "/nonexistent/Regular.ttf", "fontBold": "/nonexistent/Bold.ttf"})";
    }
    renderer_ =
        std::make_unique<sdl::SceneRenderer>(offscreen_->renderer(), Config(folder / "settings.json"));
    camera();
    label(canvas(), {0, 0, 1080, 600}, "Hello <b>there</b>\n<size=90>big</size>");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drawnPixels(drawFrame()).count, 0);
    EXPECT_FALSE(renderer_->text().fontsAvailable());
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    ASSERT_FALSE(log().lines().empty());
    EXPECT_NE(log().lines().back().text.find("/nonexistent/Regular.ttf"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST_F(SceneRendererTest, SteadyFramesReuseTexturesAndRuns) {
    camera();
    for (int i = 0; i < 20; ++i) sprite(i % 2 ? "Diamond" : "Arrow", {i * 0.1f - 1, 0, 0});
    label(canvas(), {0, 0, 1080, 600}, "Level <b>12</b>");
    drawFrame();
    const size_t runs = renderer_->text().cachedRuns();
    for (int i = 0; i < 5; ++i) drawFrame();
    EXPECT_EQ(renderer_->cachedTextures(), 2u);
    EXPECT_EQ(renderer_->text().cachedRuns(), runs);
    EXPECT_EQ(runs, 2u);
}

}  // namespace
}  // namespace engine
