// The real program killed at every commit of its settings store while levels 1 and 2 are played: each kill
// must leave a sound file whose progress never goes backwards, no level complete without its count, and a
// next start that works and shows that progress.

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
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

/// A copy of the game that reads its script from a FIFO, so the test decides when each part of it runs.
class SteppedRun {
  public:
    SteppedRun(const std::string& args, const TempDir& dir, const std::string& env) : dir_(dir) {
        const auto fifo = dir.path() / "steps.fifo";
        ::mkfifo(fifo.c_str(), 0600);
        const std::string command = "exec env " + env + " " + ARROWDASH_BINARY + " " + args + " --script " +
                                    fifo.string() + " 2>" + (dir.path() / "stepped-stderr.txt").string();
        out_ = popen(command.c_str(), "r");
        // Opening blocks until the program opens its end, which it does before the game starts.
        script_ = std::fopen(fifo.c_str(), "w");
    }
    /// Sends `lines`; false once the program is gone (killed).
    bool send(const std::string& lines) {
        if (!script_) return false;
        const bool sent = std::fwrite(lines.data(), 1, lines.size(), script_) == lines.size();
        return std::fflush(script_) == 0 && sent;
    }
    /// The next line the program prints, or nothing when it has ended.
    std::optional<std::string> line() {
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;) {
            if (c == '\n') return text;
            text.push_back(static_cast<char>(c));
        }
        return text.empty() ? std::nullopt : std::optional<std::string>(text);
    }
    /// Ends the script and waits for the program: its status and the rest of what it printed.
    ProgramRun finish() {
        if (script_) std::fclose(script_);
        script_ = nullptr;
        ProgramRun result{};
        while (auto text = line()) result.out += *text + "\n";
        const int status = pclose(out_);
        result.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        std::ifstream err(dir_.path() / "stepped-stderr.txt");
        result.err.assign(std::istreambuf_iterator<char>(err), {});
        return result;
    }

  private:
    const TempDir& dir_;
    FILE* out_ = nullptr;
    FILE* script_ = nullptr;
};

constexpr const char* kNotSaved = "changes will not be saved this session";

// Two copies of the game on one data folder: the first is open since the start, the second plays levels 1 and
// 2, then the first plays level 1 and is killed at each of its commits in turn. Whatever either copy
// reported as its progress and did not say it would not save is on disk afterwards; the file stays sound and
// the next start shows it.
TEST(KillSweep, TwoCopiesOnOneFolderLoseNothingEitherReported) {
    std::signal(SIGPIPE, SIG_IGN);  // a write to the script of a killed copy fails instead of ending the test
    int kills = 0;
    bool ranOut = false;
    for (int n = 1; n <= kMostCommits && !ranOut; ++n) {
        SCOPED_TRACE("ARROWDASH_KILL_AT_COMMIT=" + std::to_string(n));
        TempDir dir;
        const std::string data = "--headless --data-dir " + (dir.path() / "data").string();
        SteppedRun first(data, dir, "ARROWDASH_KILL_AT_COMMIT=" + std::to_string(n));
        first.send("frames 2\ndump prefs\n");
        const bool firstIsOpen = first.line().has_value();

        const ProgramRun second = runProgram(data, kPlayLevelsOneAndTwo + "dump prefs\n", dir);
        EXPECT_EQ(second.status, 0) << second.err;
        const bool secondSaves = second.err.find(kNotSaved) == std::string::npos;
        if (firstIsOpen) {
            EXPECT_FALSE(secondSaves) << "the second copy did not say it would not save: " << second.err;
            EXPECT_NE(second.err.find("another copy of the game is using"), std::string::npos) << second.err;
        }

        first.send(
            "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\nwait 0.3\n"
            "press LevelCanvas/HelpPanel/Card/Close\nautoplay on\nwait 35\ndump prefs\n");
        const ProgramRun firstRun = first.finish();
        if (firstRun.status == kKilled) {
            ++kills;
        } else {
            EXPECT_EQ(firstRun.status, 0) << firstRun.err;
            ranOut = true;
        }

        const auto file = dir.path() / "data" / "settings.sqlite3";
        const ProgressFile left = readProgressFile(file);
        EXPECT_EQ(progressFaults(left), std::vector<std::string>{});
        if (secondSaves) {
            EXPECT_EQ(lostProgress(shownProgress(second.out), left), std::vector<std::string>{})
                << "the second copy's progress is gone";
        }
        if (!ranOut) continue;
        if (firstRun.err.find(kNotSaved) == std::string::npos) {
            EXPECT_EQ(lostProgress(shownProgress(firstRun.out), left), std::vector<std::string>{})
                << "the first copy's progress is gone";
        }
        const ProgramRun next = runProgram(data, "frames 2\ndump prefs\n", dir);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(lostProgress(left, shownProgress(next.out)), std::vector<std::string>{});
    }
    EXPECT_TRUE(ranOut) << "more commits than the bound";
    EXPECT_GE(kills, 4) << "the first copy commits at its start, at level entry and twice at the finish";
    std::cout << "kill sweep, two copies: " << kills << " kills\n";
}

}  // namespace
}  // namespace engine::test
