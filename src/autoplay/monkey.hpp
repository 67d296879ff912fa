#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>

#include <nlohmann/json.hpp>

namespace engine {

class Engine;
class ScriptRunner;

/// What the monkey player is asked for.
struct MonkeyOptions {
    /// Steps to take.
    long steps = 0;
    /// Draws the starting progress and every step; the engine runs with the same seed.
    uint64_t seed = 0;
    /// The data folder the game runs in; the replay script is written beside it.
    std::filesystem::path dataDir;
    /// Start from the store the data folder holds, rather than from a progress drawn from the seed.
    bool fromStore = false;
};

/// A random but valid saved progress, as `dump prefs` prints it: the highest level (1 to 144, now and then
/// a first start), each passed level's best diamonds and its all-diamonds mark, the diamond total less
/// some purchases, snails, the characters the highest level opens (and the sign-in one) with a non-empty
/// choice among them, the sound switch and the help panel seen or not. Reads the level templates of
/// `engine` for their diamonds.
nlohmann::json randomProgress(Engine& engine, uint64_t seed);

/// Plays the game at random through `runner`, the headless runner's own commands, from the progress of
/// `options`: taps at the centre of shown, pressable buttons, taps anywhere, Space, Escape, the keyboard's
/// focus keys, Enter and P, a gamepad (plugged in and out, its buttons and stick), drags, A with an answer
/// to its dialog, restarts, waits and stretches of autoplay. The runner checks the sound state after every
/// command (`check on`); a quit is followed by `restart`. Every command goes to a replay script beside the
/// data folder as it runs; on the first fault the monkey prints `fault: NAME: details` and the replay's
/// path. Ends with one line `monkey: N steps, N distinct buttons, N levels entered, N faults`. Returns the
/// exit status: 0 sound, 1 a fault, 2 a command the runner refused.
int runMonkey(ScriptRunner& runner, const MonkeyOptions& options, std::ostream& out);

}  // namespace engine
