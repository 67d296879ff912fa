// The monkey player as a player of the program meets it: the summary, the fault line and a replay script
// that shows the same fault again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "support/program.hpp"

namespace engine::test {
namespace {

// Each test runs the program in a temporary directory and judges it by its exit status and printed
// text. The monkey runs and the replays end with status 0 when the game is sound and 1 when a
// fault is found; refused arguments or script lines give 2. The two helpers below pick the lines
// to judge out of the captured output. Where a run needs what an earlier one left, such as a store
// or a replay script, both use the same temporary directory.
const std::regex kSummary(
    R"(monkey: (\d+) steps, (\d+) distinct buttons, (\d+) levels entered, ([01]) faults)");

/// The groups of each line of `out` that matches `pattern`.
std::vector<std::vector<std::string>> matching(const std::string& out, const std::regex& pattern) {
    std::vector<std::vector<std::string>> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The whole line must match, so a summary with other text around it isn't counted. Group 0
        // is the line itself, which leaves each captured group at its own number. The groups are
        // copied into strings because `m` points into `line`, which the next getline overwrites.
        if (std::regex_match(line, m, pattern)) found.emplace_back(m.begin(), m.end());
    }
    return found;
}

// Gives the first such line, or an empty string when there is none, which the tests use to assert
// that nothing was printed.
std::string lineStarting(const std::string& out, const std::string& prefix) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

TEST(Monkey, ARunEndsWithOneSummaryLineAndItsStatusFollowsTheFaults) {
    TempDir dir;
    const ProgramRun run =
        runArrowdash("--headless --monkey 40 --seed 11 --data-dir " + (dir.path() / "data").string(), dir);
    const auto summaries = matching(run.out, kSummary);
    ASSERT_EQ(summaries.size(), 1u) << run.out;
    // Either result is accepted for this seed; what counts is that the status, the fault line and
    // the replay file all agree with the fourth group.
    const bool fault = summaries[0][4] == "1";
    EXPECT_EQ(run.status, fault ? 1 : 0) << run.out;
    EXPECT_EQ(!lineStarting(run.out, "fault: ").empty(), fault) << run.out;
    // The replay lands beside the data directory, under its name: `data` gives `data-replay.txt`.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "data-replay.txt"), fault);
}

TEST(Monkey, AFaultComesWithAReplayThatShowsItAgain) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    // A store the game would never write: level 1 marked complete with one diamond.
    const ProgramRun prepared = runProgram(
        "--headless --data-dir " + data,
        R"(load prefs {"ValueMaxLevel":{"kind":"int","value":2},"ItemsLevel1":{"kind":"string","value":"True"},)"
        R"("ItemsCountLevel1":{"kind":"int","value":1}})"
        "\n",
        dir);
    ASSERT_EQ(prepared.status, 0) << prepared.err;

    const ProgramRun run = runArrowdash("--headless --monkey 30 --seed 5 --data-dir " + data, dir);
    EXPECT_EQ(run.status, 1) << run.out;
    const std::string fault = lineStarting(run.out, "fault: ");
    EXPECT_EQ(fault.rfind("fault: complete-without-count: ItemsLevel1 is \"True\"", 0), 0u) << run.out;
    EXPECT_EQ(matching(run.out, kSummary).size(), 1u) << run.out;
    const auto replay = dir.path() / "data-replay.txt";
    EXPECT_NE(run.out.find("replay written to " + replay.string()), std::string::npos) << run.out;

    // The replay gets a data directory nothing has written to, so the bad store can only come from
    // the script itself.
    const ProgramRun again =
        runArrowdash("--headless --seed 5 --data-dir " + (dir.path() / "scratch").string() + " --script " +
                         replay.string(),
                     dir);
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    // The whole line is compared, not just the fault's name.
    EXPECT_EQ(lineStarting(again.out, "fault: "), fault) << again.out;
}

// The replay of every fault the monkey found (tests/fixtures/monkey, each cut down to the steps that matter)
// plays through with the checks on and finds the game sound.
TEST(Monkey, TheFaultsItFoundStayMended) {
    const std::regex seedLine(R"(--seed (\d+))");
    int replays = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ARROWDASH_TEST_FIXTURES "/monkey")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        std::smatch seed;
        // The seed is taken from the replay's own text, since the run must be given the same one
        // on its command line.
        ASSERT_TRUE(std::regex_search(text, seed, seedLine)) << "the replay names no seed";
        // A new directory for each replay, so no progress carries over from the one before.
        TempDir dir;
        const ProgramRun run =
            runArrowdash("--headless --seed " + seed[1].str() + " --data-dir " +
                             (dir.path() / "data").string() + " --script " + entry.path().string(),
                         dir);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(lineStarting(run.out, "fault: "), "") << run.out;
        ++replays;
    }
    // Without this, an empty fixture directory would pass with nothing played.
    EXPECT_GT(replays, 0);
}

TEST(Monkey, RefusesAnEmptyRunAndAScript) {
    TempDir dir;
    // No steps to play, a script alongside the monkey, and a monkey without `--headless`.
    for (const char* args : {"--headless --monkey 0", "--headless --monkey 5 --script x", "--monkey 5"}) {
        const ProgramRun run = runArrowdash(args, dir);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("--monkey"), std::string::npos) << run.err;
    }
}

TEST(HeadlessRestart, KeepsTheProgressAndGoesOnAfterTheGameQuits) {
    TempDir dir;
    // Escape leaves the level map for the menu, Escape there asks "Quit?", Quit quits; restart starts the
    // game again.
    const std::string quit =
        "frames 2\nkey escape\nframes 2\nkey escape\npress MenuCanvas/QuitPanel/Card/Quit\n";
    const ProgramRun run = runProgram("--headless --data-dir " + (dir.path() / "data").string(),
                                      R"(load prefs {"Snail":{"kind":"int","value":4}})"
                                      "\n" +
                                          quit + "restart\ndump prefs\n",
                                      dir);
    // The dump comes after the restart, so it shows what the restarted game holds.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefs = lineStarting(run.out, "{");
    EXPECT_NE(prefs.find(R"("Snail":{"kind":"int","value":4})"), std::string::npos) << run.out;

    // The same quit without a restart ends the script there: the dump is never reached, yet the
    // status is still 0.
    const ProgramRun ended = runProgram("--headless --data-dir " + (dir.path() / "data").string(),
                                        quit + "frames 1\ndump prefs\n", dir);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(lineStarting(ended.out, "{"), "") << ended.out;
}

TEST(HeadlessLoadPrefs, RefusesABadLineAndKeepsTheStore) {
    TempDir dir;
    const ProgramRun run = runProgram("--headless --data-dir " + (dir.path() / "data").string(),
                                      R"(load prefs {"Snail":{"kind":"int","value":4}})"
                                      "\n"
                                      R"(load prefs {"Snail":{"kind":"int","value":"many"}})"
                                      "\n",
                                      dir);
    // The second line gives an int entry a text value. The error names that line and entry, and
    // the 4 from the first line is still there for the next run on this directory.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("script line 2: load prefs: entry 'Snail'"), std::string::npos) << run.err;
    const ProgramRun after =
        runProgram("--headless --data-dir " + (dir.path() / "data").string(), "dump prefs\n", dir);
    EXPECT_NE(after.out.find(R"("Snail":{"kind":"int","value":4})"), std::string::npos) << after.out;
}

}  // namespace
}  // namespace engine::test
