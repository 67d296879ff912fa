/*
 * Wraps the POSIX and C file calls behind the engine's data folder and whole-file reads and
 * writes, and spells a time by a pattern. I/O failures come back as values (false, an empty
 * optional or a lock state), so callers must look at them. Only FolderLock keeps a descriptor open
 * beyond a call, for its own lifetime.
 */
#include "engine/files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace engine {

const std::filesystem::path& persistentDataPath(const Engine& engine) {
    return engine.options().dataDir;
}

bool createPrivateFolders(const std::filesystem::path& folder, std::error_code& error) {
    error.clear();
    if (folder.empty()) return true;
    std::vector<std::filesystem::path> missing;
    // Collects missing folders from the deepest up, stopping at the first entry that exists: for
    // a/b/c with only a there, the list is a/b/c, a/b, and the loop below makes them in reverse. A
    // dangling link counts as present, since symlink_status does not follow it.
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(at, ignored))) break;
        missing.push_back(at);
        // The root is its own parent, so without this the walk would never end.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is fine: another process may have just made the folder, or a trailing slash
        // listed it twice (a/b/ and a/b).
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    if (!std::filesystem::is_directory(folder, error)) {
        if (!error) error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // LOCK_NB answers at once instead of waiting. The lock belongs to this open descriptor, so a
    // second FolderLock in the same process is refused too.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        return;
    }
    // errno is read before close, which may change it.
    state_ = errno == EWOULDBLOCK ? State::Taken : State::Failed;
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

std::string formatLocalTime(std::chrono::system_clock::time_point when, std::string_view pattern) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    struct Token {
        std::string_view text;
        int value;
        int digits;
    };
    const Token tokens[] = {
        {"yyyy", local.tm_year + 1900, 4}, {"MM", local.tm_mon + 1, 2}, {"dd", local.tm_mday, 2},
        {"HH", local.tm_hour, 2},          {"mm", local.tm_min, 2},     {"ss", local.tm_sec, 2},
    };
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const Token* match = nullptr;
        for (const Token& token : tokens) {
            // Matching is case-sensitive and has no escape: MM is the month, mm the minute, and
            // the ss in "class" would become the seconds.
            if (pattern.substr(i).starts_with(token.text)) {
                match = &token;
                break;
            }
        }
        if (!match) {
            out += pattern[i++];
            continue;
        }
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*d", match->digits, match->value);
        out += digits;
        i += match->text.size();
    }
    return out;
}

std::optional<std::string> readAllBytes(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    // fstat looks at the file already opened, so type and size belong to what is read even if the
    // path is replaced. An empty file skips the loop and gives an empty string, not nullopt.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace(static_cast<size_t>(info.st_size), '\0');
        size_t got = 0;
        ssize_t n = 0;
        while (got < bytes->size() &&
               ((n = ::read(fd, bytes->data() + got, bytes->size() - got)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0) got += static_cast<size_t>(n);
        // A file cut short meanwhile is read as far as it goes; a failing read gives nothing.
        if (n < 0)
            bytes.reset();
        else
            bytes->resize(got);
    }
    ::close(fd);
    return bytes;
}

bool writeAllBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string* why) {
    auto failed = [&](const char* step, int error) {
        const std::string reason = std::strerror(error);
        log().error(std::string(step) + " " + file.string() + " failed: " + reason);
        if (why) *why = reason;
        // Only a plain file is taken away: a device such as /dev/full stays what it is.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
        return false;
    };
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return failed("opening", errno);
    // Buffered writes report a full disk only when flushed: every step is checked, the close included.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // errno is saved after each step because fclose runs even after a failure and may overwrite
    // it; the first failed step is the one reported.
    const int writeError = errno;
    const bool flushed = written && std::fflush(out) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written) return failed("writing", writeError);
    if (!flushed) return failed("writing", flushError);
    if (!closed) return failed("closing", errno);
    return true;
}

}  // namespace engine
