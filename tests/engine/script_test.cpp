#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene_object.hpp"
#include "engine/script.hpp"
#include "engine/ui/button.hpp"
#include "support/headless.hpp"
#include "support/program.hpp"

namespace engine {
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
    std::optional<ScriptRunner::Failure> run(const std::string& script) {
        std::istringstream in(script);
        return runner.run(in);
    }
    std::ostringstream out;
    ScriptRunner runner{engine, out};
};

TEST_F(ScriptTest, InputCommandsRunFramesWithThatInput) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    ASSERT_FALSE(run("wait 0.1   # six frames\nframes 4\ntap\ntap 100 200\nkey back\nframes 1\n"));
    EXPECT_EQ(probe.frames, 6 + 4 + 1 + 1 + 1 + 1);
    EXPECT_EQ(probe.taps, 2);
    EXPECT_EQ(probe.backs, 1);
    EXPECT_EQ(engine.input().pointerPosition(), (Vec2{100, 200}));
}

TEST_F(ScriptTest, FramesAreOneDisplayRefreshAndWaitsCoverTheSameTimeAtEveryRate) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    int frames = 0;
    double seconds = 0;
    for (const int hz : {60, 144, 90}) {
        SCOPED_TRACE(hz);
        runner.setDisplayRate(hz);
        ASSERT_FALSE(run("wait 1\nframes 3\n"));
        EXPECT_EQ(probe.frames - frames, hz + 3);
        EXPECT_NEAR(engine.time().time() - seconds, 1 + 3.0 / hz, 1e-4);
        frames = probe.frames;
        seconds = engine.time().time();
    }
    // One day of game time is the most a line may ask for, at any rate.
    runner.setDisplayRate(144);
    EXPECT_TRUE(run("frames " + std::to_string(24L * 3600 * 144 + 1) + "\n"));
    runner.setDisplayRate(5000);
    EXPECT_EQ(runner.displayRate(), ScriptRunner::kMaxDisplayHz);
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
    EXPECT_EQ(nlohmann::json::parse(prefs),
              nlohmann::json::parse(R"({"ItemsLevel3": {"kind": "string", "value": "True"},
                                        "ValueMaxLevel": {"kind": "int", "value": 3},
                                        "Volum": {"kind": "float", "value": 1.0}})"));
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
    for (const Case& c :
         {Case{"frames 1\njump\n", 2, "unknown command 'jump'"},
          {"# comment\n\nwait soon\n", 3, "wait needs a number of seconds"},
          {"frames -3\n", 1, "frames needs a whole number"},
          {"press Nowhere/Button\n", 1, "no object at 'Nowhere/Button'"},
          {"dump everything\n", 1, "usage: dump"},
          // Counts beyond one day of game time would run for ever (or, cast, not at all).
          {"wait 1e300\n", 1, "wait 1e300 is longer than one day of game time (5184000 frames)"},
          {"frames 1\nwait 1e9\n", 2, "wait 1e9 is longer than one day"},
          {"wait 86400.02\n", 1, "is longer than one day"},
          {"frames 99999999999\n", 1, "frames 99999999999 is more than one day"},
          {"frames 5184001\n", 1, "is more than one day"},
          {"frames 99999999999999999999999\n", 1, "frames needs a whole number"}}) {
        auto failure = run(c.script);
        ASSERT_TRUE(failure) << c.script;
        EXPECT_EQ(failure->line, c.line) << c.script;
        EXPECT_NE(failure->message.find(c.message), std::string::npos) << failure->message;
    }
}

TEST_F(ScriptTest, ALineOver1MiBOrAScriptThatCannotBeReadStopsTheRun) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    const std::string longest = "#" + std::string(ScriptRunner::kMaxLineBytes - 1, 'x');
    ASSERT_FALSE(run("frames 1\n" + longest + "\nframes 1"));
    EXPECT_EQ(probe.frames, 2) << "a line of exactly 1 MiB, and a last line without its newline, still run";

    auto failure = run("frames 1\n" + longest + "y\nframes 1\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    EXPECT_EQ(failure->message, "the line is longer than 1 MiB");
    EXPECT_EQ(probe.frames, 3);

    TempDir dir;
    std::ifstream folder(dir.path());
    failure = runner.run(folder);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 1);
    EXPECT_NE(failure->message.find("the script cannot be read"), std::string::npos) << failure->message;
}

