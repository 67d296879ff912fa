#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// The engine log: every line the game and the runtime write, kept in memory so tests can read it,
/// and echoed to standard error. One log per process; main thread only.
class Log {
  public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    /// True when some line contains `fragment`.
    bool contains(std::string_view fragment) const;
    /// Number of lines at `level`.
    size_t count(LogLevel level) const;
    void clear() { lines_.clear(); }

    /// Whether lines are also written to standard error (on by default).
    void setEcho(bool echo) { echo_ = echo; }

  private:
    std::vector<LogLine> lines_;
    bool echo_ = true;
};

/// The process-wide engine log.
Log& log();

/// `text` as it can stand in a log line: a NUL would cut the line short, so it reads "\\0".
std::string printable(std::string_view text);

/// The faults a check has already written to the log, by key, so a check that runs every frame reports
/// each fault once.
class LogOnce {
  public:
    /// True the first time `key` is asked for (the caller writes its line then), false after.
    bool first(std::string_view key = {}) { return keys_.emplace(key).second; }
    /// Forgets every key, so each fault is reported again.
    void reset() { keys_.clear(); }

  private:
    std::set<std::string, std::less<>> keys_;
};

}  // namespace engine
