/*
 * Tests scripted play at two levels. The ScriptTest cases feed command lines to a ScriptRunner
 * inside the test process and then look at a probe component, the scene, the clock or the runner's
 * output. The HeadlessProgram cases start the built program through a shell and judge it by its
 * exit status, its output and the files it leaves. In-process scripts go through run(), which
 * gives back nothing on success or a failure with a line number and a message; the program reports
 * a bad line on standard error and exits with 2.
 */
#include <sqlite3.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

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

// Counts taps, Back presses and held frames seen by its every-frame call, and where the pointer went.
class InputProbe : public Component {
  public:
    // Each counter rises by at most one per frame, because update() asks about the state of the
    // current frame and not about a queue of events.
    int taps = 0, backs = 0, frames = 0, held = 0, releases = 0;
    // Gets one entry per held frame, so its size equals held.
    std::vector<Vec2> path;
    void update() override {
        ++frames;
        if (engine().input().pointerDown()) ++taps;
        if (engine().input().keyDown("Escape")) ++backs;
        if (engine().input().pointerUp()) ++releases;
        if (engine().input().pointerHeld()) {
            ++held;
            path.push_back(engine().input().pointerPosition());
        }
    }
};

class ScriptTest : public HeadlessTest {
  protected:
    // Gives nothing when the script ran through or quit, and the failure otherwise. Each call
    // reads a new stream, so line numbers start at 1 again, while the engine and the runner keep
    // their state: frames, time and output add up over several calls in one test.
    std::optional<ScriptRunner::Failure> run(const std::string& script) {
        std::istringstream in(script);
        return runner.run(in);
    }
    // Must stay declared before runner, which is handed this stream when it is constructed;
    // members are built in the order of their declaration.
    std::ostringstream out;
    ScriptRunner runner{engine, out};
};

TEST_F(ScriptTest, InputCommandsRunFramesWithThatInput) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    // Also covers a comment that follows a command on its line, and a tap both with and without a
    // position.
    ASSERT_FALSE(run("wait 0.1   # six frames\nframes 4\ntap\ntap 100 200\nkey back\nframes 1\n"));
    // In script order: wait 0.1 is 6 frames at 60 a second, frames 4 is 4, and the two taps, the
    // key and the last frames 1 take one each, 14 in all.
    EXPECT_EQ(probe.frames, 6 + 4 + 1 + 1 + 1 + 1);
    EXPECT_EQ(probe.taps, 2);
    // The script says "back", and the game sees it as the key "Escape" that the probe asks for.
    EXPECT_EQ(probe.backs, 1);
    // The pointer stays where the last tap put it, through the key press and the frame after it.
    EXPECT_EQ(engine.input().pointerPosition(), (Vec2{100, 200}));
}

// A drag holds the pointer down from its start, moves it in even steps to its end, and lets go.
TEST_F(ScriptTest, DragHoldsThePointerAlongTheWayAndLetsGo) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    ASSERT_FALSE(run("drag 100 200 500 200 4\nframes 1\n"));
    EXPECT_EQ(probe.taps, 1);
    // Four steps make five held positions, the start and then one per step: (500 - 100) / 4 = 100
    // apart, so x runs 100, 200, 300, 400, 500.
    EXPECT_EQ(probe.held, 5);
    EXPECT_EQ(probe.releases, 1);
    // Has to be an ASSERT: front(), back() and [2] below are undefined on a vector that is too
    // short.
    ASSERT_EQ(probe.path.size(), 5u);
    EXPECT_EQ(probe.path.front(), (Vec2{100, 200}));
    EXPECT_EQ(probe.path[2], (Vec2{300, 200}));
    EXPECT_EQ(probe.path.back(), (Vec2{500, 200}));
    // In turn: an end point without its y, a word in place of that y, zero steps, and 601 steps.
    for (const char* bad : {"drag 1 2 3\n", "drag 1 2 3 x\n", "drag 1 2 3 4 0\n", "drag 1 2 3 4 601\n"})
        EXPECT_TRUE(run(bad)) << bad;
}