TEST_F(ScriptTest, QuitEndsTheScript) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    ASSERT_FALSE(run("frames 2\nquit\nframes 100\n"));
    EXPECT_EQ(probe.frames, 2);
}

TEST(HeadlessProgram, SavesProgressInTheDataFolderAndReportsBadLines) {
    TempDir dir;
    const std::string args = "--headless --seed 3 --data-dir " + (dir.path() / "data").string();
    const ProgramRun good = runProgram(args, "frames 2\ndump prefs\n", dir);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "settings.sqlite3"));

    const ProgramRun bad = runProgram(args, "frames 1\nfly away\n", dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("script line 2: unknown command 'fly'"), std::string::npos) << bad.err;
}

// Runs the program with `args`; standard error lands in `dir`/stderr.txt.
int runWith(const std::string& args, const TempDir& dir) {
    const std::string command =
        std::string(ARROWDASH_BINARY) + " " + args + " >/dev/null 2>" + (dir.path() / "stderr.txt").string();
    return WEXITSTATUS(std::system(command.c_str()));
}

std::string errorsOf(const TempDir& dir) {
    std::ifstream in(dir.path() / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessProgram, ScriptsThatCannotBeUsedAndAnEmptyDataFolderAreRefused) {
    TempDir dir;
    const std::string data = " --headless --data-dir " + (dir.path() / "data").string();
    struct Case {
        std::string args;
        const char* error;
    };
    for (const Case& c :
         {Case{data + " --script " + dir.path().string(), "is a folder"},
          {data + " --script " + (dir.path() / "none.txt").string(), "No such file or directory"},
          {data + " --script /dev/zero", "script line 1: the line is longer than 1 MiB"},
          {" --headless --data-dir '' --script /dev/null", "--data-dir needs a folder"},
          {data + " --display-hz 0", "--display-hz needs a whole number"},
          {data + " --display-hz 1001", "--display-hz needs a whole number"},
          {data + " --display-hz 60Hz", "--display-hz needs a whole number"},
          {data + " --display-hz 144 --autoplay", "--display-hz is not for --autoplay"}}) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(runWith(c.args, dir), 2);
        EXPECT_NE(errorsOf(dir).find(c.error), std::string::npos) << errorsOf(dir);
    }
}

TEST(HeadlessProgram, AScreenshotThatCannotBeWrittenFailsTheRunWithItsReason) {
    TempDir dir;
    const std::string args = "--headless --data-dir " + (dir.path() / "data").string();
    const auto missing = dir.path() / "no-such-folder" / "shot.png";
    struct Case {
        std::string file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"/dev/full", "No space left on device"}, {missing.string(), "No such file or directory"}}) {
        SCOPED_TRACE(c.file);
        const ProgramRun run = runProgram(args, "frames 1\nscreenshot " + c.file + "\nframes 1\n", dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(
            run.err.find("script line 2: screenshot '" + c.file + "' could not be written: " + c.reason),
            std::string::npos)
            << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    const auto good = dir.path() / "shot.png";
    EXPECT_EQ(runProgram(args, "frames 1\nscreenshot " + good.string() + "\n", dir).status, 0);
    EXPECT_GT(std::filesystem::file_size(good), 1000u);
}

TEST(HeadlessProgram, WithoutADataFolderUsesTheUsersDataHome) {
    TempDir dir;
    const auto home = dir.path() / "xdg";
    const std::string command = "XDG_DATA_HOME=" + home.string() + " " + ARROWDASH_BINARY +
                                " --headless --script /dev/null 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "arrowdash" / "settings.sqlite3"));
}

}  // namespace
}  // namespace engine
