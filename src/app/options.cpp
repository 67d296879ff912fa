/*
 * Turns the program's arguments into an AppOptions, and that into the settings an Engine starts
 * with. The parser walks the arguments once, storing options as it meets them, and checks how they
 * combine only after the last one, so their order on the command line does not matter. A refusal
 * has one form throughout: `error` is filled with one sentence and the result is empty, so a
 * caller never sees half-parsed options. The engine settings are derived later, and only then are
 * the environment variables for the data folder read.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdlib>

#include "engine/decimal.hpp"
#include "engine/log.hpp"
#include "game/rules/names.hpp"

namespace engine {

const std::string& usage() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The level count is joined in at run time, which keeps the help in step with what
    // --levels accepts.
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

/// "A-B" or "A" with 1 <= A <= B <= the level count.
bool parseLevelRange(const std::string& text, int& first, int& last) {
    // Splits at the first dash: "3-7" gives "3" and "7", and "5" has no dash, so both ends are 5.
    // "-3" and "3-" leave one side empty, and "1-2-3" leaves "2-3" as the second number; all of
    // these are refused below.
    const auto dash = text.find('-');
    const std::string a = text.substr(0, dash);
    const std::string b = dash == std::string::npos ? a : text.substr(dash + 1);
    auto number = [](const std::string& digits, int& out) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        // from_chars stops at the first character it cannot use and still reports success, so "3x"
        // is caught only by comparing `end` with the end of the text. A number too large for an
        // int comes back as an error code.
        return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
    };
    int from = 0;
    int to = 0;
    // Three comparisons bound both ends: from >= 1 and from <= to keep `to` above zero, and to <=
    // the level count keeps `from` below it. The results are written only after this, so a refused
    // range leaves the caller's values as they were.
    if (!number(a, from) || !number(b, to) || from < 1 || to > names::kLevelCount || from > to) return false;
    first = from;
    last = to;
    return true;
}

}  // namespace

std::filesystem::path userDataDir() {
    // The base-directory rules: a relative path in these variables is invalid and ignored.
    auto absolute = [](const char* variable) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset and is passed over without a warning; only a
        // relative path earns one.
        if (!value || !*value) return std::nullopt;
        const std::filesystem::path path(value);
        if (path.is_absolute()) return path;
        log().warning(std::string(variable) + " is not an absolute folder ('" + value + "'); ignored");
        return std::nullopt;
    };
    // XDG_DATA_HOME wins over HOME and already names the data folder itself: /data gives
    // /data/arrowdash, while a HOME of /home/me gives /home/me/.local/share/arrowdash.
    if (const auto xdg = absolute("XDG_DATA_HOME")) return *xdg / "arrowdash";
    if (const auto home = absolute("HOME")) return *home / ".local" / "share" / "arrowdash";
    std::error_code ec;
    // The error-code overload does not throw. If the current folder cannot be found it returns an
    // empty path, and the result is then the relative name "arrowdash-data".
    const std::filesystem::path here = std::filesystem::current_path(ec) / "arrowdash-data";
    log().error("neither XDG_DATA_HOME nor HOME names a folder; keeping the progress in " + here.string());
    return here;
}

Engine::Options engineOptions(const AppOptions& options, bool headless) {
    Engine::Options engine;
    // userDataDir runs only when no folder was given, so its warnings about the environment do not
    // appear for a run with --data-dir.
    engine.dataDir = options.dataDir.empty() ? userDataDir() : options.dataDir;
    // With no content folder named, the default that Engine::Options sets for itself stays in
    // place.
    if (!options.assetsDir.empty()) engine.assetsDir = options.assetsDir;
    engine.seed = options.seed;
    engine.headless = headless;
    return engine;
}

std::optional<AppOptions> parseArguments(const std::vector<std::string>& args, std::string& error) {
    AppOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the option, whatever it looks like: in "--script --headless"
        // the script's name is "--headless". Moving `i` on makes the loop skip the value, while
        // `arg` stays bound to the option's own name for the messages. On null the error is
        // already set, so the branches below just return.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument beside --help is still refused.
            options.showHelp = true;
        } else if (arg == "--data-dir") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // An empty folder name would fall back to the player's own progress.
            if (v->empty()) {
                error = "--data-dir needs a folder, not an empty name";
                return std::nullopt;
            }
            options.dataDir = *v;
        } else if (arg == "--assets") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--assets needs a folder";
                return std::nullopt;
            }
            options.assetsDir = *v;
        } else if (arg == "--seed") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), options.seed);
            // The seed is unsigned, so a minus sign is refused, as is a number beyond 64 bits.
            // Zero is a valid seed.
            if (ec != std::errc() || end != v->data() + v->size()) {
                error = "--seed needs a whole number, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (arg == "--script") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            options.script = *v;
        } else if (arg == "--quit-after") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const std::optional<double> seconds = parseDecimal(*v);
            // Zero passes and differs from leaving the option out, because the field is an
            // optional.
            if (!seconds || *seconds < 0) {
                error = "--quit-after needs a number of seconds, not '" + *v + "'";
                return std::nullopt;
            }
            options.quitAfterSeconds = static_cast<float>(*seconds);
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--levels") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (!parseLevelRange(*v, options.firstLevel, options.lastLevel)) {
                error = "--levels needs a range A-B of levels from 1 to " +
                        std::to_string(names::kLevelCount) + ", not '" + *v + "'";
                return std::nullopt;
            }
        } else if (arg == "--monkey") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), options.monkeySteps);
            // Zero has to be refused here: monkeySteps == 0 means no monkey, and runHeadless would
            // go on to an ordinary run.
            if (ec != std::errc() || end != v->data() + v->size() || options.monkeySteps < 1) {
                error = "--monkey needs a number of steps of at least 1, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (arg == "--display-hz") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // Read into a plain int first, so the optional is set only once the number has passed
            // its range check.
            int hz = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), hz);
            if (ec != std::errc() || end != v->data() + v->size() || hz < ScriptRunner::kMinDisplayHz ||
                hz > ScriptRunner::kMaxDisplayHz) {
                error = "--display-hz needs a whole number of frames a second from " +
                        std::to_string(ScriptRunner::kMinDisplayHz) + " to " +
                        std::to_string(ScriptRunner::kMaxDisplayHz) + ", not '" + *v + "'";
                return std::nullopt;
            }
            options.displayHz = hz;
        } else if (arg == "--replay") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // An empty path means no replay was asked for, so runHeadless would pass over the
            // option without a word.
            if (v->empty()) {
                error = "--replay needs a replay file or a folder of them";
                return std::nullopt;
            }
            options.replay = *v;
        } else if (arg == "--jobs") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            int jobs = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), jobs);
            if (ec != std::errc() || end != v->data() + v->size() || jobs < 1 || jobs > kMaxJobs) {
                error = "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" + *v +
                        "'";
                return std::nullopt;
            }
            options.jobs = jobs;
        } else {
            // Options are matched as whole words, so "--seed=5" ends up here, as does a bare file
            // name.
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
    }
    if (options.autoplay && !options.headless) {
        error = "--autoplay needs --headless";
        return std::nullopt;
    }
    // runHeadless picks the first mode that is set, in the order autoplay, monkey, replay, script.
    // Without this check and the next, the options of the losing mode would be dropped silently.
    if (options.monkeySteps > 0 && (!options.headless || options.autoplay || !options.script.empty())) {
        error = "--monkey needs --headless, without --autoplay or --script";
        return std::nullopt;
    }
    if (!options.replay.empty() &&
        (!options.headless || options.autoplay || options.monkeySteps > 0 || !options.script.empty())) {
        error = "--replay needs --headless, without --autoplay, --monkey or --script";
        return std::nullopt;
    }
    // Tests whether the option was given, not its value: "--jobs 1" without --autoplay is refused
    // too.
    if (options.jobs && !options.autoplay) {
        error = "--jobs needs --autoplay";
        return std::nullopt;
    }
    // An unset --jobs counts as 1 here, although it otherwise means one per core. That holds
    // because runCampaignCheck, given a data folder, plays all levels in one engine and does not
    // read `jobs`.
    if (options.jobs.value_or(1) > 1 && !options.dataDir.empty()) {
        error = "--jobs above 1 needs the progress in memory: with --data-dir the levels share one store";
        return std::nullopt;
    }
    // Any given rate is refused, even 60, since only the option's presence is tested.
    if (options.displayHz && options.autoplay) {
        error = "--display-hz is not for --autoplay: the campaign check plays at 60 frames a second";
        return std::nullopt;
    }
    if (!options.script.empty() && !options.headless) {
        error = "--script needs --headless";
        return std::nullopt;
    }
    return options;
}

}  // namespace engine
