// Text layout measured with the game's fonts: a label keeps its size when it fits, shrinks down to the
// readable size, then wraps, and shrinks further only when wrapping cannot make it fit.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "backends/sdl/fonts.hpp"
#include "engine/config.hpp"
#include "engine/log.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/widgets.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

class TextLayoutTest : public test::HeadlessTest {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    TextLayoutTest() : HeadlessTest(ARROWDASH_ASSETS_DIR) {}

    TextLayout layout(const std::string& text, float size, Vec2 box, float scale = 1) {
        Text& label = engine.scene().create("Label").addComponent<Text>();
        label.fontSize = size;
        label.setText(text);
        return layoutLabel(label, box, scale, fonts);
    }

    sdl::Fonts fonts{Config(std::filesystem::path(ARROWDASH_ASSETS_DIR) / "settings.json")};
};

TEST_F(TextLayoutTest, ShrinksToTheReadableSizeThenWrapsThenShrinksFurther) {
    struct Case {
        const char* what;
        const char* text;
        Vec2 box;
        int lines;
        bool shrunk, wrapped, belowReadable;
    };
    const Case cases[] = {
        {"fits as written", "Back", {400, 150}, 1, false, false, false},
        {"a little too wide", "Back to map", {400, 150}, 1, true, false, false},
        {"far too wide", "arrowdash: unlock all twenty runners today!", {600, 400}, 2, true, true, false},
        {"a path breaks after its slashes",
         "/home/someone/.local/share/arrowdash/2026-12-24-064901.png",
         {600, 400},
         2,
         true,
         true,
         false},
        {"too many lines for the box", "one\ntwo\nthree\nfour", {600, 120}, 4, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLayout laid = layout(c.text, 96, c.box);
        EXPECT_TRUE(laid.fits) << laid.width << " x " << laid.height;
        EXPECT_LE(laid.width, c.box.x + 0.5f);
        EXPECT_LE(laid.height, c.box.y + 0.5f);
        EXPECT_GE(static_cast<int>(laid.lines.size()), c.lines);
        EXPECT_EQ(laid.factor < 1, c.shrunk) << laid.factor;
        EXPECT_EQ(laid.wrapped, c.wrapped);
        EXPECT_EQ(96 * laid.factor < kMinReadableTextSize - 0.5f, c.belowReadable) << laid.factor;
    }
}

TEST_F(TextLayoutTest, AZeroScaleOrNoTextLaysOutNothing) {
    EXPECT_TRUE(layout("Game Over", 96, {500, 140}, 0).lines.empty());
    EXPECT_TRUE(layout("", 96, {500, 140}).lines.empty());
    EXPECT_FALSE(layout("Game Over", 96, {500, 140}, 0.5f).lines.empty());
}

TEST_F(TextLayoutTest, AMissingBoldFontIsReportedOnceAndBoldTextStillDraws) {
    const std::string regular = Config(std::filesystem::path(ARROWDASH_ASSETS_DIR) / "settings.json")
                                    .string("font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    sdl::Fonts noBold(regular, "/nonexistent/Bold.ttf");
    log().clear();
    EXPECT_NE(noBold.font(40, true), nullptr) << "the regular face stands in";
    EXPECT_NE(noBold.font(60, true), nullptr);
    EXPECT_NE(noBold.font(40, false), nullptr);
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().contains("bold font '/nonexistent/Bold.ttf' cannot be opened"));
    EXPECT_TRUE(noBold.available());
}

}  // namespace
}  // namespace engine
