/*
 * Turns a recorded run into one line of JSON and back, and computes the hash that ties a replay to
 * the content it ran on. On reading, the text is checked for size, parsed, then walked field by
 * field; the small readers throw a private Refused at the first bad value, and readReplay turns
 * that into a refusal kind and a message. Writer and reader agree only through the spelling of
 * their keys, so a new field must go into the writer, the key list and the reader together. The
 * hash keeps its last result in statics behind a mutex.
 */
#include "game/rules/replay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/resources.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

using nlohmann::json;

constexpr std::string_view kFormatKey = "arrowdash-replay";
constexpr int kLastLevel = progress::kLevelCount + 1;  // the end-of-game piece past the last level
// Also keeps totalDiamonds() within int for any replay read: 20000 level results of 10000 plus
// 10000 for the last level is 200010000.
constexpr int kMaxDiamondsPerLevel = 10000;

// The refusal text in readOutcome spells this list out again by hand, so the two have to change
// together.
const char* const kEnds[] = {"fall", "end", "left", "open"};

/// A refusal with its reason; thrown inside the reader only, caught at its door.
struct Refused {
    ReplayRefusal kind;
    std::string why;
};

// Never returns, so code after a failed check can rely on what was checked. Refused does not
// derive from std::exception, so a handler must name it to read the reason.
[[noreturn]] void refuse(std::string why, ReplayRefusal kind = ReplayRefusal::Unreadable) {
    throw Refused{kind, std::move(why)};
}

// The result refers into the parsed document and is valid only while that document lives. `where`
// names the enclosing object for the message, as in: start: no "snails".
const json& field(const json& object, std::string_view key, std::string_view where) {
    const auto it = object.find(key);
    if (it == object.end()) refuse(std::string(where) + ": no \"" + std::string(key) + "\"");
    return *it;
}

/// Only the keys the format names: an unknown one means another writer or a hand edit.
void onlyKeys(const json& object, std::initializer_list<std::string_view> keys, std::string_view where) {
    // Checked first so that, once this function returns, a failed find() on the object can only
    // mean a missing key.
    if (!object.is_object()) refuse(std::string(where) + " is not an object");
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            refuse(std::string(where) + ": unknown field \"" + key + "\"");
}

// Both bounds are inclusive, and `max` must not be negative because the unsigned branch casts it
// to uint64_t. A number written as 3.0 is refused although its value is whole, since the parser
// stores it as a float.
int64_t integer(const json& value, int64_t min, int64_t max, std::string_view what) {
    if (!value.is_number_integer()) refuse(std::string(what) + " is not an integer");
    int64_t n = 0;
    // The parser stores non-negative integers as unsigned, so a value may lie beyond int64_t:
    // 18446744073709551615 would become -1 if converted first. Comparing as uint64_t refuses it
    // and puts the true number in the message.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(max))
            refuse(std::string(what) + " " + std::to_string(u) + " is out of range " + std::to_string(min) +
                   "-" + std::to_string(max));
        n = static_cast<int64_t>(u);
    } else {
        n = value.get<int64_t>();
    }
    if (n < min || n > max)
        refuse(std::string(what) + " " + std::to_string(n) + " is out of range " + std::to_string(min) + "-" +
               std::to_string(max));
    return n;
}

bool boolean(const json& value, std::string_view what) {
    if (!value.is_boolean()) refuse(std::string(what) + " is not true or false");
    return value.get<bool>();
}

// Hands its argument back so that callers can loop over the checked list directly. The size limit
// applies before any element is looked at.
const json& array(const json& value, std::string_view what, size_t maxSize) {
    if (!value.is_array()) refuse(std::string(what) + " is not a list");
    if (value.size() > maxSize) refuse(std::string(what) + " holds more than " + std::to_string(maxSize));
    return value;
}

// array() stops lists longer than two and the size test below stops shorter ones, so both indexed
// reads exist. The limits are inclusive: [180000, 3600] is the last moment accepted.
RunMoment moment(const json& pair, std::string_view what) {
    array(pair, what, 2);
    if (pair.size() != 2) refuse(std::string(what) + " is not [step, frame]");
    return RunMoment{
        static_cast<uint32_t>(integer(pair[0], 0, kMaxReplaySteps, std::string(what) + " step")),
        static_cast<uint32_t>(integer(pair[1], 0, kMaxFramesPerStep, std::string(what) + " frame"))};
}

json momentJson(const RunMoment& m) {
    return json::array({m.step, m.frame});
}

