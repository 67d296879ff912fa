#include <gtest/gtest.h>

#include "backends/sdl/viewport.hpp"

namespace engine::sdl {
namespace {

TEST(Viewport, KeepsThePortraitFrameWithBarsAndMapsPointsToCanvasPixels) {
    struct Case {
        int w, h;
        Viewport expected;
    };
    for (const Case& c : {Case{540, 960, {0, 0, 540, 960}},     // exact fit
                          {1920, 1080, {656, 0, 608, 1080}},    // landscape: bars left and right
                          {540, 1200, {0, 120, 540, 960}},      // tall: bars above and below
                          {1080, 1920, {0, 0, 1080, 1920}}}) {  // high-DPI drawable of a 540 x 960 window
        const Viewport v = Viewport::fit(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.expected.height) << c.w << "x" << c.h;
    }
    const Viewport v = Viewport::fit(1920, 1080);
    const Vec2 centre = v.toCanvas(960, 540);
    EXPECT_NEAR(centre.x, 540, 1);
    EXPECT_NEAR(centre.y, 960, 1);
    EXPECT_FALSE(v.contains(100, 540)) << "a press on a bar is outside the game";
}

}  // namespace
}  // namespace engine::sdl
