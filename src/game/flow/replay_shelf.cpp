/*
 * Keeps runs as files: a rolling set of recent ones and one best file per level. keep builds the
 * text once, writes it under the next run number, drops the oldest files over the limit and then
 * writes the same text as the best of each level it improved. Writing goes through writeFileWhole
 * and reading through readFile, which refuses what is too large or what the replay reader rejects.
 * The shelf object holds just the folder path and lists the folder afresh each time, so separate
 * objects on one folder see the same runs.
 */
#include "game/flow/replay_shelf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/log.hpp"

namespace engine {

namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr const char* kTemporarySuffix = ".part";

std::optional<Replay> readFile(const std::filesystem::path& file, const std::string& content) {
    std::error_code ec;
    // The size is checked before the content is loaded. If file_size fails it returns the largest
    // value of its type, so a file that cannot be measured is refused too.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxReplayBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ReplayRead read = readReplay(text, content);
    if (!read.replay) {
        log().info("replay '" + file.string() + "' is not used: " + read.error);
        return std::nullopt;
    }
    return read.replay;
}

/// The diamonds `replay` took in `level` when it finished it (the most, should it have finished it twice).
std::optional<int> diamondsIn(const Replay& replay, int level) {
    // Empty means the level was not finished, which keeps that apart from finishing it with 0
    // diamonds.
    std::optional<int> best;
    for (const LevelResult& l : replay.outcome.levels)
        if (l.level == level) best = std::max(best.value_or(0), l.diamonds);
    return best;
}

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// last through a power cut.
bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool writeFileWhole(const std::filesystem::path& file, const std::string& text, std::string& why) {
    // Placed beside the target so the rename stays within one file system. "best-3.json" becomes
    // "best-3.json.part", whose extension keeps it out of lastRuns.
    const std::filesystem::path temporary = file.string() + kTemporarySuffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < text.size()) {
        // One write may take just part of the text, so the loop goes on from `written`. An
        // interrupted call is repeated; another error or a zero result leaves the count short, and
        // the file is then discarded.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    const bool whole = written == text.size() && ::fsync(fd) == 0;
    // The reason is taken before close, which can change errno.
    if (!whole) why = std::strerror(errno ? errno : EIO);
    ::close(fd);
    std::error_code ec;
    // Renamed only after a successful sync; otherwise the final name could point at content that
    // never reached the disk.
    if (whole) std::filesystem::rename(temporary, file, ec);
    if (!whole || ec) {
        // The reason is saved first because the removal below reuses `ec`.
        if (ec) why = ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

std::string replayFileText(const Replay& replay) {
    std::string text = writeReplay(replay);
    Replay thinned = replay;
    while (text.size() > kMaxReplayBytes && !thinned.ghost.points.empty()) {
        std::vector<std::pair<float, float>> kept;
        // Point i stands for step (i + 1) * every, so the odd indexes must be the ones kept: with
        // every = 5, steps 5, 10, 15, 20 become 10, 20, which fits every = 10. A single remaining
        // point is dropped, which ends the loop, so the text can still be over the cap and the
        // caller has to check.
        for (size_t i = 1; i < thinned.ghost.points.size(); i += 2) kept.push_back(thinned.ghost.points[i]);
        thinned.ghost.points = std::move(kept);
        thinned.ghost.every *= 2;
        text = writeReplay(thinned);
    }
    return text;
}

ReplayShelf::ReplayShelf(std::filesystem::path dataDir) : folder_(std::move(dataDir) / "replays") {
    // A temporary file left by a kill is never read; it goes at the next start.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.path().extension() == kTemporarySuffix) std::filesystem::remove(entry.path(), ec);
}

std::vector<std::filesystem::path> ReplayShelf::lastRuns() const {
    std::vector<std::filesystem::path> runs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kRunPrefix) && entry.path().extension() == ".json") runs.push_back(entry.path());
    }
    // Numbers are padded to six digits, so name order is number order up to 999999.
    std::sort(runs.begin(), runs.end());
    return runs;
}

bool ReplayShelf::keep(const Replay& replay) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string text = replayFileText(replay);
    if (text.size() > kMaxReplayBytes) {
        log().error("replay of level " + std::to_string(replay.level) + " is not kept: larger than the cap");
        return false;
    }
    std::vector<std::filesystem::path> runs = lastRuns();
    long next = 1;
    if (!runs.empty()) {
        const std::string stem = runs.back().stem().string().substr(kRunPrefix.size());
        // "run-000041" leaves "000041", so the next run is 42. Base 10 is given because leading
        // zeros would otherwise mean octal.
        next = std::strtol(stem.c_str(), nullptr, 10) + 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "run-%06ld.json", next);
    bool ok = true;
    std::string why;
    if (!writeFileWhole(folder_ / name, text, why)) {
        log().error("replay '" + (folder_ / name).string() + "' could not be written: " + why);
        ok = false;
    } else {
        // Added at the end so the new file counts towards the limit and the list stays oldest
        // first: with 20 kept, this makes 21 and the front one goes.
        runs.push_back(folder_ / name);
    }
    while (runs.size() > kLastRuns) {
        std::filesystem::remove(runs.front(), ec);
        runs.erase(runs.begin());
    }
    for (const LevelResult& result : replay.outcome.levels) {
        const std::optional<Replay> kept = best(result.level, replay.content);
        // A best file that does not list this level as finished counts as -1, so even a result of
        // 0 diamonds replaces it.
        const int keptDiamonds = kept ? diamondsIn(*kept, result.level).value_or(-1) : -1;
        // Against a kept 3 diamonds and score 500, a run with 3 and 600 wins, one with 2 and 900
        // loses, and a full tie keeps the old file.
        const bool better = !kept || result.diamonds > keptDiamonds ||
                            (result.diamonds == keptDiamonds && replay.outcome.score > kept->outcome.score);
        if (!better) continue;
        const std::filesystem::path file = folder_ / ("best-" + std::to_string(result.level) + ".json");
        if (!writeFileWhole(file, text, why)) {
            log().error("replay '" + file.string() + "' could not be written: " + why);
            ok = false;
        }
    }
    return ok;
}

std::optional<Replay> ReplayShelf::best(int level, const std::string& content) const {
    return readFile(folder_ / ("best-" + std::to_string(level) + ".json"), content);
}

std::optional<Replay> ReplayShelf::last(const std::string& content) const {
    const std::vector<std::filesystem::path> runs = lastRuns();
    // Goes from newest to oldest, so a run that no longer reads is passed over for the one before
    // it.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (auto replay = readFile(*it, content)) return replay;
    return std::nullopt;
}

}  // namespace engine
