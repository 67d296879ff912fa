// The lit cue in the real game's screenshots: the moment an arrow or a jump tile lights up, the tile's part
// of the screen gets at least three times as bright (relative luminance, which is what a greyscale picture
// keeps), so the cue does not rest on its hue.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/headless.hpp"
#include "support/program.hpp"

namespace engine {
namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Picture load(const std::filesystem::path& file) {
    Picture out;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return out;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!rgb) return out;
    out.width = rgb->w;
    out.height = rgb->h;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgb->pixels) + static_cast<size_t>(y) * rgb->pitch;
        std::copy(row, row + out.width * 3, out.rgb.begin() + static_cast<ptrdiff_t>(y) * out.width * 3);
    }
    SDL_FreeSurface(rgb);
    return out;
}

double linear(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const uint8_t* p) {
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

/// The lit tile's face: the light mint of the lit picture.
bool litFace(const uint8_t* p) {
    return std::abs(p[0] - 0xD6) < 14 && std::abs(p[1] - 0xFF) < 14 && std::abs(p[2] - 0xE0) < 14;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    int pixels() const { return empty() ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};

Box litBox(const Picture& picture) {
    Box box;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!litFace(picture.at(x, y))) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

double meanLuminance(const Picture& picture, const Box& box) {
    double sum = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) sum += luminance(picture.at(x, y));
    return sum / box.pixels();
}

struct Case {
    const char* what;
    int level;
    int litTile;  // which tile to light up in the level, 1 the first
    int from;     // frames after the help card closes to the first screenshot
    int shots;    // screenshots, one every second frame
};

class LitCue : public ::testing::TestWithParam<Case> {};

TEST_P(LitCue, TheLitTileIsAtLeastThreeTimesAsBrightAsTheUnlitOne) {
    const Case c = GetParam();
    test::TempDir dir;
    std::string script =
        "wait 0.5\npress MapCanvas/MenuLevel/LevelScroll/Pages/Page1/" + std::to_string(c.level) +
        "/ButtonLevel\nwait 0.3\npress LevelCanvas/HelpPanel/Card/Close\nautoplay on\nframes " +
        std::to_string(c.from) + "\n";
    for (int i = 0; i < c.shots; ++i)
        script +=
            "screenshot " + (dir.path() / ("shot" + std::to_string(i) + ".png")).string() + "\nframes 2\n";
    const test::ProgramRun run =
        test::runProgram("--headless --data-dir " + (dir.path() / "data").string(), script, dir);
    ASSERT_EQ(run.status, 0) << run.err;

    // The picture before each lighting-up, and the first lit one.
    int lightings = 0;
    Picture before = load(dir.path() / "shot0.png");
    ASSERT_GT(before.width, 0);
    bool wasLit = litBox(before).pixels() > 400;
    for (int i = 1; i < c.shots; ++i) {
        const Picture now = load(dir.path() / ("shot" + std::to_string(i) + ".png"));
        const Box box = litBox(now);
        const bool lit = box.pixels() > 400;
        if (lit && !wasLit && ++lightings == c.litTile) {
            const double unlitLevel = meanLuminance(before, box);
            const double litLevel = meanLuminance(now, box);
            const double contrast = (litLevel + 0.05) / (unlitLevel + 0.05);
            EXPECT_GE(contrast, 3.0) << c.what << ": " << unlitLevel << " to " << litLevel;
            std::printf("%s: luminance %.3f unlit, %.3f lit, contrast %.2f:1\n", c.what, unlitLevel, litLevel,
                        contrast);
            return;
        }
        wasLit = lit;
        before = now;
    }
    ADD_FAILURE() << c.what << ": tile " << c.litTile << " never lit up in the screenshots";
}

INSTANTIATE_TEST_SUITE_P(Tiles, LitCue,
                         ::testing::Values(Case{"arrow of level 1", 1, 1, 100, 30},
                                           Case{"jump of level 3", 3, 3, 110, 60}),
                         [](const auto& info) {
                             return std::string(info.param.level == 1 ? "Arrow" : "Jump");
                         });

}  // namespace
}  // namespace engine
