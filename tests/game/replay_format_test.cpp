// The replay file: what the writer makes reads back the same; a cut, oversized, wrongly typed or altered
// file, one of another format version or of other content is refused with a reason that says so.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources.hpp"
#include "game/rules/replay.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using nlohmann::json;

// Replays are written as JSON, damaged and read back, and the hash that ties a replay to its game
// content is checked on small folders. This sample has taps, presses, outcome and ghost filled in.
// The round trip compares it whole, while the refusal tests rely on it being valid, so that the
// one change made to it is what gets it refused. The hash test needs no replay: it edits resource
// files in a temporary folder and compares the hashes.
Replay sample() {
    Replay r;
    r.content = "0123456789abcdef";
    r.level = 12;
    r.character = 3;
    r.seed = 18446744073709551557ull;  // the largest 64-bit prime: the seed keeps all 64 bits
    r.assist = true;
    r.start = RunStart{12, 2, 3, {3, 5}, 4, 1200, true, {0, 1, 19}, true};
    // Pairs of step and frame in strictly rising order: two taps may share step 121 as long as
    // their frames differ.
    r.taps = {{120, 0}, {121, 0}, {121, 1}, {400, 0}};
    r.presses = {{{300, 2}, "LevelCanvas/GameOverPanel/Card/PlayAgain", false}};
    r.outcome.end = "fall";
    r.outcome.endLevel = 13;
    r.outcome.endStep = 900;
    r.outcome.score = 170;
    r.outcome.diamonds = 2;
    // Level 12 with 9 of its 11 diamonds; the refused row further down claims 12 of 11.
    r.outcome.levels = {{12, 9, 11}};
    // These coordinates are exact in binary, so the equality check does not hang on how floats are
    // rounded in text.
    r.ghost.points = {{1.25f, -3.5f}, {1.25f, -2.75f}};
    return r;
}

TEST(ReplayFormat, WhatTheWriterMakesReadsBackTheSame) {
    const Replay written = sample();
    const ReplayRead read = readReplay(writeReplay(written), written.content);
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_EQ(*read.replay, written);
}

struct BadFile {
    const char* name;
    std::function<void(json&)> alter;
    ReplayRefusal refusal;
    const char* reason;
};

TEST(ReplayFormat, ABadFileIsRefusedWithItsReason) {
    const BadFile cases[] = {
        {"another version", [](json& j) { j["arrowdash-replay"] = 2; }, ReplayRefusal::Version, "version 2"},
        {"no version", [](json& j) { j.erase("arrowdash-replay"); }, ReplayRefusal::Unreadable,
         "not a replay"},
        {"other content", [](json& j) { j["content"] = "fedcba9876543210"; }, ReplayRefusal::Content,
         "other content"},
        {"a hash of the wrong shape", [](json& j) { j["content"] = "abc"; }, ReplayRefusal::Unreadable,
         "16 hex"},
        {"a level past the last", [](json& j) { j["level"] = 145; }, ReplayRefusal::Unreadable, "level 145"},
        {"a level as text", [](json& j) { j["level"] = "12"; }, ReplayRefusal::Unreadable, "not an integer"},
        {"no such character", [](json& j) { j["character"] = 20; }, ReplayRefusal::Unreadable, "character"},
        {"a negative seed", [](json& j) { j["seed"] = -1; }, ReplayRefusal::Unreadable, "seed"},
        {"assist as a number", [](json& j) { j["assist"] = 1; }, ReplayRefusal::Unreadable, "true or false"},
        {"taps out of order",
         [](json& j) {
             j["taps"] = {{5, 0}, {4, 0}};
         },
         ReplayRefusal::Unreadable, "not in order"},
        {"the same tap twice",
         [](json& j) {
             j["taps"] = {{5, 0}, {5, 0}};
         },
         ReplayRefusal::Unreadable, "not in order"},
        {"a tap beyond an hour",
         [](json& j) {
             j["taps"] = {{kMaxReplaySteps + 1, 0}};
         },
         ReplayRefusal::Unreadable, "out of range"},
        {"a tap that is not a pair", [](json& j) { j["taps"] = {{5}}; }, ReplayRefusal::Unreadable,
         "[step, frame]"},
        {"a press path with a control character", [](json& j) { j["presses"][0][1] = "A/\nB"; },
         ReplayRefusal::Unreadable, "control character"},
        {"an unknown field", [](json& j) { j["score"] = 5; }, ReplayRefusal::Unreadable, "unknown field"},
        {"an end of no kind", [](json& j) { j["outcome"]["end"] = "won"; }, ReplayRefusal::Unreadable,
         "\"won\""},
        {"more diamonds than the level holds",
         [](json& j) {
             j["outcome"]["levels"] = {{12, 12, 11}};
         },
         ReplayRefusal::Unreadable, "diamonds taken"},
        {"a chosen character twice the roster", [](json& j) { j["start"]["chosen"] = {25}; },
         ReplayRefusal::Unreadable, "chosen"},
        {"an unlocked slot past the roster", [](json& j) { j["start"]["unlocked"] = {20}; },
         ReplayRefusal::Unreadable, "unlocked slot"},
        {"a ghost point at infinity",
         [](json& j) {
             // 1e300 is valid JSON and a finite double but lies beyond the largest float, about
             // 3.4e38, so it has no finite value as a float coordinate. JSON has no number for
             // infinity itself.
             j["ghost"]["points"] = {{1e300, 0}};
         },
         ReplayRefusal::Unreadable, "ghost"},
        {"not an object",
         [](json& j) {
             j = json::array({1, 2});
         },
         ReplayRefusal::Unreadable, "not a replay"},
    };
    const Replay base = sample();
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so the changes do not pile up and each refusal comes from its
        // own row.
        json j = json::parse(writeReplay(base));
        c.alter(j);
        const ReplayRead read = readReplay(j.dump(), base.content);
        EXPECT_FALSE(read.replay);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    }
}

