#pragma once

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ad {

class Engine;

/// Drives an engine from a script of input, one command a line ('#' starts a comment):
///   wait SECONDS    frames covering that much unscaled time      frames N     N frames
///   tap [X Y]       one frame with a pointer press (canvas pixels; default the screen centre)
///   key NAME        one frame with that key pressed ("escape", "a", …)
///   press PATH      press the button of the object at PATH (no frame runs)
///   dump prefs | dump scene [PATH] | dump log      one JSON line on the output
///   quit            stop here
/// Other commands are added by the program (`screenshot`, `autoplay`, …). A count beyond one day of game
/// time and a line longer than 1 MiB are bad lines.
class ScriptRunner {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    /// One day of game time: the most frames one `wait` or `frames` line may ask for.
    static constexpr long kMaxFrames = 24L * 60 * 60 * 60;
    static constexpr size_t kMaxLineBytes = size_t{1} << 20;

    /// What went wrong with a line: by default the line itself (a script mistake); `failed` is for a command
    /// that was right but could not do its work (a screenshot that cannot be written).
    struct Error {
        Error(std::string text) : message(std::move(text)) {}
        Error(const char* text) : message(text) {}
        static Error failed(std::string text) {
            Error error(std::move(text));
            error.commandFailed = true;
            return error;
        }
        std::string message;
        bool commandFailed = false;
    };
    struct Failure {
        int line;
        std::string message;
        bool commandFailed = false;
    };
    /// A command's handler: gets the words after the command name; returns what went wrong, or nothing.
    using Command = std::function<std::optional<Error>(const std::vector<std::string>& args)>;

    ScriptRunner(Engine& engine, std::ostream& out);

    /// Adds or replaces a command.
    void addCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }
    /// Runs the whole script; stops at `quit`, at the end, at the first bad line or when reading fails.
    std::optional<Failure> run(std::istream& script);
    /// Runs one line (already stripped of its comment). Returns what went wrong, or nothing.
    std::optional<Error> runLine(std::string_view line);
    bool quitRequested() const { return quit_; }

    /// Runs `count` frames of the fixed headless frame time.
    void runFrames(long count);
    /// Called before each frame the script runs, the way a front end reads its events (empty: none).
    void setBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }

  private:
    Engine& engine_;
    std::ostream& out_;
    std::map<std::string, Command, std::less<>> commands_;
    std::function<void()> beforeFrame_;
    bool quit_ = false;
};

}  // namespace ad