// Every key but `unlocked` and `signedIn` is required; without those two the defaults of RunStart
// stay, an empty list and false. The lists keep their order and any duplicates, as only their
// length and the range of each entry are checked.
RunStart readStart(const json& j) {
    onlyKeys(
        j,
        {"maxLevel", "check", "random", "chosen", "snails", "diamonds", "helpSeen", "unlocked", "signedIn"},
        "start");
    RunStart s;
    s.maxLevel =
        static_cast<int>(integer(field(j, "maxLevel", "start"), 0, progress::kLevelCount, "maxLevel"));
    // The upper bound is the count itself, one more than the highest index allowed for `random`
    // and `chosen` below.
    s.check = static_cast<int>(integer(field(j, "check", "start"), 0, progress::kCharacterCount, "check"));
    s.randomCharacter =
        static_cast<int>(integer(field(j, "random", "start"), 0, progress::kCharacterCount - 1, "random"));
    for (const json& c : array(field(j, "chosen", "start"), "chosen", progress::kCharacterCount))
        s.chosen.push_back(
            static_cast<int>(integer(c, 0, progress::kCharacterCount - 1, "a chosen character")));
    s.snails = static_cast<int>(integer(field(j, "snails", "start"), 0, INT32_MAX, "snails"));
    s.diamonds = static_cast<int>(integer(field(j, "diamonds", "start"), 0, INT32_MAX, "diamonds"));
    s.helpSeen = boolean(field(j, "helpSeen", "start"), "helpSeen");
    // Both came with the first change of version 1; a replay written before has neither.
    if (const auto unlocked = j.find("unlocked"); unlocked != j.end())
        for (const json& u : array(*unlocked, "unlocked", progress::kCharacterCount))
            s.unlocked.push_back(
                static_cast<int>(integer(u, 0, progress::kCharacterCount - 1, "an unlocked slot")));
    if (const auto signedIn = j.find("signedIn"); signedIn != j.end())
        s.signedIn = boolean(*signedIn, "signedIn");
    return s;
}

RunOutcome readOutcome(const json& j) {
    onlyKeys(j, {"end", "endLevel", "endStep", "score", "diamonds", "levels"}, "outcome");
    RunOutcome o;
    const json& end = field(j, "end", "outcome");
    if (!end.is_string()) refuse("end is not a string");
    o.end = end.get<std::string>();
    if (std::none_of(std::begin(kEnds), std::end(kEnds), [&](const char* e) { return o.end == e; }))
        refuse("end \"" + o.end + "\" is none of fall, end, left, open");
    o.endLevel = static_cast<int>(integer(field(j, "endLevel", "outcome"), 0, kLastLevel, "endLevel"));
    o.endStep = static_cast<uint32_t>(integer(field(j, "endStep", "outcome"), 0, kMaxReplaySteps, "endStep"));
    // The whole int range is allowed, negative scores included, so the narrowing cast loses
    // nothing.
    o.score = static_cast<int>(integer(field(j, "score", "outcome"), INT32_MIN, INT32_MAX, "score"));
    o.diamonds =
        static_cast<int>(integer(field(j, "diamonds", "outcome"), 0, kMaxDiamondsPerLevel, "diamonds"));
    for (const json& l : array(field(j, "levels", "outcome"), "levels", kMaxReplayEvents)) {
        array(l, "a level result", 3);
        if (l.size() != 3) refuse("a level result is not [level, diamonds, of]");
        LevelResult r;
        r.level = static_cast<int>(integer(l[0], 1, kLastLevel, "a finished level"));
        // The level's total is read before the number taken because it is that number's upper
        // bound: [7, 3, 5] passes, [7, 6, 5] is refused.
        r.of = static_cast<int>(integer(l[2], 0, kMaxDiamondsPerLevel, "a level's diamonds"));
        r.diamonds = static_cast<int>(integer(l[1], 0, r.of, "the diamonds taken"));
        o.levels.push_back(r);
    }
    return o;
}

