/*
 * Checks PNG capture before, during and after the life of a screen. The fixture gives the headless
 * scene a main camera with a known background. One test captures with no screen and expects no
 * bytes and a log line; the other installs an offscreen screen, runs a frame, then decodes the
 * PNG.
 */
#include "services/screen_capture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "backends/sdl/offscreen_camera.hpp"
#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

class ScreenCaptureTest : public HeadlessTest {
  protected:
    void SetUp() override {
        auto& camera = engine.scene().create("Camera").addComponent<Camera>();
        camera.setMain(true);
        camera.setBackground({20 / 255.0f, 200 / 255.0f, 90 / 255.0f, 1});
    }
};

TEST_F(ScreenCaptureTest, WithoutAScreenNothingIsCapturedAndThatIsLogged) {
    EXPECT_TRUE(screenCapture(engine).capturePng().empty());
    EXPECT_TRUE(log().contains("screen capture"));
}

TEST_F(ScreenCaptureTest, TheOffscreenScreenGivesARgbPngOfItsPixelSizeUntilItGoesAway) {
    {
        sdl::OffscreenCamera screen(engine, 64, 40);
        screen.installCapture();
        frames(1);
        const std::vector<uint8_t> png = screenCapture(engine).capturePng();
        ASSERT_FALSE(png.empty());
        // The stream reads the bytes of png in place, so png must outlive the decode; the final 1
        // makes the loader close the stream.
        SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
        ASSERT_NE(decoded, nullptr) << IMG_GetError();
        EXPECT_EQ(decoded->w, 64);
        EXPECT_EQ(decoded->h, 40);
        EXPECT_EQ(decoded->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGB24));
        // Row 20, column 30, three bytes a pixel; stepping rows by pitch allows for padding.
        const auto* pixel = static_cast<const uint8_t*>(decoded->pixels) + 20 * decoded->pitch + 30 * 3;
        EXPECT_NEAR(pixel[0], 20, 3);
        EXPECT_NEAR(pixel[1], 200, 3);
        EXPECT_NEAR(pixel[2], 90, 3);
        SDL_FreeSurface(decoded);
        EXPECT_EQ(log().count(LogLevel::Error), 0u);
    }
    // The screen is gone: the engine no longer reaches it.
    log().clear();
    EXPECT_TRUE(screenCapture(engine).capturePng().empty());
    EXPECT_TRUE(log().contains("screen capture"));
}

}  // namespace
}  // namespace engine::test
