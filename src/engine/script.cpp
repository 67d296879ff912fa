/*
 * Runs text commands against an engine. The script is read line by line, comments are cut off, and
 * the first word of each line picks a handler from `commands_`, which gets the remaining words.
 * Handlers return an error message or nothing; those for input set the pointer or key state and
 * then step the engine by display frames. Each line resets `fault_` and `commandFailed_`, from
 * which the run tells a bad line, a command that could not do its work and a broken game apart.
 */
#include "engine/script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ios>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/decimal.hpp"
#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/scene_dump.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"

namespace engine {

namespace {

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole text must be a number of zero or more that fits a long: "12" gives 12, while "",
// "12x", "+5" and "-3" give nothing.
std::optional<long> parseCount(const std::string& text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string oneDay(long frames) {
    return "one day of game time (" + std::to_string(frames) + " frames)";
}

// One line of at most `limit` bytes without its newline; false at the end, or with `tooLong` set.
bool readLine(std::istream& in, std::string& line, size_t limit, bool& tooLong) {
    line.clear();
    tooLong = false;
    // Read straight from the buffer, so the limit holds byte by byte and an exception from a
    // failed read reaches the caller; the stream's own read functions would by default turn it
    // into a state bit.
    std::streambuf* buffer = in.rdbuf();
    for (;;) {
        const int ch = buffer->sbumpc();
        if (ch == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts; with nothing read, the input is at its
            // end.
            return !line.empty();
        }
        if (ch == '\n') return true;
        // Tested only once a further byte that is no newline has come, so a line of exactly
        // `limit` bytes passes.
        if (line.size() == limit) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(ch));
    }
}

// The rest of the line after the command word, so paths may hold spaces ("Canvas/Level Map").
std::string restOfLine(const std::vector<std::string>& args, size_t from) {
    // Words are joined by one space each, so a longer run of blanks in the script arrives as a
    // single space.
    std::string joined;
    for (size_t i = from; i < args.size(); ++i) joined += (i > from ? " " : "") + args[i];
    return joined;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out) : engine_(&engine), out_(out) {
    static constexpr std::pair<const char*, Builtin> kBuiltins[] = {
        {"wait", &ScriptRunner::waitCommand}, {"frames", &ScriptRunner::framesCommand},
        {"tap", &ScriptRunner::tapCommand},   {"drag", &ScriptRunner::dragCommand},
        {"key", &ScriptRunner::keyCommand},   {"press", &ScriptRunner::pressCommand},
        {"dump", &ScriptRunner::dumpCommand}, {"load", &ScriptRunner::loadCommand},
        {"quit", &ScriptRunner::quitCommand},
    };
    // The stored handlers hold this runner's address, so a copy of the runner would still drive
    // the original.
    for (const auto& [name, builtin] : kBuiltins)
        addCommand(name, [this, builtin = builtin](const Args& args) { return (this->*builtin)(args); });
}

std::optional<std::string> ScriptRunner::waitCommand(const Args& args) {
    if (args.size() != 1) return "usage: wait SECONDS";
    auto seconds = parseDecimal(args[0]);
    if (!seconds || *seconds < 0) return "wait needs a number of seconds, not '" + args[0] + "'";
    // Frames that cover the time: 0.1 s is 6 frames at 60 per second.
    const double frames = std::ceil(*seconds / frameSeconds() - 1e-6);
    // Compared as a double before the cast, since converting a value beyond the range of long is
    // undefined. At 60 Hz the limit is 5,184,000 frames.
    if (frames > static_cast<double>(maxFrames()))
        return "wait " + args[0] + " is longer than " + oneDay(maxFrames());
    runFrames(static_cast<long>(frames));
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::framesCommand(const Args& args) {
    if (args.size() != 1) return "usage: frames N";
    auto count = parseCount(args[0]);
    if (!count) return "frames needs a whole number, not '" + args[0] + "'";
    if (*count > maxFrames()) return "frames " + args[0] + " is more than " + oneDay(maxFrames());
    runFrames(*count);
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::tapCommand(const Args& args) {
    Vec2 at{540, 960};
    if (args.size() == 2) {
        auto x = parseDecimal(args[0]);
        auto y = parseDecimal(args[1]);
        if (!x || !y) return "tap takes canvas pixel coordinates X Y";
        at = {static_cast<float>(*x), static_cast<float>(*y)};
    } else if (!args.empty()) {
        return "usage: tap [X Y]";
    }
    // The game frame runs between press and release, so the game sees the pointer down; no frame
    // has run on the release when the command returns.
    engine_->input().pressPointer(at);
    runGameFrame();
    engine_->input().releasePointer(at);
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::dragCommand(const Args& args) {
    if (args.size() != 4 && args.size() != 5) return "usage: drag X1 Y1 X2 Y2 [FRAMES]";
    double at[4];
    for (size_t i = 0; i < 4; ++i) {
        const auto value = parseDecimal(args[i]);
        if (!value) return "drag takes canvas pixel coordinates X1 Y1 X2 Y2, not '" + args[i] + "'";
        at[i] = *value;
    }
    long steps = 10;
    if (args.size() == 5) {
        const auto count = parseCount(args[4]);
        if (!count || *count < 1 || *count > kMaxDragFrames)
            return "drag takes 1 to " + std::to_string(kMaxDragFrames) + " frames, not '" + args[4] + "'";
        steps = *count;
    }
    const Vec2 from{static_cast<float>(at[0]), static_cast<float>(at[1])};
    const Vec2 to{static_cast<float>(at[2]), static_cast<float>(at[3])};
    // Every argument has been checked by now, so a bad line cannot leave the pointer pressed.
    engine_->input().pressPointer(from);
    runGameFrame();
    // Starts at 1 because the press frame already showed the starting point. From x 100 to 200 in
    // 10 steps the pointer is at 110, 120 and so on, and at 200 on the last.
    for (long i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        engine_->input().movePointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        runGameFrame();
    }
    engine_->input().releasePointer(to);
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::keyCommand(const Args& args) {
    if (args.size() != 1) return "usage: key NAME";
    if (!Input::isKeyName(args[0]))
        return "unknown key '" + args[0] +
               "' (a-z, 0-9, space, return, escape, tab, shift+tab, arrows, f1-f12)";
    engine_->input().pressKey(args[0]);
    runGameFrame();
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::pressCommand(const Args& args) {
    if (args.empty()) return "usage: press PATH";
    const std::string path = restOfLine(args, 0);
    SceneObject* object = engine_->scene().findPath(path);
    if (!object) return "no object at '" + path + "'";
    Button* button = object->getComponent<Button>();
    if (!button) return "'" + path + "' has no button";
    if (!button->press()) return "the button at '" + path + "' is inactive or not interactable";
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::dumpCommand(const Args& args) {
    if (args.empty()) return "usage: dump prefs | dump scene [PATH] | dump log";
    // The size test sends extra words, as in "dump prefs x", to the usage message.
    if (args[0] == "prefs" && args.size() == 1) {
        out_ << jsonLine(engine_->settings().toJson()) << '\n';
    } else if (args[0] == "scene") {
        if (args.size() == 1) {
            out_ << jsonLine(dumpScene(engine_->scene())) << '\n';
        } else {
            const std::string path = restOfLine(args, 1);
            SceneObject* object = engine_->scene().findPath(path);
            if (!object) return "no object at '" + path + "'";
            out_ << jsonLine(dumpObject(*object)) << '\n';
        }
    } else if (args[0] == "log" && args.size() == 1) {
        for (const LogLine& line : log().lines()) out_ << jsonLine(line.text) << '\n';
    } else {
        return "usage: dump prefs | dump scene [PATH] | dump log";
    }
    // Flushed so that a program reading the output gets the dump when the command ends, not when
    // the buffer fills.
    out_.flush();
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::loadCommand(const Args& args) {
    if (args.size() < 2 || args[0] != "prefs") return "usage: load prefs JSON";
    // With `false` as the last argument the parser does not throw on bad text; it returns a
    // discarded value, tested next.
    const nlohmann::json entries = nlohmann::json::parse(restOfLine(args, 1), nullptr, false);
    if (entries.is_discarded()) return "load prefs needs one line of JSON, as dump prefs prints it";
    if (auto problem = engine_->settings().replaceWith(entries)) return "load prefs: " + *problem;
    engine_->settings().flush();
    // The progress is read as the game starts: start it again, as a player would.
    if (auto restart = commands_.find("restart"); restart != commands_.end()) return restart->second({});
    // Reached only when the program has added no `restart` command: the active scene is loaded
    // again instead.
    engine_->loadSceneNow(engine_->activeSceneName());
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::quitCommand(const Args& args) {
    if (!args.empty()) return "usage: quit";
    quit_ = true;
    return std::nullopt;
}

// Clears an earlier `quit` so that the script can go on; commands, watch, frame hook and display
// rate are kept.
void ScriptRunner::rebind(Engine& engine) {
    engine_ = &engine;
    quit_ = false;
}

bool ScriptRunner::quitRequested() const {
    return quit_ || engine_->quitRequested();
}

// Stops early once the game asks to quit. `engine_` is read on each pass, so a hook that rebinds
// the runner moves the remaining frames to the new engine, while the frame length stays the one
// read at the start.
void ScriptRunner::runFrames(long count) {
    const float seconds = frameSeconds();
    for (long i = 0; i < count && !engine_->quitRequested(); ++i) {
        if (beforeFrame_) beforeFrame_();
        engine_->frame(seconds);
    }
}

void ScriptRunner::runGameFrame() {
    // The game's own frame count shows when a display frame led to a game frame. The loop gives up
    // after displayHz_ / 10 + 1 display frames: 7 at 60 Hz, 25 at 240 Hz.
    const uint64_t from = engine_->time().frameCount();
    // A game frame needs at most 60 Hz's worth of display frames; more would be a stalled clock.
    for (int i = 0; i <= displayHz_ / 10 && engine_->time().frameCount() == from && !engine_->quitRequested();
         ++i)
        runFrames(1);
}

void ScriptRunner::setDisplayRate(int hz) {
    // The lower bound also keeps the rate above zero, as frameSeconds divides by it.
    displayHz_ = std::clamp(hz, kMinDisplayHz, kMaxDisplayHz);
}

std::optional<std::string> ScriptRunner::runLine(std::string_view line) {
    // Reset before anything can return, so both describe this line alone, even when it is blank or
    // unknown.
    fault_.reset();
    commandFailed_ = false;
    const auto parts = words(line);
    // A blank line succeeds without calling the notice or the watch.
    if (parts.empty()) return std::nullopt;
    auto it = commands_.find(parts[0]);
    if (it == commands_.end()) return "unknown command '" + parts[0] + "'";
    if (before_) before_(line);
    // Copied: the command may replace the watch.
    const Watch after = after_;
    // A command that fails returns before the watch runs, so a line yields either an error or a
    // fault, not both.
    if (auto error = it->second(std::vector<std::string>(parts.begin() + 1, parts.end()))) return error;
    if (after) fault_ = after();
    return std::nullopt;
}

std::optional<ScriptRunner::Failure> ScriptRunner::run(std::istream& script) {
    int number = 0;
    std::string line;
    bool tooLong = false;
    for (;;) {
        // Counts each line read, blank ones included, so a failure names the line as an editor
        // numbers it, from 1.
        ++number;
        bool got = false;
        try {
            got = script.rdbuf() && readLine(script, line, kMaxLineBytes, tooLong);
        } catch (const std::ios_base::failure& e) {
            // A file stream reports a read that failed (a folder, an I/O error) by throwing.
            return Failure{number, std::string("the script cannot be read: ") + e.what()};
        }
        if (tooLong) return Failure{number, "the line is longer than 1 MiB"};
        if (!got) break;
        // A '#' starts a comment wherever it stands, even within a path or JSON text.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // After a quit, blank and comment lines are skipped to look for a `restart`; a different
        // command ends the run without a failure and is not executed.
        if (quitRequested()) {
            const auto parts = words(line);
            if (parts.empty()) continue;
            if (parts[0] != "restart" || !commands_.contains("restart")) break;
        }
        if (auto error = runLine(line)) return Failure{number, *error, false, commandFailed_};
        // The command itself succeeded here, but the watch found a fault, so the failure is marked
        // as one.
        if (fault_) return Failure{number, *fault_, true};
    }
    return std::nullopt;
}

}  // namespace engine