GhostPath readGhost(const json& j) {
    onlyKeys(j, {"every", "points"}, "ghost");
    GhostPath g;
    // Starting the range at 1 keeps a zero interval out of the ghost path.
    g.every = static_cast<uint32_t>(integer(field(j, "every", "ghost"), 1, 1000, "ghost every"));
    for (const json& p : array(field(j, "points", "ghost"), "ghost points", kMaxReplayEvents)) {
        array(p, "a ghost point", 2);
        if (p.size() != 2 || !p[0].is_number() || !p[1].is_number()) refuse("a ghost point is not [x, y]");
        const double x = p[0].get<double>();
        const double y = p[1].get<double>();
        // Written as a negated "inside" test so that a NaN, which fails every comparison, would be
        // refused as well. The range also keeps the casts to float below from overflowing.
        if (!(x > -1e6 && x < 1e6 && y > -1e6 && y < 1e6)) refuse("a ghost point is out of range");
        g.points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return g;
}

std::string pressPath(const json& value) {
    if (!value.is_string()) refuse("a press's path is not a string");
    std::string path = value.get<std::string>();
    if (path.empty() || path.size() > kMaxPressPath) refuse("a press's path is empty or too long");
    // The bytes are taken as unsigned: with a signed char, the bytes of a non-ASCII UTF-8 letter
    // would be negative and count as control characters.
    for (const unsigned char c : path)
        if (c < 0x20) refuse("a press's path holds a control character");
    return path;
}

Replay readBody(const json& j, std::optional<std::string_view> expectedContent) {
    if (!j.is_object()) refuse("not a replay (not a JSON object)");
    // The version is judged before the key list. A file of another version may hold keys this one
    // does not know, and would otherwise be refused as Unreadable instead of Version.
    const auto version = j.find(kFormatKey);
    if (version == j.end()) refuse("not a replay (no \"" + std::string(kFormatKey) + "\" field)");
    if (!version->is_number_integer() || *version != Replay::kFormatVersion)
        refuse("format version " + version->dump() + ", this game reads version " +
                   std::to_string(Replay::kFormatVersion),
               ReplayRefusal::Version);
    onlyKeys(j,
             {kFormatKey, "content", "level", "character", "seed", "assist", "start", "entryBetweenFrames",
              "taps", "presses", "outcome", "ghost"},
             "replay");
    // `version` keeps its default, which the check above has just shown to equal the file's.
    Replay r;
    const json& content = field(j, "content", "replay");
    if (!content.is_string() || content.get<std::string>().size() != 16)
        refuse("content is not a hash of 16 hex digits");
    r.content = content.get<std::string>();
    // Compared before the remaining fields, so a replay of other content is reported as Content
    // even if a later field would be refused too. With no expected hash this comparison is
    // skipped.
    if (expectedContent && r.content != *expectedContent)
        refuse("recorded on other content (" + r.content + "; this game's is " +
                   std::string(*expectedContent) + ")",
               ReplayRefusal::Content);
    r.level = static_cast<int>(integer(field(j, "level", "replay"), 1, progress::kLevelCount, "level"));
    r.character = static_cast<int>(
        integer(field(j, "character", "replay"), -1, progress::kCharacterCount - 1, "character"));
    // integer() cannot serve here because a seed may use all 64 bits, beyond the int64_t it
    // returns.
    const json& seed = field(j, "seed", "replay");
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        refuse("seed is not a whole number from 0");
    r.seed = seed.get<uint64_t>();
    r.assist = boolean(field(j, "assist", "replay"), "assist");
    r.start = readStart(field(j, "start", "replay"));
    r.entryBetweenFrames = boolean(field(j, "entryBetweenFrames", "replay"), "entryBetweenFrames");
    for (const json& t : array(field(j, "taps", "replay"), "taps", kMaxReplayEvents)) {
        const RunMoment m = moment(t, "a tap");
        // Moments compare by step, then by frame, and must strictly rise: [10, 0] then [10, 1]
        // passes, while a second [10, 0] is refused.
        if (!r.taps.empty() && m <= r.taps.back()) refuse("taps are not in order, one per frame");
        r.taps.push_back(m);
    }
    for (const json& p : array(field(j, "presses", "replay"), "presses", kMaxReplayEvents)) {
        array(p, "a press", 3);
        if (p.size() != 3) refuse("a press is not [[step, frame], path, between frames]");
        RunPress press{moment(p[0], "a press"), pressPath(p[1]), boolean(p[2], "a press's between frames")};
        // Unlike taps, presses may share a moment; they then keep their order in the list. Only a
        // step backwards is refused.
        if (!r.presses.empty() && press.at < r.presses.back().at) refuse("presses are not in order");
        r.presses.push_back(std::move(press));
    }
    r.outcome = readOutcome(field(j, "outcome", "replay"));
    // The ghost is optional because the writer omits it when it has no points; GhostPath's
    // defaults then stay.
    if (const auto ghost = j.find("ghost"); ghost != j.end()) r.ghost = readGhost(*ghost);
    return r;
}

/// FNV-1a, 64 bits.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    // The state carries over between calls, so adding "ab" then "c" gives the same hash as adding
    // "abc". Callers must mark the borders between pieces themselves.
    void add(std::string_view bytes) {
        // Unsigned bytes matter: a signed char of 0x80 or more would be sign-extended and change
        // the upper bits of the hash too. The multiplication is meant to wrap modulo 2^64.
        for (const unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
};

/// The content files under `root`'s play folders, by path relative to `root` (with '/').
void collectContent(const std::filesystem::path& root, std::map<std::string, std::filesystem::path>& files) {
    static constexpr const char* kPlayFolders[] = {"Levels", "Prefabs", "Animations"};
    for (const char* folder : kPlayFolders) {
        std::error_code ec;
        const std::filesystem::path dir = root / folder;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        // The error_code overloads keep the walk from throwing; an error while opening or
        // advancing ends the walk of this folder, and the next folder is still tried.
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
            // A name already in the map is overwritten, which is how a second call for the overlay
            // replaces the files it covers. The relative name keeps the root's own location out of
            // the key, and the sorted map makes the order independent of the directory listing.
            files[it->path().lexically_relative(root).generic_string()] = it->path();
        }
    }
}

}  // namespace

