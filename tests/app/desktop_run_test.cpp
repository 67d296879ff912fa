// The program as a desktop runs it: the content folder it takes (--assets, ARROWDASH_ASSETS, beside the
// program), and the headless runner's `gamepad` commands (a virtual pad plugged in from a script walks into a
// level; a bad gamepad line stops the run with its line number).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/program.hpp"

#include <fstream>

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the programs this test starts.
class ScopedEnv {
  public:
    // The 1 replaces a value that is already set. Only the pointer to the name is kept, so the
    // name must outlive this object, as a string literal does.
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    // Removes the variable instead of restoring an earlier value; the last run of the content
    // folder test relies on finding it unset.
    ~ScopedEnv() { unsetenv(name_); }

  private:
    const char* name_;
};

// A content folder of its own: the shipped content with level 1's text replaced by a broken one.
fs::path contentWithABrokenLevelOne(const TempDir& dir) {
    const fs::path shipped = ARROWDASH_ASSETS_DIR;
    const fs::path mine = dir.path() / "content";
    fs::create_directories(mine / "resources" / "Levels" / "Level1");
    for (const char* part : {"settings.json", "sprites", "sounds"})
        fs::create_symlink(shipped / part, mine / part);
    // Linking the whole resources folder would send the write below through the link into the
    // shipped content. Its two folders are linked one by one, and Levels stays a real folder.
    fs::create_directory_symlink(shipped / "resources" / "Prefabs", mine / "resources" / "Prefabs");
    fs::create_directory_symlink(shipped / "resources" / "Animations", mine / "resources" / "Animations");
    // The text is cut off so that parsing fails, which makes the level's error line a mark of this
    // folder. The temporary stream closes at the end of the statement, so the file is complete
    // before a program starts.
    std::ofstream(mine / "resources" / "Levels" / "Level1" / "Level1.json") << "{ not json";
    return mine;
}

TEST(ContentFolder, AssetsOrTheEnvironmentChooseItAndABadOneIsRefused) {
    TempDir dir;
    const fs::path mine = contentWithABrokenLevelOne(dir);
    // Pressing level 1's button makes the program load that level's text, the broken one in
    // `mine`.
    const std::string enter =
        "frames 2\npress MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\nwait 0.3\n";
    const std::string data = " --data-dir " + (dir.path() / "data").string();
    {
        // --assets wins over the environment.
        ScopedEnv env("ARROWDASH_ASSETS", (dir.path() / "nothing").string());
        const ProgramRun run = runProgram("--headless --assets " + mine.string() + data, enter, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("game content from " + mine.string()), std::string::npos) << run.err;
        // The line above only shows which folder was named; this error shows that the level was
        // read from it. A broken level does not fail the run, hence status 0.
        EXPECT_NE(run.err.find("level text 'Levels/Level1/Level1' is broken"), std::string::npos) << run.err;
    }
    {
        ScopedEnv env("ARROWDASH_ASSETS", mine.string());
        const ProgramRun run = runProgram("--headless" + data, enter, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("game content from " + mine.string()), std::string::npos) << run.err;
    }
    {
        // The folder "nothing" is never created. With no --assets to win over it, the variable
        // must stop the run instead of falling back to the content beside the program.
        ScopedEnv env("ARROWDASH_ASSETS", (dir.path() / "nothing").string());
        const ProgramRun run = runProgram("--headless" + data, "", dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("ARROWDASH_ASSETS '" + (dir.path() / "nothing").string() +
                               "' holds no game content"),
                  std::string::npos)
            << run.err;
    }
    // An empty folder name is refused like a missing one; it does not mean the default content.
    const ProgramRun empty = runProgram("--headless --assets ''" + data, "", dir);
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--assets needs a folder"), std::string::npos) << empty.err;
    // Without either, the build tree's own content beside the program.
    const ProgramRun plain = runProgram("--headless" + data, "", dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(
        plain.err.find("game content from " + fs::path(ARROWDASH_BINARY).parent_path().string() + "/assets"),
        std::string::npos)
        << plain.err;
}

TEST(HeadlessGamepad, AVirtualPadEntersLevelOneFromTheMap) {
    TempDir dir;
    // The pad has to be attached before its first press, since a press without one ends the run.
    // The wait lets the level open before the settings are dumped.
    const ProgramRun run = runProgram("--headless --data-dir " + dir.path().string(),
                                      "frames 2\n"
                                      "gamepad attach\n"
                                      "gamepad press dpdown\n"
                                      "gamepad press a\n"
                                      "wait 0.5\n"
                                      "gamepad detach\n"
                                      "dump prefs\n",
                                      dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // Level 1 is stored as 0. The match is on raw text, so it also depends on the dump's spacing
    // and key order.
    EXPECT_NE(run.out.find(R"("ValuePlayLevel":{"kind":"int","value":0})"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("gamepad connected: arrowdash virtual pad"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("gamepad disconnected"), std::string::npos) << run.err;
}

// A script whose last line is wrong, and the text its error must contain, line number included.
struct BadLine {
    const char* script;
    const char* error;
};

class HeadlessGamepadBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(HeadlessGamepadBadLine, StopsTheRunWithItsLineNumber) {
    TempDir dir;
    const ProgramRun run = runProgram("--headless --data-dir " + dir.path().string(), GetParam().script, dir);
    // The same status as for a refused content folder; runs that play through end with 0.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeadlessGamepadBadLine,
    ::testing::Values(
        BadLine{"frames 1\ngamepad press a\n", "script line 2: no virtual gamepad is attached"},
        BadLine{"gamepad attach\ngamepad press jump\n", "script line 2: no gamepad button 'jump'"},
        BadLine{"gamepad attach\ngamepad stick 0 2\n", "script line 2: gamepad stick takes X Y from -1 to 1"},
        BadLine{"gamepad attach\ngamepad attach\n", "script line 2: a virtual gamepad is attached already"},
        BadLine{"gamepad\n", "script line 1: usage: gamepad attach"}));

}  // namespace
}  // namespace engine::test
