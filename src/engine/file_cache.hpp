#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace engine {

/// What `read` makes of `file`, read once in this process and again only when the file's size or time
/// changed: every engine of a run (the campaign check makes one per level) looks its files up here. A path
/// that is not a regular file is read each time (and fails there, with its reason in `why`).
template <class Value, class Read>
std::optional<Value> readOncePerVersion(const std::filesystem::path& file, std::string& why, Read read) {
    struct Entry {
        long long size = -1;
        long long modified = -1;
        std::optional<Value> value;
        std::string why;
    };
    static std::mutex guard;
    static std::map<std::string, Entry, std::less<>> cache;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return read(file, why);
    const long long size = info.st_size;
    const long long modified = static_cast<long long>(info.st_mtime);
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

}  // namespace engine