int RunOutcome::totalDiamonds() const {
    // Starts from the level where the run ended, which is not in `levels`: 2 there plus finished
    // levels of 5 and 7 gives 14.
    int sum = diamonds;
    for (const LevelResult& l : levels) sum += l.diamonds;
    return sum;
}

// This outcome is the recorded one and `seen` the replayed one. Finished levels are compared
// first, in order, so the message points at the earliest level that diverged rather than at a
// total it changed. All fields of RunOutcome are covered, so a field added there needs its own
// comparison here.
std::optional<std::string> RunOutcome::firstDifference(const RunOutcome& seen) const {
    const size_t common = std::min(levels.size(), seen.levels.size());
    for (size_t i = 0; i < common; ++i) {
        const LevelResult& a = levels[i];
        const LevelResult& b = seen.levels[i];
        if (a == b) continue;
        // Large enough for the longest text: about 63 fixed characters, six ints of up to 11 and a
        // count of up to 20 digits.
        char line[200];
        std::snprintf(line, sizeof line,
                      "finished level %zu: recorded level %d with %d/%d, replayed level %d with %d/%d", i + 1,
                      a.level, a.diamonds, a.of, b.level, b.diamonds, b.of);
        return line;
    }
    // Reached only when the shared part of both lists matches, so one run finished more levels
    // than the other.
    if (levels.size() != seen.levels.size())
        return "levels finished: recorded " + std::to_string(levels.size()) + ", replayed " +
               std::to_string(seen.levels.size());
    if (end != seen.end) return "end: recorded " + end + ", replayed " + seen.end;
    if (endLevel != seen.endLevel)
        return "endLevel: recorded " + std::to_string(endLevel) + ", replayed " +
               std::to_string(seen.endLevel);
    if (diamonds != seen.diamonds)
        return "diamonds: recorded " + std::to_string(diamonds) + ", replayed " +
               std::to_string(seen.diamonds);
    if (score != seen.score)
        return "score: recorded " + std::to_string(score) + ", replayed " + std::to_string(seen.score);
    if (endStep != seen.endStep)
        return "endStep: recorded " + std::to_string(endStep) + ", replayed " + std::to_string(seen.endStep);
    return std::nullopt;
}

