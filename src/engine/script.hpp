#pragma once

#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

/// Drives an engine from a script of input, one command a line ('#' starts a comment):
///   wait SECONDS    frames covering that much unscaled time      frames N     N frames
///   tap [X Y]       one frame with a pointer press (canvas pixels; default the screen centre)
///   key NAME        one frame with that key pressed ("escape", "a", …)
///   drag X1 Y1 X2 Y2 [FRAMES]   a held pointer from X1 Y1 to X2 Y2: a frame with the press, then FRAMES
///                   frames of moving (10 unless given); released like a tap
///   press PATH      press the button of the object at PATH (no frame runs)
///   dump prefs | dump scene [PATH] | dump log      one JSON line on the output
///   load prefs JSON replace the saved progress with JSON (the form `dump prefs` prints), then `restart`
///   quit            stop here
/// Other commands are added by the program (`screenshot`, `autoplay`, `restart`, …). Once the game has
/// asked to quit (or after `quit`), the run ends unless the next command is `restart`. A count beyond one day
/// of game time and a line longer than 1 MiB are bad lines. Frames are one display refresh long: 60 a second
/// unless the runner is given another rate.
class ScriptRunner {
  public:
    static constexpr int kDefaultDisplayHz = 60;
    /// The display rates a run may pretend to have: below 10 a frame would outlast the clock's stall cap.
    static constexpr int kMinDisplayHz = 10;
    static constexpr int kMaxDisplayHz = 1000;
    static constexpr size_t kMaxLineBytes = size_t{1} << 20;
    /// The most frames one `drag` may take.
    static constexpr long kMaxDragFrames = 600;

    struct Failure {
        int line;
        std::string message;
        /// The watch found the game broken (the message is the fault), rather than a bad line.
        bool fault = false;
        /// The command was right but could not do its work (a screenshot that cannot be written).
        bool commandFailed = false;
    };
    /// Called after every command that ran; a message means the game is broken and ends the run.
    using Watch = std::function<std::optional<std::string>()>;
    /// Called with every command line just before it runs.
    using Notice = std::function<void(std::string_view line)>;
    /// A command's handler: gets the words after the command name; returns an error message or nothing.
    using Command = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;

    ScriptRunner(Engine& engine, std::ostream& out);

    /// Adds or replaces a command.
    void addCommand(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }
    /// Drives `engine` from now on (the program's `restart` started a new one).
    void rebind(Engine& engine);
    Engine& engine() const { return *engine_; }
    /// Watches every command from now on (empty functions stop watching).
    void setWatch(Notice before, Watch after) {
        before_ = std::move(before);
        after_ = std::move(after);
    }
    /// The message of the watch after the last command, if it found the game broken.
    const std::optional<std::string>& fault() const { return fault_; }
    /// Runs the whole script; stops at `quit`, at the end, at the first bad line or the first fault.
    std::optional<Failure> run(std::istream& script);
    /// Runs one line (already stripped of its comment), then the watch. Returns an error message or
    /// nothing; a fault the watch found is in `fault()`.
    std::optional<std::string> runLine(std::string_view line);
    /// True after `quit`, or once the game has asked to quit.
    bool quitRequested() const;
    /// For a command handler whose command was right but could not do its work: returns `reason` to be
    /// returned, and the run's failure says so (not a bad line).
    std::string commandFailed(std::string reason) {
        commandFailed_ = true;
        return reason;
    }

    /// Runs `count` frames of the fixed headless frame time.
    void runFrames(long count);
    /// Runs display frames until the game has run a frame of its own (one at 60 Hz, up to a few on a faster
    /// display): what a tap, key or button did is then done.
    void runGameFrame();
    /// Frames of 1/`hz` seconds from now on (clamped into [kMinDisplayHz, kMaxDisplayHz]).
    void setDisplayRate(int hz);
    int displayRate() const { return displayHz_; }
    float frameSeconds() const { return 1.0f / static_cast<float>(displayHz_); }
    /// One day of game time: the most frames one `wait` or `frames` line may ask for.
    long maxFrames() const { return 24L * 60 * 60 * displayHz_; }
    /// Called before each frame the script runs, the way a front end reads its events (empty: none).
    void setBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }

  private:
    using Args = std::vector<std::string>;
    using Builtin = std::optional<std::string> (ScriptRunner::*)(const Args& args);

    // The commands every runner has (see the class comment); each returns an error message or nothing.
    std::optional<std::string> waitCommand(const Args& args);
    std::optional<std::string> framesCommand(const Args& args);
    std::optional<std::string> tapCommand(const Args& args);
    std::optional<std::string> dragCommand(const Args& args);
    std::optional<std::string> keyCommand(const Args& args);
    std::optional<std::string> pressCommand(const Args& args);
    std::optional<std::string> dumpCommand(const Args& args);
    std::optional<std::string> loadCommand(const Args& args);
    std::optional<std::string> quitCommand(const Args& args);

    Engine* engine_;
    std::ostream& out_;
    std::map<std::string, Command, std::less<>> commands_;
    std::function<void()> beforeFrame_;
    int displayHz_ = kDefaultDisplayHz;
    bool quit_ = false;
    Notice before_;
    Watch after_;
    std::optional<std::string> fault_;
    bool commandFailed_ = false;
};

}  // namespace engine
