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
/// Other commands are added by the program (`screenshot`, `autoplay`, …).
class ScriptRunner {
  public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    struct Failure {
        int line;
        std::string message;
    };
    /// A command's handler: gets the words after the command name; returns an error message or nothing.
    using Command = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;

    ScriptRunner(Engine& engine, std::ostream& out);

    /// Adds or replaces a command.
    void addCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }
    /// Runs the whole script; stops at `quit`, at the end, or at the first bad line.
    std::optional<Failure> run(std::istream& script);
    /// Runs one line (already stripped of its comment). Returns an error message or nothing.
    std::optional<std::string> runLine(std::string_view line);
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