TEST_F(ScriptTest, FramesAreOneDisplayRefreshAndWaitsCoverTheSameTimeAtEveryRate) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    // Display time summed over all three passes, since the engine and the probe carry on from one
    // rate to the next and are never reset.
    double shown = 0;
    for (const int hz : {60, 144, 90}) {
        SCOPED_TRACE(hz);
        runner.setDisplayRate(hz);
        ASSERT_FALSE(run("wait 1\nframes 3\n"));
        // wait 1 is one second at each rate, but frames 3 lasts three refreshes: 0.05 s at 60 Hz,
        // about 0.021 s at 144 and about 0.033 s at 90. After the passes shown is thus about 1.05,
        // 2.07 and 3.10.
        shown += 1 + 3.0 / hz;
        // The game runs its own frames, 60 a second at every display rate, and keeps pace with the
        // display's time to within one of them.
        EXPECT_NEAR(engine.time().time(), shown, 1.0 / 60 + 1e-4);
        // Ties the number of updates to the game's clock and not to the display rate; the rounding
        // takes up the small error of summed frame times.
        EXPECT_EQ(probe.frames, std::lround(engine.time().time() * 60));
    }
    // One day of game time is the most a line may ask for, at any rate.
    runner.setDisplayRate(144);
    // 24 * 3600 * 144 = 12441600 refreshes make up one day at 144 Hz, so this asks for one too
    // many. The limit follows the display rate; at 60 Hz it is 5184000.
    EXPECT_TRUE(run("frames " + std::to_string(24L * 3600 * 144 + 1) + "\n"));
    runner.setDisplayRate(5000);
    // The runner lowers a rate that is too high to its maximum without complaint, whereas the
    // program's --display-hz option refuses one.
    EXPECT_EQ(runner.displayRate(), ScriptRunner::kMaxDisplayHz);
}

TEST_F(ScriptTest, PressSelectsTheButtonAndRunsItsListeners) {
    SceneObject& map = engine.scene().create("Map");
    // An object whose name is a number is still found by name in the path, not taken as an index.
    SceneObject& level = engine.scene().create("7", &map);
    SceneObject& pressable = engine.scene().create("ButtonLevel", &level);
    int presses = 0;
    pressable.addComponent<Button>().addListener([&] { ++presses; });

    ASSERT_FALSE(run("press Map/7/ButtonLevel\n"));
    EXPECT_EQ(presses, 1);
    // A press does what a player's click does to the event system as well: the button ends up
    // selected, besides its listeners having run.
    EXPECT_EQ(eventSystem(engine).selected(), &pressable);

    pressable.getComponent<Button>()->interactable = false;
    auto failure = run("frames 1\npress Map/7/ButtonLevel\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    // Still the count from the first press: a button that is not interactable fails the script and
    // calls no listener.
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

    // Splitting by getline relies on each dump being a single line, in the order of the commands.
    std::istringstream lines(out.str());
    std::string prefs, scene, child;
    std::getline(lines, prefs);
    std::getline(lines, scene);
    std::getline(lines, child);
    // Both sides are parsed before they are compared, so the order of the keys and the spacing do
    // not matter.
    EXPECT_EQ(nlohmann::json::parse(prefs),
              nlohmann::json::parse(R"({"ItemsLevel3": {"kind": "string", "value": "True"},
                                        "ValueMaxLevel": {"kind": "int", "value": 3},
                                        "Volum": {"kind": "float", "value": 1.0}})"));
    const auto roots = nlohmann::json::parse(scene);
    // Guards roots[0] below: indexing a const JSON array past its end is undefined.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]["tag"], "Level");
    EXPECT_EQ(roots[0]["children"][0]["path"], "Root/Child");
    // With a path, the dump is that one object itself, not an array of roots as above.
    const auto node = nlohmann::json::parse(child);
    EXPECT_EQ(node["position"], nlohmann::json::parse("[1.0, 2.0, 0.0]"));
    EXPECT_EQ(node["active"], true);
    EXPECT_EQ(node["euler_z"], 0.0);
}

TEST_F(ScriptTest, BadLinesStopTheRunWithTheirNumber) {
    // A script that must fail, the line the failure must name, and a fragment its message must
    // contain.
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // The limit is one day at 60 frames a second, 86400 * 60 = 5184000. So wait 86400.02 is too
    // long, being 5184001.2 frames, and frames 5184001 is one over. The 23-digit count does not
    // fit 64 bits and is therefore refused as a number, not as a length. The first entry spells
    // out Case so that the type of the braced list can be deduced.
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
          {"frames 99999999999999999999999\n", 1, "frames needs a whole number"},
          {"key space\nkey spcae\n", 2, "unknown key 'spcae'"}}) {
        auto failure = run(c.script);
        ASSERT_TRUE(failure) << c.script;
        EXPECT_EQ(failure->line, c.line) << c.script;
        EXPECT_NE(failure->message.find(c.message), std::string::npos) << failure->message;
    }
}

