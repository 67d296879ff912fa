#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "board/run_checker.hpp"
#include "game/rules/replay.hpp"

namespace engine::board {

/// What a played replay proves for the boards: each level it finished (with the diamonds taken there), the
/// run's score on the level it started from when it finished that level, and whether it ran with the assist
/// option.
ProvenRun provenFrom(const Replay& replay, const RunOutcome& seen);

/// Plays replays with the game's headless engine on the content in `assetsDir` (its content hash worked out
/// once) and says what they prove. One replay at a time: it runs in a worker process.
class ReplayJudge {
  public:
    explicit ReplayJudge(std::filesystem::path assetsDir);
    Verdict judge(std::string_view replay);
    const std::string& content() const { return content_; }

  private:
    std::filesystem::path assets_;
    std::string content_;
};

/// Plays `replay` on the content in `assetsDir` (a judge made on first use and kept); the engine log's lines
/// of the play are neither echoed nor kept.
Verdict playReplay(std::string_view replay, const std::filesystem::path& assetsDir);

}  // namespace engine::board
