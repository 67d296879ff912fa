/*
 * Stores log lines in memory and optionally echoes them to standard error, through the single
 * instance that log() creates on its first call.
 */
#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>

namespace engine {

void Log::write(LogLevel level, std::string_view text) {
    // Stored before the echo test, so contains and count see the line even with echo off.
    lines_.push_back({level, std::string(text)});
    if (!echo_) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a NUL, so the length is passed along; %.*s still stops at a
    // NUL inside the text.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

bool Log::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; });
}

size_t Log::count(LogLevel level) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& line) { return line.level == level; }));
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '\0')
            out += "\\0";
        else
            out += ch;
    }
    return out;
}

Log& log() {
    static Log instance;
    return instance;
}

}  // namespace engine