TEST_F(ScriptTest, ALineOver1MiBOrAScriptThatCannotBeReadStopsTheRun) {
    auto& probe = engine.scene().create("Probe").addComponent<InputProbe>();
    // The '#' and kMaxLineBytes - 1 letters make exactly the longest line allowed. It is a
    // comment, so it adds no frame to the counts below.
    const std::string longest = "#" + std::string(ScriptRunner::kMaxLineBytes - 1, 'x');
    ASSERT_FALSE(run("frames 1\n" + longest + "\nframes 1"));
    EXPECT_EQ(probe.frames, 2) << "a line of exactly 1 MiB, and a last line without its newline, still run";

    // The extra y takes the line one byte over the limit.
    auto failure = run("frames 1\n" + longest + "y\nframes 1\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 2);
    EXPECT_EQ(failure->message, "the line is longer than 1 MiB");
    // 2 from the first script and 1 from this one: the frames 1 behind the long line never ran.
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
    // Quitting is not a failure, and the lines behind it are not run.
    ASSERT_FALSE(run("frames 2\nquit\nframes 100\n"));
    EXPECT_EQ(probe.frames, 2);
}

TEST(HeadlessProgram, SavesProgressInTheDataFolderAndReportsBadLines) {
    TempDir dir;
    // Both runs below share this data folder, so the second starts on the store that the first one
    // made.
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
    // The arguments reach the shell as they are, so a caller must quote whatever the shell would
    // split. Each run empties stderr.txt first, so it holds the messages of the latest run alone.
    const std::string command =
        std::string(ARROWDASH_BINARY) + " " + args + " >/dev/null 2>" + (dir.path() / "stderr.txt").string();
    // std::system gives a wait status, from which the exit code has to be taken.
    return WEXITSTATUS(std::system(command.c_str()));
}

// Reads the whole of stderr.txt; the {} is the end iterator. A missing file reads as empty text.
std::string errorsOf(const TempDir& dir) {
    std::ifstream in(dir.path() / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeadlessProgram, ScriptsThatCannotBeUsedAndAnEmptyDataFolderAreRefused) {
    TempDir dir;
    const auto folder = dir.path() / "data";
    const std::string data = " --headless --data-dir " + folder.string();
    struct Case {
        std::string args;
        const char* error;
        bool startsTheGame;  // the script can be opened: the game starts and makes its data folder
    };
    // /dev/zero is the one script here that opens: it yields bytes without end and no newline, so
    // the game starts and then stops at the line limit. The other entries are refused before the
    // data folder is made.
    for (const Case& c :
         {Case{data + " --script " + dir.path().string(), "is a folder", false},
          {data + " --script " + (dir.path() / "none.txt").string(), "No such file or directory", false},
          {data + " --script /nonexistent", "No such file or directory", false},
          {data + " --script /dev/zero", "script line 1: the line is longer than 1 MiB", true},
          {" --headless --data-dir '' --script /dev/null", "--data-dir needs a folder", false},
          {data + " --display-hz 0", "--display-hz needs a whole number", false},
          {data + " --display-hz 1001", "--display-hz needs a whole number", false},
          {data + " --display-hz 60Hz", "--display-hz needs a whole number", false},
          {data + " --display-hz 144 --autoplay", "--display-hz is not for --autoplay", false}}) {
        SCOPED_TRACE(c.args);
        // Cleared before each run, so that finding the folder afterwards tells about this run and
        // not an earlier one.
        std::filesystem::remove_all(folder);
        EXPECT_EQ(runWith(c.args, dir), 2);
        EXPECT_NE(errorsOf(dir).find(c.error), std::string::npos) << errorsOf(dir);
        EXPECT_EQ(std::filesystem::exists(folder), c.startsTheGame) << "the data folder";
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
    // The two files fail at different moments: /dev/full can be opened but refuses every write,
    // while the path in the missing folder cannot be opened at all.
    for (const Case& c :
         {Case{"/dev/full", "No space left on device"}, {missing.string(), "No such file or directory"}}) {
        SCOPED_TRACE(c.file);
        const ProgramRun run = runProgram(args, "frames 1\nscreenshot " + c.file + "\nframes 1\n", dir);
        // A command that was understood but could not be carried out ends with 1; a line or an
        // option that makes no sense ends with 2.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(
            run.err.find("script line 2: screenshot '" + c.file + "' could not be written: " + c.reason),
            std::string::npos)
            << run.err;
    }
    // A failed screenshot must not create the folder it lacked.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    const auto good = dir.path() / "shot.png";
    EXPECT_EQ(runProgram(args, "frames 1\nscreenshot " + good.string() + "\n", dir).status, 0);
    // Rules out an empty file; what the picture shows is not looked at.
    EXPECT_GT(std::filesystem::file_size(good), 1000u);
}

TEST(HeadlessProgram, WithoutADataFolderUsesTheUsersDataHome) {
    TempDir dir;
    const auto home = dir.path() / "xdg";
    // The assignment in front sets the variable for this one command only and leaves the test's
    // own environment alone.
    const std::string command = "XDG_DATA_HOME=" + home.string() + " " + ARROWDASH_BINARY +
                                " --headless --script /dev/null 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    // The script is empty, so the store file must come from starting the game and not from any
    // progress made in it.
    EXPECT_TRUE(std::filesystem::exists(home / "arrowdash" / "settings.sqlite3"));
}

// The base-directory rules: a relative XDG_DATA_HOME is ignored, folders are made for their owner alone, and
// with no home at all the folder the progress goes to is named in a line.
TEST(HeadlessProgram, TheDataFolderFollowsTheBaseDirectoryRules) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string env;             // passed to env -i, beside PATH
        std::filesystem::path data;  // where the progress must land
        const char* line;            // a fragment of standard error, or ""
    };
    const Case cases[] = {
        {"relative XDG_DATA_HOME", "XDG_DATA_HOME=relative HOME=" + (dir.path() / "home").string(),
         dir.path() / "home" / ".local" / "share" / "arrowdash", "XDG_DATA_HOME is not an absolute folder"},
        {"no home at all", "", dir.path() / "arrowdash-data",
         "neither XDG_DATA_HOME nor HOME names a folder"},
        {"absolute XDG_DATA_HOME", "XDG_DATA_HOME=" + (dir.path() / "xdg").string(),
         dir.path() / "xdg" / "arrowdash", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // env -i drops the tester's own HOME and XDG_DATA_HOME, which would otherwise decide the
        // result. The cd makes relative folders land in the temporary one, where they can be
        // found; it also means ARROWDASH_BINARY must be an absolute path.
        const std::string command = "cd " + dir.path().string() + " && env -i PATH=/usr/bin:/bin " + c.env +
                                    " " + ARROWDASH_BINARY + " --headless --script /dev/null >/dev/null 2>" +
                                    (dir.path() / "stderr.txt").string();
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << errorsOf(dir);
        EXPECT_TRUE(std::filesystem::exists(c.data / "settings.sqlite3"));
        EXPECT_NE(errorsOf(dir).find(c.line), std::string::npos) << errorsOf(dir);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "relative")) << "a relative folder was used";
        // Climbs from the data folder to the temporary one and checks each folder on the way. For
        // the first case these are arrowdash, share, .local and home. The loop ends because each
        // data path lies below dir.
        for (auto folder = c.data; folder != dir.path(); folder = folder.parent_path())
            EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all)
                << folder;
    }
}

