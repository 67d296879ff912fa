#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Engine;

/// The application's own persistent data folder (the engine's data dir); empty when the run keeps no files.
const std::filesystem::path& persistentDataPath(const Engine& engine);
/// `when` in local time by `pattern`: yyyy, MM, dd, HH (00-23), mm and ss are replaced, other characters
/// kept.
std::string formatLocalTime(std::chrono::system_clock::time_point when, std::string_view pattern);
/// Writes `bytes` to `file`, replacing it; false with an error line naming the file and the reason (also in
/// `why` when given). A regular file that could not be written whole is removed, not left half written.
bool writeAllBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                   std::string* why = nullptr);

}  // namespace engine
