// Replays as the player's data folder keeps them and as `arrowdash --headless --replay` checks them: runs
// recorded by the real program, played again by it; the exit status says match, differs or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/replay_shelf.hpp"
#include "support/program.hpp"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Level 1 with the autoplay player into level 2, where the run falls at its first tile; then a snail that
// falls too.
const std::string kTwoRuns =
    "load prefs {\"HelpPanel\":{\"kind\":\"int\",\"value\":1},\"Snail\":{\"kind\":\"int\",\"value\":2}}\n"
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "autoplay on\n"
    "wait 32\n"
    "autoplay off\n"
    "wait 8\n"
    "press LevelCanvas/GameOverPanel/Card/Snail\n"
    "wait 8\n";

// Binary mode hands the bytes over unchanged. A file that can't be opened gives an empty string,
// which the JSON parse in the tests then rejects by throwing.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Expects one complete JSON value per line of the program's standard output. Any other line, even
// a blank one, makes parse throw and fails the test; empty output gives an empty vector, so
// callers check the size or use at(0) before reading.
std::vector<nlohmann::json> lines(const std::string& out) {
    std::vector<nlohmann::json> parsed;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) parsed.push_back(nlohmann::json::parse(line));
    return parsed;
}

class ReplayCommand : public ::testing::Test {
  protected:
    // Records afresh for each test, so no test sees another's files. A failed ASSERT here keeps
    // the test body from running, which is why the bodies can use runs.front() unchecked.
    void SetUp() override {
        const ProgramRun played = runProgram("--headless --data-dir " + data.path().string(), kTwoRuns, data);
        ASSERT_EQ(played.status, 0) << played.err;
        runs = ReplayShelf(data.path()).lastRuns();
        ASSERT_EQ(runs.size(), 2u);
    }
    ProgramRun check(const fs::path& target) {
        return runArrowdash("--headless --replay " + target.string(), scratch);
    }

    // Holds the recorded runs, which the tests only read; altered copies go to scratch, so the
    // replays folder keeps just what the program wrote.
    TempDir data;
    TempDir scratch;
    std::vector<fs::path> runs;
};

TEST_F(ReplayCommand, TheRunsKeptPlayAgainToTheirOutcomes) {
    EXPECT_TRUE(fs::exists(data.path() / "replays" / "best-1.json"));
    const ProgramRun one = check(runs.front());
    EXPECT_EQ(one.status, 0) << one.out << one.err;
    const auto single = lines(one.out);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0]["result"], "match");
    EXPECT_EQ(single[0]["outcome"]["levels"], nlohmann::json::parse("[[1,15,15]]"));
    EXPECT_EQ(single[0]["outcome"]["end"], "fall");
    EXPECT_EQ(single[0]["outcome"]["endLevel"], 2);

    const ProgramRun all = check(data.path() / "replays");
    EXPECT_EQ(all.status, 0) << all.out;
    const auto each = lines(all.out);
    ASSERT_EQ(each.size(), 3u);  // best-1 and the two runs
    for (const auto& verdict : each) EXPECT_EQ(verdict["result"], "match") << verdict.dump();
}

TEST_F(ReplayCommand, AFolderSaysWhichDiffersAndWhichCannotBeRead) {
    const fs::path folder = scratch.path() / "mixed";
    fs::create_directories(folder);
    // The letter prefixes fix the order: verdicts are looked up by position below, so they must
    // come in file name order.
    fs::copy_file(runs.front(), folder / "a-good.json");
    // A turn left out: the run goes another way.
    nlohmann::json altered = nlohmann::json::parse(readText(runs.front()));
    // erase(2) removes the third tap, so at least three must exist.
    ASSERT_GE(altered["taps"].size(), 3u);
    altered["taps"].erase(2);
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the program reads it.
    std::ofstream(folder / "b-altered.json") << altered.dump();

    ProgramRun run = check(folder);
    EXPECT_EQ(run.status, 1) << run.out;
    auto verdicts = lines(run.out);
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[0]["result"], "match");
    EXPECT_EQ(verdicts[1]["result"], "differs");
    EXPECT_FALSE(verdicts[1]["difference"].get<std::string>().empty());

    // A cut file and an oversized one are refused, named, and the folder's status says so.
    const std::string text = readText(runs.front());
    std::ofstream(folder / "c-cut.json") << text.substr(0, text.size() / 2);
    // Trailing spaces leave the JSON valid, so size alone can be the reason for refusal: 70 * 1024
    // adds 71680 bytes to the text.
    std::ofstream(folder / "d-large.json") << text << std::string(70 * 1024, ' ');
    run = check(folder);
    // The differing file is still in the folder, yet the status is 2 and no longer 1: a refusal
    // outranks a difference.
    EXPECT_EQ(run.status, 2) << run.out;
    verdicts = lines(run.out);
    ASSERT_EQ(verdicts.size(), 4u);
    EXPECT_EQ(verdicts[2]["result"], "refused");
    EXPECT_NE(verdicts[2]["file"].get<std::string>().find("c-cut.json"), std::string::npos);
    EXPECT_NE(verdicts[3]["reason"].get<std::string>().find("larger than"), std::string::npos);

    const ProgramRun missing = check(folder / "none.json");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(lines(missing.out).at(0)["result"], "refused");
}

TEST_F(ReplayCommand, AReplayOfOtherContentOrAnotherVersionIsRefusedByName) {
    nlohmann::json replay = nlohmann::json::parse(readText(runs.front()));
    struct Case {
        const char* name;
        const char* field;
        // A JSON value, since one case puts in a string and the other a number.
        nlohmann::json value;
        const char* refused;
    };
    const Case cases[] = {{"other content", "content", "00000000deadbeef", "content"},
                          {"another version", "arrowdash-replay", 7, "version"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied anew for each case, so just one field differs from the good replay and the
        // refusal can be pinned to it.
        nlohmann::json changed = replay;
        changed[c.field] = c.value;
        const fs::path file = scratch.path() / "changed.json";
        std::ofstream(file) << changed.dump();
        const ProgramRun run = check(file);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lines(run.out).at(0)["refused"], c.refused) << run.out;
    }
}

}  // namespace
}  // namespace engine::test