// Text the game did not write (a string that is not UTF-8 in the store, a content folder named in Latin-1)
// comes out of the dumps and the monkey's checks escaped, never as an abort.
TEST(HeadlessProgram, BytesThatAreNotUtf8NeverStopTheDumpsOrTheMonkey) {
    TempDir dir;
    const auto data = dir.path() / "data";
    // A first run creates the store, so that the INSERT below finds its table.
    ASSERT_EQ(runProgram("--headless --data-dir " + data.string(), "frames 2\n", dir).status, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data / "settings.sqlite3").c_str(), &db), SQLITE_OK);
        // The byte ff cannot occur in UTF-8, and 41 is the letter A. The cast stores both as text
        // without checking them.
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES('Name', 'string', CAST(X'ff41' AS TEXT))",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // e9 is an accented e in Latin-1, but on its own it is not valid UTF-8. The escape ends at the
    // t, which is no hex digit.
    const auto assets = dir.path() / "as\xe9ts";
    // A link gives the real content an odd path without copying it.
    std::filesystem::create_directory_symlink(ARROWDASH_ASSETS_DIR, assets);
    const std::string args = "--headless --data-dir " + data.string() + " --assets '" + assets.string() + "'";
    const ProgramRun dumps = runProgram(args, "frames 2\ndump prefs\ndump log\n", dir);
    ASSERT_EQ(dumps.status, 0) << dumps.err;
    std::istringstream lines(dumps.out);
    std::string prefs;
    std::getline(lines, prefs);
    // The false turns exceptions off: text that does not parse gives a value that is no object,
    // which the next line reports together with the text.
    const auto parsed = nlohmann::json::parse(prefs, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << prefs;
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(parsed["Name"]["value"],
              "\xef\xbf\xbd"
              "A")
        << "the odd byte becomes U+FFFD";
    // At least one log line must name the folder, or the run never put the odd byte through the
    // dump.
    bool namedTheFolder = false;
    for (std::string line; std::getline(lines, line);) {
        const auto text = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(text.is_string()) << line;
        namedTheFolder |= text.get<std::string>().find("as\xef\xbf\xbdts") != std::string::npos;
    }
    EXPECT_TRUE(namedTheFolder) << dumps.out;

    // Uses the same arguments, so the monkey meets both the odd store entry and the odd folder.
    const ProgramRun monkey = test::runArrowdash(args + " --monkey 300 --seed 11", dir);
    EXPECT_EQ(monkey.status, 0) << monkey.out << monkey.err;
}

