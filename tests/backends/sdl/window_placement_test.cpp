// The window opens fitted to the display's usable area, comes back where the player left it, and a bad or
// stale placement file never keeps it off screen.

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/sdl/window_placement.hpp"
#include "engine/log.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

using sdl::ScreenArea;
using sdl::WindowPlacement;

TEST(WindowPlacementTest, TheFirstWindowIsPortraitAndFitsTheUsableArea) {
    struct Case {
        ScreenArea area;
        WindowPlacement expected;
    };
    const Case cases[] = {
        // A laptop under a 40-point task bar: 90 % of the height, 9:16, centred.
        {{0, 0, 1920, 1040}, {697, 52, 526, 936}},
        // A second display to the right keeps its offset.
        {{1920, 0, 2560, 1400}, {2846, 70, 708, 1260}},
        // A narrow display bounds the width instead.
        {{0, 0, 400, 1400}, {0, 344, 400, 711}},
        // A tiny one still gets the smallest window the game allows.
        {{0, 0, 100, 200}, {-40, -60, 180, 320}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = sdl::fitPortrait(c.area);
        EXPECT_EQ(p, c.expected) << p.x << " " << p.y << " " << p.width << " " << p.height;
        EXPECT_LE(p.height, std::max(320, static_cast<int>(c.area.height * 0.9f)));
    }
}

TEST(WindowPlacementTest, ASavedPlaceIsKeptOnlyWhileItIsOnADisplay) {
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    const std::vector<ScreenArea> one = {{0, 0, 1920, 1040}};
    const WindowPlacement onSecond{2200, 100, 400, 711};
    EXPECT_EQ(sdl::restorePlacement(onSecond, two), onSecond);
    EXPECT_EQ(sdl::restorePlacement(onSecond, one), std::nullopt) << "its display is gone";
    EXPECT_EQ(sdl::restorePlacement({100, -500, 400, 711}, one), std::nullopt) << "title bar off screen";
    EXPECT_EQ(sdl::restorePlacement({100, 100, 20, 30}, one), std::nullopt) << "smaller than the minimum";
    EXPECT_EQ(sdl::restorePlacement({100, 100, 90000, 90000}, one), std::nullopt) << "far larger than any";
    EXPECT_EQ(sdl::restorePlacement({-100, 50, 400, 711}, one), (WindowPlacement{-100, 50, 400, 711}))
        << "partly off the edge but grabbable";
}

TEST(WindowPlacementTest, TheFileKeepsThePlaceAndABrokenOneIsReportedAndIgnored) {
    log().setEcho(false);
    log().clear();
    TempDir dir;
    const auto file = dir.path() / "window.json";
    EXPECT_EQ(sdl::loadPlacement(file), std::nullopt);
    EXPECT_TRUE(log().lines().empty()) << "no file is no error";

    ASSERT_TRUE(sdl::savePlacement(file, {12, 34, 400, 711}));
    EXPECT_EQ(sdl::loadPlacement(file), (WindowPlacement{12, 34, 400, 711}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "window.json.tmp"));

    for (const char* text :
         {"garbage", R"({"x": 1, "y": 2, "width": 300})", R"({"x": 1.5, "y": 2, "width": 300,
        "height": 500})",
          R"({"x": 1, "y": 2, "width": 300, "height": 1e12})", "[]"}) {
        SCOPED_TRACE(text);
        log().clear();
        std::ofstream(file) << text;
        EXPECT_EQ(sdl::loadPlacement(file), std::nullopt);
        ASSERT_FALSE(log().lines().empty());
        EXPECT_NE(log().lines().back().text.find(file.string()), std::string::npos) << "names the file";
    }
    log().setEcho(true);
}

// window.json is outside input: only a small regular file is read, and the save writes a fresh file of its
// own whatever stands at the temporary name.
TEST(WindowPlacementTest, OnlyASmallRegularFileIsReadAndTheSaveNeverWritesThroughALink) {
    log().setEcho(false);
    TempDir dir;
    const auto file = dir.path() / "window.json";
    struct Odd {
        const char* name;
        void (*make)(const std::filesystem::path& file);
    };
    const Odd odd[] = {
        {"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"link to /dev/zero",
         [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"sparse 2 GB",
         [](const std::filesystem::path& f) {
             std::ofstream(f) << R"({"x": 1, "y": 2, "width": 300, "height": 500})";
             std::filesystem::resize_file(f, std::uintmax_t{2} << 30);
         }},
        {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
    };
    for (const Odd& c : odd) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        log().clear();
        c.make(file);
        EXPECT_EQ(sdl::loadPlacement(file), std::nullopt);
        ASSERT_EQ(log().lines().size(), 1u);
        EXPECT_NE(log().lines().back().text.find(file.string()), std::string::npos) << "names the file";
    }

    std::filesystem::remove_all(file);
    const auto elsewhere = dir.path() / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep me";
    std::filesystem::create_symlink(elsewhere, dir.path() / "window.json.tmp");
    ASSERT_TRUE(sdl::savePlacement(file, {12, 34, 400, 711}));
    std::ifstream kept(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me") << "written through the link";
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(sdl::loadPlacement(file), (WindowPlacement{12, 34, 400, 711}));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    log().setEcho(true);
}

// The windowed game (on SDL's dummy display) writes where its window was as it quits, and reads it back.
TEST(WindowPlacementTest, TheWindowedGameRemembersItsPlace) {
    TempDir dir;
    const auto file = dir.path() / "window.json";
    const std::string run = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ARROWDASH_BINARY) +
                            " --data-dir " + dir.path().string() + " --quit-after 0.5 >/dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const auto first = sdl::loadPlacement(file);
    ASSERT_TRUE(first.has_value()) << "no window.json after a windowed run";
    EXPECT_NEAR(first->width * 16.0 / first->height, 9.0, 0.05) << "9:16";

    ASSERT_TRUE(sdl::savePlacement(file, {first->x + 10, first->y + 5, 300, 533}));
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(sdl::loadPlacement(file), (WindowPlacement{first->x + 10, first->y + 5, 300, 533}));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The client area and its frame end up wholly on the display that holds the window's centre (the nearest
// one when none does), moved first and shrunk at 9:16 only when they cannot fit.
TEST(WindowPlacementTest, KeepOnScreenPutsTheWholeFramedWindowOnOneDisplay) {
    const sdl::FrameBorders frame{20, 1, 5, 1};
    const std::vector<ScreenArea> two{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    struct Case {
        const char* what;
        WindowPlacement client, expected;
    };
    const Case cases[] = {
        {"already on screen", {381, 51, 518, 921}, {381, 51, 518, 921}},
        {"title bar above the top", {381, 5, 518, 921}, {381, 20, 518, 921}},
        {"bottom off screen", {100, 400, 518, 921}, {100, 98, 518, 921}},
        {"off the right of the second display", {2900, 50, 518, 921}, {2681, 50, 518, 921}},
        {"taller than its display", {100, 10, 844, 1500}, {100, 20, 562, 999}},
        {"on no display", {-3000, -3000, 518, 921}, {1, 20, 518, 921}},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = sdl::keepOnScreen(c.client, frame, two);
        EXPECT_EQ(p, c.expected) << c.what << ": " << p.x << " " << p.y << " " << p.width << " " << p.height;
    }
    EXPECT_EQ(sdl::keepOnScreen({5, 5, 518, 921}, frame, {}), (WindowPlacement{5, 5, 518, 921}))
        << "no display";
}

}  // namespace
}  // namespace engine::test
