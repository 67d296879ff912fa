// The real program killed at every commit of its settings store while levels 1 and 2 are played: each kill
// must leave a sound file whose progress never goes backwards, no level complete without its count, and a
// next start that works and shows that progress.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/program.hpp"
#include "support/progress_file.hpp"

namespace engine::test {
namespace {

const std::string kPlayLevelsOneAndTwo =
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "wait 0.3\n"
    "press LevelCanvas/HelpPanel/Card/Close\n"
    "autoplay on\n"
    "wait 60\n";

constexpr int kKilled = 128 + 9;  // SIGKILL
constexpr int kMostCommits = 40;  // far more than levels 1 and 2 make: a bound, not a figure

/// What `later` lost of `earlier`: highest level, diamonds, a level's mark or count.
std::vector<std::string> lostProgress(const ProgressFile& earlier, const ProgressFile& later) {
    std::vector<std::string> lost;
    for (const auto& [key, value] : earlier.entries) {
        const bool counter =
            key == "ValueMaxLevel" || key == "DiamondTotal" || key.starts_with("ItemsCountLevel");
        if (counter && later.number(key) < earlier.number(key))
            lost.push_back(key + " went from " + value + " to " + std::to_string(later.number(key)));
        if (key.starts_with("ItemsLevel") && value == "True" && later.entries.count(key) == 0)
            lost.push_back(key + " lost its mark");
        if (key.starts_with("ItemsLevel") && value == "True" && later.has(key) &&
            later.entries.at(key) != "True")
            lost.push_back(key + " went from True to " + later.entries.at(key));
    }
    return lost;
}

/// The progress a start shows: the settings the `dump prefs` line prints, as a file would hold them.
ProgressFile shownProgress(const std::string& out) {
    ProgressFile shown;
    shown.integrity = "ok";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object()) continue;
        for (const auto& [key, entry] : json.items()) {
            const auto& value = entry["value"];
            shown.entries[key] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    return shown;
}

struct Sweep {
    const char* variable;  // which stage of a commit the kill hits
    int kills = 0;
    int states = 0;
    bool ranOut = false;  // a run outlived its kill switch: every commit was swept
};

TEST(KillSweep, EveryKillAtACommitLeavesSoundProgressAndTheNextStartWorks) {
    Sweep sweeps[] = {{"ARROWDASH_KILL_IN_COMMIT"}, {"ARROWDASH_KILL_AT_COMMIT"}};
    for (Sweep& sweep : sweeps) {
        ProgressFile previous;
        previous.integrity = "ok";
        for (int n = 1; n <= kMostCommits; ++n) {
            SCOPED_TRACE(std::string(sweep.variable) + "=" + std::to_string(n));
            TempDir dir;
            const std::string data = "--headless --data-dir " + dir.path().string();
            const ProgramRun killed = runProgram(data, kPlayLevelsOneAndTwo, dir,
                                                 std::string(sweep.variable) + "=" + std::to_string(n));
            if (killed.status != kKilled) {
                // Past the last commit: the run ends as it would without the switch.
                EXPECT_EQ(killed.status, 0) << killed.err;
                // A finish opens the next level itself, so level 2's start piece has nothing to commit.
                EXPECT_GE(n, 8) << "levels 1 and 2 commit at entry, at level 1's start piece and twice at "
                                   "each finish";
                sweep.ranOut = true;
                break;
            }
            ++sweep.kills;
            const ProgressFile left = readProgressFile(dir.path() / "settings.sqlite3");
            EXPECT_EQ(progressFaults(left), std::vector<std::string>{});
            EXPECT_EQ(lostProgress(previous, left), std::vector<std::string>{}) << "against the kill before";

            const ProgramRun next = runProgram(data, "frames 2\ndump prefs\n", dir);
            EXPECT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(next.err.find("settings:"), std::string::npos) << next.err;
            EXPECT_EQ(lostProgress(left, shownProgress(next.out)), std::vector<std::string>{})
                << "the next start shows what the kill left";
            EXPECT_EQ(progressFaults(readProgressFile(dir.path() / "settings.sqlite3")),
                      std::vector<std::string>{})
                << "after the next start";
            sweep.states += 2;
            previous = left;
        }
    }
    for (const Sweep& sweep : sweeps)
        EXPECT_TRUE(sweep.ranOut) << sweep.variable << ": more commits than the bound";
    // A kill inside commit n leaves what a kill after commit n - 1 left: the sweeps see the same commits.
    EXPECT_EQ(sweeps[0].kills, sweeps[1].kills);
    std::cout << "kill sweep: " << sweeps[0].kills + sweeps[1].kills << " kills (" << sweeps[0].kills
              << " inside a commit, " << sweeps[1].kills << " after one), "
              << sweeps[0].states + sweeps[1].states << " states checked\n";
}

}  // namespace
}  // namespace engine::test
