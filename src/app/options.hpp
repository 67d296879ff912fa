#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/script.hpp"
#include "game/rules/names.hpp"

namespace engine {

/// What the command line asked for.
struct AppOptions {
    bool headless = false;
    std::filesystem::path dataDir;  // empty: the user's data folder
    /// The content folder: `--assets DIR` as given, then the one found (see findAssets).
    std::filesystem::path assetsDir;
    uint64_t seed = 5489u;
    std::string script;  // a file, "-" for standard input, or empty
    std::optional<float> quitAfterSeconds;
    bool showHelp = false;
    /// Play the levels with the autoplay player and report (headless only).
    bool autoplay = false;
    int firstLevel = 1;
    int lastLevel = names::kLevelCount;
    /// Steps of the monkey player (headless only); 0: no monkey.
    long monkeySteps = 0;
    /// A replay file, or a folder of them, to play again and check (headless only).
    std::filesystem::path replay;
    /// Worker processes for --autoplay; unset: one per core.
    std::optional<int> jobs;
    /// --display-hz: the display rate the headless runner's frames pretend (frames of 1/N seconds; 60 when
    /// unset); in the window, the display's rate where the display does not say.
    std::optional<int> displayHz;
};

/// Parses the arguments; on a bad one returns nothing and sets `error`.
std::optional<AppOptions> parseArguments(const std::vector<std::string>& args, std::string& error);
/// The usage text.
const std::string& usage();
/// `$XDG_DATA_HOME/arrowdash`, or `~/.local/share/arrowdash`.
std::filesystem::path userDataDir();

/// The engine settings the command line asks for: the data folder (the user's when none is given), the
/// content folder and the seed.
Engine::Options engineOptions(const AppOptions& options, bool headless);

/// The headless runner: the game with no window and no audio device, driven by a script.
int runHeadless(const AppOptions& options);
/// --replay: plays each replay again and prints its verdict; 0 all match, 1 one differs, 2 one refused.
int runReplayCheck(const AppOptions& options);
/// The windowed game.
int runWindowed(const AppOptions& options);
/// The browser version: starts the game on the page's canvas and hands the loop to the browser (only in a
/// build for the browser).
int runBrowser(const AppOptions& options);

}  // namespace engine
