/*
 * Tests the script language that drives the game without a window, at two levels. The fixture
 * feeds script text to a ScriptRunner inside the test process and looks at the scene, the input
 * and the dumped text. The HeadlessProgram tests start the real binary instead and judge it by its
 * exit status, error output and the settings file it leaves behind.
 */
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene_object.hpp"
#include "platform/script.hpp"
#include "platform/ui/button.hpp"
#include "support/headless.hpp"
#include "support/program.hpp"

namespace ad {
namespace {

using test::HeadlessTest;
using test::ProgramRun;
using test::runProgram;
using test::TempDir;

// Counts taps and Back presses seen by its every-frame call.
class InputProbe : public Component {
  public:
    int taps = 0, backs = 0, frames = 0;
    void update() override {
        ++frames;
        if (engine().input().pointerDown()) ++taps;
        if (engine().input().keyDown("Escape")) ++backs;
    }
};

class ScriptTest : public HeadlessTest {
  protected:
    // Empty when the whole script ran, otherwise the failing line and its message. That is why a
    // successful run is checked with ASSERT_FALSE.
    std::optional<ScriptRunner::Failure> run(const std::string& script) {
        std::istringstream in(script);
        return runner.run(in);
    }
    // Declared before the runner, which is constructed with it: members are built in this order
    // and destroyed in reverse.
    std::ostringstream out;
    ScriptRunner runner{engine, out};
};

TEST_F(ScriptTest, InputCommandsRunFramesWithThatInput) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    ASSERT_FALSE(run("wait 0.1   # six frames\nframes 4\ntap\ntap 100 200\nkey back\nframes 1\n"));
    // In script order: 0.1 s of waiting is six frames, then four, and one each for the two taps,
    // the key and the last command, 14 in all.
    EXPECT_EQ(probe.frames, 6 + 4 + 1 + 1 + 1 + 1);
    EXPECT_EQ(probe.taps, 2);
    EXPECT_EQ(probe.backs, 1);
    // The position outlasts the tap: the key press and the frame after it leave the pointer where
    // it was.
    EXPECT_EQ(engine.input().pointerPosition(), (Vec2{100, 200}));
}

TEST_F(ScriptTest, PressSelectsTheButtonAndRunsItsListeners) {
    SceneObject& map = engine.scene().create("Map");
    SceneObject& level = engine.scene().create("7", &map);
    SceneObject& pressable = engine.scene().create("ButtonLevel", &level);
    int presses = 0;
    pressable.addComponent<Button>().addListener([&] { ++presses; });

    ASSERT_FALSE(run("press Map/7/ButtonLevel\n"));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(eventSystem(engine).selected(), &pressable);

    pressable.getComponent<Button>()->interactable = false;
    auto failure = run("frames 1\npress Map/7/ButtonLevel\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScriptTest, DumpsAreOneJsonLineEach) {
    SceneObject& root = engine.scene().create("Root");
    root.setTag("Level");
    engine.scene().create("Child", &root).transform().setLocalPosition({1, 2, 0});
    engine.settings().setInt("ValueMaxLevel", 3);
    engine.settings().setFloat("Volum", 1.0f);
    engine.settings().setString("ItemsLevel3", "True");
    ASSERT_FALSE(run("dump prefs\ndump scene\ndump scene Root/Child\n"));

    std::istringstream lines(out.str());
    std::string prefs, scene, child;
    std::getline(lines, prefs);
    std::getline(lines, scene);
    std::getline(lines, child);
    // Comparing parsed values ignores key order and spacing. The kind matters, though: "True" must
    // stay a string and 1.0 must be marked as a float.
    EXPECT_EQ(nlohmann::json::parse(prefs),
              nlohmann::json::parse(R"({"ItemsLevel3": {"kind": "string", "value": "True"},
                                        "ValueMaxLevel": {"kind": "int", "value": 3},
                                        "Volum": {"kind": "float", "value": 1.0}})"));
    // A dump without a path is an array of root objects, whereas a dump with one is that single
    // object.
    const auto roots = nlohmann::json::parse(scene);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]["tag"], "Level");
    EXPECT_EQ(roots[0]["children"][0]["path"], "Root/Child");
    const auto node = nlohmann::json::parse(child);
    EXPECT_EQ(node["position"], nlohmann::json::parse("[1.0, 2.0, 0.0]"));
    EXPECT_EQ(node["active"], true);
    EXPECT_EQ(node["euler_z"], 0.0);
}

TEST_F(ScriptTest, BadLinesStopTheRunWithTheirNumber) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    for (const Case& c : {Case{"frames 1\njump\n", 2, "unknown command 'jump'"},
                          {"# comment\n\nwait soon\n", 3, "wait needs a number of seconds"},
                          {"frames -3\n", 1, "frames needs a whole number"},
                          {"press Nowhere/Button\n", 1, "no object at 'Nowhere/Button'"},
                          {"dump everything\n", 1, "usage: dump"}}) {
        auto failure = run(c.script);
        ASSERT_TRUE(failure) << c.script;
        EXPECT_EQ(failure->line, c.line) << c.script;
        EXPECT_NE(failure->message.find(c.message), std::string::npos) << failure->message;
    }
}

TEST_F(ScriptTest, QuitEndsTheScript) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    ASSERT_FALSE(run("frames 2\nquit\nframes 100\n"));
    // The count stays at 2 and not 102, as nothing after quit is run.
    EXPECT_EQ(probe.frames, 2);
}

TEST(HeadlessProgram, SavesProgressInTheDataFolderAndReportsBadLines) {
    TempDir dir;
    const std::string args = "--headless --seed 3 --data-dir " + (dir.path() / "data").string();
    const ProgramRun good = runProgram(args, "frames 2\ndump prefs\n", dir);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "settings.sqlite3"));

    const ProgramRun bad = runProgram(args, "frames 1\nfly away\n", dir);
    // A script error has its own exit status, 2, so a caller can tell it from a clean end with 0.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("script line 2: unknown command 'fly'"), std::string::npos) << bad.err;
}

TEST(HeadlessProgram, WithoutADataFolderUsesTheUsersDataHome) {
    TempDir dir;
    const auto home = dir.path() / "xdg";
    // The variable is set for this one command only, and /dev/null serves as an empty script that
    // ends at once.
    const std::string command = "XDG_DATA_HOME=" + home.string() + " " + ARROWDASH_BINARY +
                                " --headless --script /dev/null 2>/dev/null";
    // std::system returns a wait status, not the exit code itself; WEXITSTATUS takes the code out
    // of it.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "arrowdash" / "settings.sqlite3"));
}

}  // namespace
}  // namespace ad