// A file-size limit is a full disk: the game plays on without saving instead of being ended by SIGXFSZ.
TEST(HeadlessProgram, AFileSizeLimitIsAFullDiskNotTheEnd) {
    TempDir dir;
    // Opens level 1, closes its help panel and lets autoplay run for 35 seconds of game time, so
    // that progress has to be saved while the limit holds.
    const std::string script =
        "frames 2\npress MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\nwait 0.3\n"
        "press LevelCanvas/HelpPanel/Card/Close\nautoplay on\nwait 35\ndump prefs\n";
    // The unnamed stream closes at the end of this statement, so the script is complete before the
    // program reads it.
    std::ofstream(dir.path() / "script.txt") << script;
    // dash counts ulimit -f in blocks of 512 bytes: 40 is the 20 000 bytes that ended the game before.
    const std::string command =
        "ulimit -f 40; exec " + std::string(ARROWDASH_BINARY) + " --headless --data-dir " +
        (dir.path() / "data").string() + " --script " + (dir.path() / "script.txt").string() + " >" +
        (dir.path() / "out.txt").string() + " 2>" + (dir.path() / "stderr.txt").string();
    const int status = std::system(("/bin/sh -c '" + command + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << errorsOf(dir);
    EXPECT_NE(errorsOf(dir).find("settings:"), std::string::npos) << "the failing save is not reported";
    std::ifstream out(dir.path() / "out.txt");
    // dump prefs is the script's only output, so the whole file is parsed as one document.
    const auto prefs =
        nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(out), {}), nullptr, false);
    ASSERT_TRUE(prefs.is_object());
    // The dump must still hold the finished level in a run that reported a failing save.
    EXPECT_EQ(prefs["ItemsLevel1"]["value"], "True") << "level 1 was played to its finish";
}

}  // namespace
}  // namespace engine
