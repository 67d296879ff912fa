#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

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
    /// Plays a recorded run's replay file again in a game of its own (the game's components are one of a
    /// kind in a process, so not beside the monkey's): the first difference from the recorded outcome, or
    /// nothing when it came out the same. Empty: the runs are not checked.
    std::function<std::optional<std::string>(const std::filesystem::path& file)> checkRun;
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
/// command (`check on`); a quit is followed by `restart`. Each run the game records (a fall, the end of the
/// game, a run left for the map) is played again at once from its replay file in the data folder with
/// `options.checkRun`; a run that does not replay to its recorded outcome is the fault `replay-differs`
/// (its file, level, seed and first difference). Every command goes to a replay script beside the data
/// folder as it runs; on the first fault the monkey prints `fault: NAME: details` and the replay's path.
/// Ends with a line `monkey: N recorded runs played again` (when they are checked) and one line
/// `monkey: N steps, N distinct buttons, N levels entered, N faults`. Returns the exit status: 0 sound,
/// 1 a fault, 2 a command the runner refused.
int runMonkey(ScriptRunner& runner, const MonkeyOptions& options, std::ostream& out);

}  // namespace engine
