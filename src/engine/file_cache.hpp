#pragma once

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <nlohmann/json_fwd.hpp>

namespace engine {

/// What `read` makes of `file`, read once in this process and again only when the file's size or time
/// changed: every engine of a run (the campaign check makes one per level) looks its files up here. A path
/// that is not a regular file is read each time (and fails there, with its reason in `why`); with `absent`
/// given, a path where nothing is at all is not read but set there (a caller with another file to try).
template <class Value, class Read>
std::optional<Value> readOncePerVersion(const std::filesystem::path& file, std::string& why, Read read,
                                        bool* absent = nullptr) {
    struct Entry {
        long long size = -1;
        long long modified = -1;
        std::optional<Value> value;
        std::string why;
    };
    static std::mutex guard;
    static std::map<std::string, Entry, std::less<>> cache;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (absent && errno == ENOENT) {
            *absent = true;
            return std::nullopt;
        }
        return read(file, why);
    }
    if (!S_ISREG(info.st_mode)) return read(file, why);
    const long long size = info.st_size;
    // To the nanosecond: a file written twice within a second (a test's fixture) is read again.
    const long long modified =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    const std::lock_guard lock(guard);
    Entry& entry = cache[file.string()];
    if (entry.size != size || entry.modified != modified) {
        entry.size = size;
        entry.modified = modified;
        entry.why.clear();
        entry.value = read(file, entry.why);
    }
    why = entry.why;
    return entry.value;
}

/// The JSON in `file`, parsed once in this process (and again when the file changes) and shared by every
/// engine: a value that is_discarded() when the text is not JSON; nullptr (with `why`) when the file cannot
/// be read, and also when nothing is there at all if `absent` is given (set there).
std::shared_ptr<const nlohmann::json> jsonOncePerVersion(const std::filesystem::path& file, std::string& why,
                                                         bool* absent = nullptr);

}  // namespace engine