// Checks no limits itself: a run beyond the bounds in the header is written all the same, but
// readReplay refuses it. The strings must be valid UTF-8, as dump() throws on others.
std::string writeReplay(const Replay& r) {
    json j = json::object();
    j[kFormatKey] = r.version;
    j["content"] = r.content;
    j["level"] = r.level;
    j["character"] = r.character;
    j["seed"] = r.seed;
    j["assist"] = r.assist;
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
    // an array.
    j["start"] = {
        {"maxLevel", r.start.maxLevel}, {"check", r.start.check},       {"random", r.start.randomCharacter},
        {"chosen", r.start.chosen},     {"snails", r.start.snails},     {"diamonds", r.start.diamonds},
        {"helpSeen", r.start.helpSeen}, {"unlocked", r.start.unlocked}, {"signedIn", r.start.signedIn}};
    j["entryBetweenFrames"] = r.entryBetweenFrames;
    json taps = json::array();
    for (const RunMoment& t : r.taps) taps.push_back(momentJson(t));
    j["taps"] = std::move(taps);
    json presses = json::array();
    for (const RunPress& p : r.presses)
        presses.push_back(json::array({momentJson(p.at), p.path, p.betweenFrames}));
    j["presses"] = std::move(presses);
    json levels = json::array();
    for (const LevelResult& l : r.outcome.levels) levels.push_back(json::array({l.level, l.diamonds, l.of}));
    j["outcome"] = {{"end", r.outcome.end},           {"endLevel", r.outcome.endLevel},
                    {"endStep", r.outcome.endStep},   {"score", r.outcome.score},
                    {"diamonds", r.outcome.diamonds}, {"levels", std::move(levels)}};
    if (!r.ghost.points.empty()) {
        // The rounding is done in double: 3.14159 becomes 314.159, then 314, then 3.14. Going back
        // to float would bring the long tail of digits back into the text.
        json points = json::array();
        // Two decimals (a hundredth of a tile) draw the ghost as well as full floats, at a third of the size.
        for (const auto& [x, y] : r.ghost.points)
            points.push_back(json::array({std::round(x * 100.0) / 100.0, std::round(y * 100.0) / 100.0}));
        j["ghost"] = {{"every", r.ghost.every}, {"points", std::move(points)}};
    }
    return j.dump() + "\n";
}

// Bad input is reported through the result and not by an exception. Test `replay` first: `refusal`
// reads Unreadable even after a success, and `error` is filled only on failure.
ReplayRead readReplay(std::string_view text, std::optional<std::string_view> expectedContent) {
    ReplayRead out;
    // Tested before parsing, so an oversized text costs no parse; exactly 65536 bytes still pass.
    if (text.size() > kMaxReplayBytes) {
        out.error = "larger than " + std::to_string(kMaxReplayBytes / 1024) + " KB";
        return out;
    }
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        out.error = "not JSON (cut short or damaged)";
        return out;
    }
    try {
        out.replay = readBody(j, expectedContent);
    } catch (const Refused& refused) {
        out.refusal = refused.kind;
        out.error = refused.why;
    } catch (const json::exception& e) {
        // `refusal` is left at its default, Unreadable.
        out.error = std::string("a field of the wrong type: ") + e.what();
    }
    return out;
}

std::string contentHash(const Resources& resources) {
    std::map<std::string, std::filesystem::path> files;
    collectContent(resources.root(), files);
    // The overlay must come second, since later files replace earlier ones of the same relative
    // name.
    if (!resources.overlay().empty()) collectContent(resources.overlay(), files);
    // Every engine of a run asks (the campaign check makes one per level): the last hash is kept with each
    // file's place, size and time, and made again once any of them differs.
    std::string stamp;
    // This pass looks only at file metadata. It runs on every call, so a repeated call still walks
    // the folders but does not read the files' contents again.
    for (const auto& [name, file] : files) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // (A 128-bit count where the library keeps one, as Emscripten's does: to_string takes no such type.)
        const auto time =
            static_cast<long long>(std::filesystem::last_write_time(file, ec).time_since_epoch().count());
        stamp += file.string() + '\0' + std::to_string(size) + '\0' + std::to_string(time) + '\0';
    }
    static std::mutex guard;
    static std::string lastStamp, lastHash;
    // Held through the hashing as well, so a second caller with the same files waits and then
    // finds the finished hash instead of computing it again.
    const std::lock_guard lock(guard);
    // The test for an empty hash matters when there are no files: the stamp is then empty and
    // would match the initial lastStamp.
    if (!lastHash.empty() && stamp == lastStamp) return lastHash;
    Fnv fnv;
    std::string bytes;
    for (const auto& [name, file] : files) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Name and size, each closed by a zero byte, mark where a file begins and ends. Without
        // them a file "a" holding "bc" would hash like a file "ab" holding "c".
        fnv.add(name);
        // The length is given explicitly because a view made from the literal alone would stop at
        // the zero byte and be empty.
        fnv.add(std::string_view("\0", 1));
        fnv.add(std::to_string(bytes.size()));
        fnv.add(std::string_view("\0", 1));
        fnv.add(bytes);
    }
    // Sixteen digits and the terminator. Padding with zeros keeps the length fixed, which readBody
    // requires of `content`.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv.h));
    lastStamp = std::move(stamp);
    lastHash = hex;
    return lastHash;
}

}  // namespace engine
