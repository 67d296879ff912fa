#pragma once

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

}  // namespace engine
