// The desktop window under a real window manager (openbox on Xvfb), where only a real window shows these:
// it opens where the player left it, start after start, wholly on the display; and the first click into it
// while another window has the focus is a click.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "support/headless.hpp"
#include "support/x_session.hpp"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

// The number after `label` in `text` (xwininfo's "Absolute upper-left X:  100"), or -1.
int numberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!XSession::available()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and x11-utils";
        ASSERT_TRUE(x.ok()) << "no X display with a window manager";
    }

    fs::path data() const { return dir.path() / "data"; }
    /// Starts the windowed game on the display for `seconds` at most, with its error output kept in the data
    /// folder.
    /// In the sanitizer build the leak check is off for it: the X11, D-Bus and GL client libraries keep
    /// allocations to the end (the game's own code is leak-checked by the headless runs).
    pid_t startGame(double seconds) {
        fs::create_directories(data());
        return x.spawn("exec env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                       std::string(ARROWDASH_BINARY) + " --quit-after " + std::to_string(seconds) +
                       " --data-dir " + data().string() + " 2>" + (data() / "err.txt").string());
    }
    /// Ends the game as closing its window does (SDL turns SIGTERM into a quit): an orderly quit that keeps
    /// its place. Its exit status, or -1 when it did not end.
    int quitGame(pid_t game) {
        ::kill(game, SIGTERM);
        return x.wait(game, 20);
    }
    /// The game window's client area on the screen, once it has stopped moving.
    Box clientArea(const std::string& window) {
        Box last{-1, -1, -1, -1};
        for (int i = 0; i < 40; ++i) {
            const std::string info = x.run("xwininfo -id " + window);
            const Box now{numberAfter(info, "Absolute upper-left X:"),
                          numberAfter(info, "Absolute upper-left Y:"), numberAfter(info, "Width:"),
                          numberAfter(info, "Height:")};
            if (now == last) return now;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return last;
    }
    /// The client area grown by the window manager's frame around it.
    Box withFrame(const std::string& window, const Box& client) {
        // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
        const std::string extents = x.run("xprop -id " + window + " _NET_FRAME_EXTENTS");
        int left = 0, right = 0, top = 0, bottom = 0;
        const size_t eq = extents.find('=');
        if (eq != std::string::npos)
            std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom);
        return {client.x - left, client.y - top, client.width + left + right, client.height + top + bottom};
    }
    /// What the game kept in window.json.
    Box saved() {
        std::ifstream in(data() / "window.json");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return {numberAfter(text, "\"x\":"), numberAfter(text, "\"y\":"), numberAfter(text, "\"width\":"),
                numberAfter(text, "\"height\":")};
    }
    /// Waits (up to `seconds`) until the game says it has shown its first frame; false if it never does.
    bool firstFrameShown(double seconds = 20) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(data() / "err.txt");
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            if (text.find("window: first frame presented") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    /// One start: where the window stood (client area and frame), after it quit and saved its place. The
    /// window is looked at once the game shows its frames: it puts itself in place while they run. The game
    /// is ended once it has been looked at (on a loaded machine a fixed time could run out first).
    std::pair<Box, Box> oneStart() {
        const pid_t game = startGame(kLongestStart);
        const std::string window = x.windowNamed("arrowdash");
        EXPECT_FALSE(window.empty()) << "no game window";
        EXPECT_TRUE(firstFrameShown()) << "no frame shown";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const Box client = clientArea(window);
        const Box frame = withFrame(window, client);
        EXPECT_EQ(quitGame(game), 0) << "the game did not quit";
        return {client, frame};
    }
    static bool onScreen(const Box& b) {
        return b.x >= 0 && b.y >= 0 && b.x + b.width <= XSession::kScreenWidth &&
               b.y + b.height <= XSession::kScreenHeight;
    }

    /// How long a start may run before the game leaves by itself (the test ends it sooner).
    static constexpr double kLongestStart = 60;

    TempDir dir;
    XSession x;
};

TEST_F(WindowTest, OpensWhereItWasLeftStartAfterStart) {
    const auto [firstClient, firstFrame] = oneStart();
    EXPECT_TRUE(onScreen(firstFrame)) << firstFrame;
    EXPECT_EQ(saved(), firstClient) << "the client area is what is kept";
    for (int start = 2; start <= 3; ++start) {
        const auto [client, frame] = oneStart();
        EXPECT_EQ(client, firstClient) << "start " << start;
        EXPECT_EQ(saved(), firstClient) << "start " << start;
        EXPECT_TRUE(onScreen(frame)) << frame;
    }
}

// A kept place partly off the display, or a window larger than it, opens wholly on it, and stays there.
class KeptPlacement : public WindowTest, public ::testing::WithParamInterface<Box> {};

TEST_P(KeptPlacement, OpensWhollyOnTheDisplay) {
    fs::create_directories(data());
    const Box kept = GetParam();
    std::ofstream(data() / "window.json")
        << "{\"x\":" << kept.x << ",\"y\":" << kept.y << ",\"width\":" << kept.width
        << ",\"height\":" << kept.height << "}\n";
    const auto [client, frame] = oneStart();
    EXPECT_TRUE(onScreen(frame)) << frame << " from " << kept;
    EXPECT_EQ(saved(), client);
    const auto [again, againFrame] = oneStart();
    EXPECT_EQ(again, client) << "the next start keeps it";
}

INSTANTIATE_TEST_SUITE_P(Places, KeptPlacement,
                         ::testing::Values(Box{900, 300, 518, 921},   // off the right and the bottom
                                           Box{100, 400, 518, 921},   // its bottom, with Back, off screen
                                           Box{100, 10, 844, 1500}),  // taller than the display
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Another window has the focus; one click on level 1's button brings the game to the front and enters the
// level (the game logs the level it enters).
TEST_F(WindowTest, TheFirstClickIntoAnUnfocusedWindowIsAClick) {
    if (std::system("command -v xcalc >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xcalc (x11-apps)";
    const pid_t game = startGame(kLongestStart);
    const std::string window = x.windowNamed("arrowdash");
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Box client = clientArea(window);
    x.spawn("exec xcalc -geometry 200x300+10+10 >/dev/null 2>&1");
    ASSERT_FALSE(x.windowNamed("Calculator").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_NE(x.run("xdotool getwindowfocus"), window + "\n") << "the calculator has the focus";
    // Level 1's button: canvas (205, 610) of 1080 x 1920.
    const int cx = client.x + 205 * client.width / 1080, cy = client.y + 610 * client.height / 1920;
    x.run("xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    bool entered = false;
    for (int i = 0; i < 500 && !entered; ++i) {
        std::ifstream in(data() / "err.txt");
        for (std::string line; std::getline(in, line);) entered = entered || line == "1";
        if (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(entered) << "the click entered no level";
    EXPECT_EQ(quitGame(game), 0);
}

}  // namespace
}  // namespace engine::test
