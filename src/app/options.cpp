#include "app/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "engine/decimal.hpp"
#include "engine/log.hpp"
#include "game/rules/names.hpp"

namespace engine {

const std::string& usage() {
    static const std::string text =
        std::string(
            "usage: arrowdash [--headless] [--data-dir DIR] [--assets DIR] [--seed N] [--script FILE|-]\n"
            "                 [--quit-after SECONDS] [--autoplay [--levels A-B] [--jobs N]]\n"
            "                 [--monkey STEPS] [--display-hz N] [--replay FILE|DIR]\n"
            "  --headless          run with no window and no audio device, 60 frames per game second\n"
            "  --display-hz N      headless: frames of 1/N s, as on a display of N Hz (default 60; 10 to\n"
            "                      1000; the game runs at the same speed); in the window: the display's\n"
            "                      rate where the display does not say (the frame cap without vsync)\n"
            "  --data-dir DIR      keep the saved progress in DIR (default: the user's data folder)\n"
            "  --assets DIR        take the game's content from DIR (default: $ARROWDASH_ASSETS, else the\n"
            "                      folder beside the program: assets/ or ../share/arrowdash)\n"
            "  --seed N            seed every random draw\n"
            "  --script FILE|-     drive the headless run with a script (- reads standard input)\n"
            "  --quit-after S      leave the windowed game after S seconds\n"
            "  --autoplay          play levels from the map with the autoplay player and report each one;\n"
            "                      exit status 0 only when every level was finished (headless only; the\n"
            "                      progress stays in memory unless --data-dir is given)\n"
            "  --levels A-B        the levels --autoplay plays (default 1-") +
        std::to_string(names::kLevelCount) +
        ")\n"
        "  --jobs N            play the levels in N processes at once (default: one per core); each\n"
        "                      level is played on its own from the map; with --data-dir the levels are\n"
        "                      played in one run on that store, so N must be 1\n"
        "  --monkey STEPS      play STEPS random steps from a random progress drawn from --seed (or from\n"
        "                      the store in --data-dir), check the game after each, and on a fault\n"
        "                      write a replay script beside the data folder; exit status 1 on a fault\n"
        "  --replay FILE|DIR   play a recorded run again (every .json replay in DIR) and print one JSON\n"
        "                      line each; exit status 0 when each outcome matches the recorded one, 1\n"
        "                      when one differs, 2 when one cannot be read or is of another format\n"
        "                      version or other content (headless only)\n";
    return text;
}

namespace {

// More worker processes than this only cost memory.
constexpr int kMaxJobs = 256;

/// The whole of `text` as a number in decimal.
template <class Number>
bool wholeNumber(const std::string& text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

/// "A-B" or "A" with 1 <= A <= B <= the level count.
bool parseLevelRange(const std::string& text, int& first, int& last) {
    const auto dash = text.find('-');
    const std::string a = text.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    int from = 0;
    int to = 0;
    if (!wholeNumber(a, from) || !wholeNumber(b, to) || from < 1 || to > names::kLevelCount || from > to)
        return false;
    first = from;
    last = to;
    return true;
}

/// What an option makes of its value: nothing when it is good, else the reason.
using Problem = std::optional<std::string>;

/// An option that switches something on.
struct Flag {
    std::string_view name;
    bool AppOptions::*field;
};

const Flag kFlags[] = {
    {"--headless", &AppOptions::headless},
    {"--help", &AppOptions::showHelp},
    {"-h", &AppOptions::showHelp},
    {"--autoplay", &AppOptions::autoplay},
};

/// An option with a value (the next argument): its name and what it makes of the value.
struct ValueOption {
    std::string_view name;
    Problem (*apply)(AppOptions& options, const std::string& value);
};

const ValueOption kValueOptions[] = {
    {"--data-dir",
     [](AppOptions& o, const std::string& v) -> Problem {
         // An empty folder name would fall back to the player's own progress.
         if (v.empty()) return "--data-dir needs a folder, not an empty name";
         o.dataDir = v;
         return std::nullopt;
     }},
    {"--assets",
     [](AppOptions& o, const std::string& v) -> Problem {
         if (v.empty()) return "--assets needs a folder";
         o.assetsDir = v;
         return std::nullopt;
     }},
    {"--seed",
     [](AppOptions& o, const std::string& v) -> Problem {
         if (!wholeNumber(v, o.seed)) return "--seed needs a whole number, not '" + v + "'";
         return std::nullopt;
     }},
    {"--script",
     [](AppOptions& o, const std::string& v) -> Problem {
         o.script = v;
         return std::nullopt;
     }},
    {"--quit-after",
     [](AppOptions& o, const std::string& v) -> Problem {
         const std::optional<double> seconds = parseDecimal(v);
         if (!seconds || *seconds < 0) return "--quit-after needs a number of seconds, not '" + v + "'";
         o.quitAfterSeconds = static_cast<float>(*seconds);
         return std::nullopt;
     }},
    {"--levels",
     [](AppOptions& o, const std::string& v) -> Problem {
         if (!parseLevelRange(v, o.firstLevel, o.lastLevel))
             return "--levels needs a range A-B of levels from 1 to " + std::to_string(names::kLevelCount) +
                    ", not '" + v + "'";
         return std::nullopt;
     }},
    {"--monkey",
     [](AppOptions& o, const std::string& v) -> Problem {
         if (!wholeNumber(v, o.monkeySteps) || o.monkeySteps < 1)
             return "--monkey needs a number of steps of at least 1, not '" + v + "'";
         return std::nullopt;
     }},
    {"--display-hz",
     [](AppOptions& o, const std::string& v) -> Problem {
         int hz = 0;
         if (!wholeNumber(v, hz) || hz < ScriptRunner::kMinDisplayHz || hz > ScriptRunner::kMaxDisplayHz)
             return "--display-hz needs a whole number of frames a second from " +
                    std::to_string(ScriptRunner::kMinDisplayHz) + " to " +
                    std::to_string(ScriptRunner::kMaxDisplayHz) + ", not '" + v + "'";
         o.displayHz = hz;
         return std::nullopt;
     }},
    {"--replay",
     [](AppOptions& o, const std::string& v) -> Problem {
         if (v.empty()) return "--replay needs a replay file or a folder of them";
         o.replay = v;
         return std::nullopt;
     }},
    {"--jobs",
     [](AppOptions& o, const std::string& v) -> Problem {
         int jobs = 0;
         if (!wholeNumber(v, jobs) || jobs < 1 || jobs > kMaxJobs)
             return "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" + v + "'";
         o.jobs = jobs;
         return std::nullopt;
     }},
};

/// The options that do not go together, checked once every argument is read.
Problem conflictOf(const AppOptions& options) {
    if (options.autoplay && !options.headless) return "--autoplay needs --headless";
    if (options.monkeySteps > 0 && (!options.headless || options.autoplay || !options.script.empty()))
        return "--monkey needs --headless, without --autoplay or --script";
    if (!options.replay.empty() &&
        (!options.headless || options.autoplay || options.monkeySteps > 0 || !options.script.empty()))
        return "--replay needs --headless, without --autoplay, --monkey or --script";
    if (options.jobs && !options.autoplay) return "--jobs needs --autoplay";
    if (options.jobs.value_or(1) > 1 && !options.dataDir.empty())
        return "--jobs above 1 needs the progress in memory: with --data-dir the levels share one store";
    if (options.displayHz && options.autoplay)
        return "--display-hz is not for --autoplay: the campaign check plays at 60 frames a second";
    if (!options.script.empty() && !options.headless) return "--script needs --headless";
    return std::nullopt;
}

}  // namespace

std::filesystem::path userDataDir() {
    // The base-directory rules: a relative path in these variables is invalid and ignored.
    auto absolute = [](const char* variable) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(variable);
        if (!value || !*value) return std::nullopt;
        const std::filesystem::path path(value);
        if (path.is_absolute()) return path;
        log().warning(std::string(variable) + " is not an absolute folder ('" + value + "'); ignored");
        return std::nullopt;
    };
    if (const auto xdg = absolute("XDG_DATA_HOME")) return *xdg / "arrowdash";
    if (const auto home = absolute("HOME")) return *home / ".local" / "share" / "arrowdash";
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec) / "arrowdash-data";
    log().error("neither XDG_DATA_HOME nor HOME names a folder; keeping the progress in " + here.string());
    return here;
}

Engine::Options engineOptions(const AppOptions& options, bool headless) {
    Engine::Options engine;
    engine.dataDir = options.dataDir.empty() ? userDataDir() : options.dataDir;
    if (!options.assetsDir.empty()) engine.assetsDir = options.assetsDir;
    engine.seed = options.seed;
    engine.headless = headless;
    return engine;
}

/// The entry of `table` named `name`, or nullptr.
template <class Entry, size_t N>
const Entry* named(const Entry (&table)[N], std::string_view name) {
    for (const Entry& entry : table)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::optional<AppOptions> parseArguments(const std::vector<std::string>& args, std::string& error) {
    AppOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const Flag* flag = named(kFlags, arg)) {
            options.*flag->field = true;
            continue;
        }
        const ValueOption* option = named(kValueOptions, arg);
        if (!option) {
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (Problem problem = option->apply(options, args[++i])) {
            error = *problem;
            return std::nullopt;
        }
    }
    if (Problem problem = conflictOf(options)) {
        error = *problem;
        return std::nullopt;
    }
    return options;
}

}  // namespace engine
