#pragma once

#include <filesystem>
#include <string_view>

#include "board/run_checker.hpp"

namespace engine::board {

/// Plays `replay` with the game's headless engine on the content in `assetsDir` and says what it proves.
/// Runs in a worker process (one replay at a time).
Verdict playReplay(std::string_view replay, const std::filesystem::path& assetsDir);

}  // namespace engine::board
