#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/replay.hpp"

namespace engine {

/// The recorded runs kept in the data folder's `replays/`: the last kLastRuns runs (`run-NNNNNN.json`,
/// numbered in order) and the best run of each level finished (`best-N.json`: most diamonds in that level,
/// then the higher score). Each file is written whole to a temporary name, synced and then renamed over the
/// old one, so a kill leaves either the old file or the new one; whatever is read back is checked again by
/// the replay reader before the game trusts it.
class ReplayShelf {
  public:
    static constexpr size_t kLastRuns = 20;

    explicit ReplayShelf(std::filesystem::path dataDir);

    /// Keeps `replay` among the last runs and as the best of each level it beat; false (logged) when a file
    /// could not be written.
    bool keep(const Replay& replay);

    /// The best run of `level`, if one is kept and still reads (of this format and `content`).
    std::optional<Replay> best(int level, const std::string& content) const;
    /// The last run kept, if any reads.
    std::optional<Replay> last(const std::string& content) const;
    /// The files of the last runs, oldest first.
    std::vector<std::filesystem::path> lastRuns() const;

    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
};

/// The replay as its file holds it: its JSON, with the ghost's points thinned until it fits the size cap.
std::string replayFileText(const Replay& replay);
/// Writes `text` to `file` so that a kill leaves the old file or the new one, never a part: a temporary file
/// beside it, synced, renamed over it, and the folder synced. False with the reason in `why`.
bool writeFileWhole(const std::filesystem::path& file, const std::string& text, std::string& why);

}  // namespace engine
