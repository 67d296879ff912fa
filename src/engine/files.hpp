#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class Engine;

/// The application's own persistent data folder (the engine's data dir); empty when the run keeps no files.
const std::filesystem::path& persistentDataPath(const Engine& engine);
/// Creates `folder` and any missing folder above it, each readable by its owner alone (0700), as the
/// base-directory rules ask of data folders; folders already there keep their modes. False with the reason in
/// `error`.
bool createPrivateFolders(const std::filesystem::path& folder, std::error_code& error);
/// An exclusive claim on a folder for as long as the object lives, so two copies of the game never write one
/// data folder at once. The claim is an advisory lock on the folder itself (no file is added to it); the
/// system drops it when the process ends, however it ends.
class FolderLock {
  public:
    enum class State {
        Held,    ///< this object holds the claim
        Taken,   ///< another process (or another FolderLock) holds it
        Failed,  ///< the folder cannot be locked here (missing, or no lock support); nothing is claimed
    };
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::Failed;
};

/// `when` in local time by `pattern`: yyyy, MM, dd, HH (00-23), mm and ss are replaced, other characters
/// kept.
std::string formatLocalTime(std::chrono::system_clock::time_point when, std::string_view pattern);
/// The bytes of the regular file `file`, read at once into a buffer of its size (not grown piece by piece);
/// a file cut short meanwhile gives what it still holds. Nothing when it is not a regular file or a read
/// fails.
std::optional<std::string> readAllBytes(const std::filesystem::path& file);
/// Writes `bytes` to `file`, replacing it; false with an error line naming the file and the reason (also in
/// `why` when given). A regular file that could not be written whole is removed, not left half written.
bool writeAllBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                   std::string* why = nullptr);

}  // namespace engine