TEST(ReplayFormat, ACutOrOversizedFileIsRefused) {
    const std::string text = writeReplay(sample());
    // Empty, a single character, half, and all but the last three: that last cut takes the closing
    // brace even if a newline follows it.
    for (const size_t cut : {size_t{0}, size_t{1}, text.size() / 2, text.size() - 3}) {
        SCOPED_TRACE(cut);
        const ReplayRead read = readReplay(text.substr(0, cut));
        EXPECT_FALSE(read.replay);
        EXPECT_NE(read.error.find("not JSON"), std::string::npos) << read.error;
    }
    // JSON allows trailing blanks, so the padded text would still parse; its size alone is what
    // gets it refused.
    const ReplayRead large = readReplay(text + std::string(kMaxReplayBytes, ' '));
    EXPECT_FALSE(large.replay);
    EXPECT_NE(large.error.find("larger than 64 KB"), std::string::npos) << large.error;
}

TEST(ReplayFormat, TheContentHashFollowsWhatPlaysAndIgnoresTheRest) {
    test::TempDir dir;
    const auto write = [&](const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((dir.path() / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the next hash reads it.
        std::ofstream(dir.path() / relative) << text;
    };
    write("base/Levels/Level1/Level1.json", "{\"Name\": \"Level1\"}");
    write("base/Prefabs/Level1.json", "{\"name\": \"Level1\"}");
    write("base/Effects.json", "{}");
    // Each hash gets a new Resources object, so that no text held from an earlier read can hide an
    // edit.
    const std::string shipped = contentHash(Resources(dir.path() / "base"));
    EXPECT_EQ(shipped.size(), 16u);

    write("base/Effects.json", "{\"shake\": 2}");  // looks only
    EXPECT_EQ(contentHash(Resources(dir.path() / "base")), shipped);

    // The base folder stays untouched here: the differing file lies only in the second folder, at
    // the same relative path.
    write("over/Prefabs/Level1.json", "{\"name\": \"Level1\", \"tag\": \"Level\"}");
    EXPECT_NE(contentHash(Resources(dir.path() / "base", dir.path() / "over")), shipped);

    // One added blank leaves the JSON values the same, yet the hash must change: it follows the
    // text of the file, not its parsed meaning.
    write("base/Prefabs/Level1.json", "{\"name\": \"Level1\" }");
    EXPECT_NE(contentHash(Resources(dir.path() / "base")), shipped);
}

}  // namespace
}  // namespace engine
