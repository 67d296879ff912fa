/*
 * Gives access to the engine's data folder, formats local times by a small pattern and writes
 * whole files.
 */
#include "platform/files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace ad {

// Returns a reference into the engine's options, so it must not outlive the engine; the path is
// empty when settings are kept in memory only.
const std::filesystem::path& persistentDataPath(const Engine& engine) {
    return engine.options().dataDir;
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
        // Matching is case-sensitive, so MM is the month and mm the minutes. Characters outside a
        // token are copied as they are: "dd.MM HH:mm" gives "05.03 09:07" for 5 March, 9:07.
        for (const Token& token : tokens) {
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

// Replaces existing content. The parent folder must exist, since opening the stream does not
// create it.
bool writeAllBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        log().error("cannot write " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a failure such as a full disk may show only in the check
    // after it.
    out.close();
    if (!out) {
        log().error("writing " + file.string() + " failed");
        return false;
    }
    return true;
}

}  // namespace ad
