/*
 * Drives the game with random player input through the script runner until the asked steps are
 * done, a fault appears or a command is refused. runMonkey builds one Monkey, whose run loads a
 * starting store, turns the checks on and loops over weighted random steps. Each input passes
 * through exec, which records the command before running it and keeps a failure as text in fault_
 * or refused_; its false return travels up through the step and ends the loop. finish then reads
 * those two texts to choose the report, the exit status and whether the replay script stays on
 * disk.
 */
#include "autoplay/monkey.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "autoplay/sound_state.hpp"
#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/scene_object.hpp"
#include "engine/script.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/character_manager.hpp"
#include "game/rules/progress.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ARROWDASH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARROWDASH_SANITIZED 1
#endif
#endif
#ifdef ARROWDASH_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace engine {

namespace {

using Rng = std::mt19937_64;

/// A whole number from `low` to `high`, both included.
int between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(Rng& rng, double p) {
    return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

nlohmann::json intEntry(int value) {
    return {{"kind", "int"}, {"value", value}};
}

// The monkey's own draws are kept apart from the game's, which the engine seeds with the same number.
Rng monkeyRng(uint64_t seed, uint64_t stream) {
    // std::seed_seq keeps 32 bits of each value, so the seed goes in as two halves. With one seed,
    // stream 1 feeds the steps and stream 2 the starting progress, so a change in the draws of one
    // leaves the other as it was.
    std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                           static_cast<uint32_t>(stream)};
    return Rng(sequence);
}

/// The kinds of step, with their weights out of 100.
enum class StepKind { Button, AnyTap, Space, Escape, Erase, Wait, Autoplay, Key, Pad, Drag, Restart };
struct Weighted {
    StepKind kind;
    int weight;
};
// The weights add up to 100, so each reads as a percentage. pick sums them itself, but a new kind
// also needs its case in step.
constexpr Weighted kSteps[] = {{StepKind::Button, 30},   {StepKind::AnyTap, 8}, {StepKind::Space, 9},
                               {StepKind::Escape, 4},    {StepKind::Erase, 2},  {StepKind::Wait, 21},
                               {StepKind::Autoplay, 16}, {StepKind::Key, 4},    {StepKind::Pad, 3},
                               {StepKind::Drag, 2},      {StepKind::Restart, 1}};

/// The keys a keyboard player uses besides Space and Escape: the focus moves, Enter, the pause.
constexpr const char* kKeys[] = {"tab", "shift+tab", "return", "p", "up", "down", "left", "right"};
/// The pad's buttons, as the `gamepad press` command names them.
constexpr const char* kPadButtons[] = {"a", "b", "start", "back", "dpup", "dpdown", "dpleft", "dpright"};

/// Frames run in one command at most, so the sound state is checked at least twice a second.
constexpr long kChunkFrames = 30;

/// The line of the label under the button, or empty.
std::string buttonCaption(const Button& button) {
    for (Text* label : button.object().getComponentsInChildren<Text>(true)) return label->text();
    return {};
}

std::string tapLine(Vec2 at) {
    char line[64];
    std::snprintf(line, sizeof line, "tap %.1f %.1f", at.x, at.y);
    return line;
}

/// One run of the monkey.
class Monkey {
  public:
    Monkey(ScriptRunner& runner, const MonkeyOptions& options, std::ostream& out)
        : runner_(runner), options_(options), out_(out), rng_(monkeyRng(options.seed, 1)) {}

    // The starting store goes in through exec as a `load prefs` line, so the replay script carries
    // it and does not depend on what the data folder held.
    int run() {
        replayPath_ = replayPathFor(options_.dataDir);
        replay_.open(replayPath_, std::ios::trunc);
        if (!replay_) {
            out_ << "monkey: cannot write the replay script " << replayPath_.string() << std::endl;
            return 2;
        }
        replay_ << "# arrowdash monkey, seed " << options_.seed << ", " << options_.steps
                << " steps. Replay:\n"
                << "#   arrowdash --headless --seed " << options_.seed << rateFlag()
                << " --data-dir SCRATCH --script " << replayPath_.string() << "\n";
        installDeathReport();
        const nlohmann::json start = options_.fromStore ? runner_.engine().settings().toJson()
                                                        : randomProgress(runner_.engine(), options_.seed);
        if (!exec("load prefs " + jsonLine(start)) || !exec("check on")) return finish();
        // The member is the loop counter so that a failure report names the step under way. The
        // loop leaves it one past the last step, 101 after 100 steps, hence the reset below.
        for (steps_ = 1; steps_ <= options_.steps; ++steps_)
            if (!step()) return finish();
        steps_ = options_.steps;
        return finish();
    }

    /// What a sanitizer report ends with: the fault, the replay and the summary.
    void reportDeath() {
        replay_.flush();
        std::fprintf(stdout, "fault: sanitizer: the report above, at step %ld\n", steps_);
        std::fprintf(stdout, "monkey: replay written to %s\n", replayPath_.string().c_str());
        std::fprintf(stdout, "%s\n", summary(1).c_str());
        std::fflush(stdout);
    }

  private:
    /// The display rate of the run, for the replay's command line (the default says nothing).
    std::string rateFlag() const {
        const int hz = runner_.displayRate();
        return hz == ScriptRunner::kDefaultDisplayHz ? std::string() : " --display-hz " + std::to_string(hz);
    }

    // `/tmp/run` gives `/tmp/run-replay.txt`. A trailing slash leaves the normalized path with an
    // empty file name, so it is dropped first; otherwise the file would land inside the folder as
    // `-replay.txt`.
    static std::filesystem::path replayPathFor(std::filesystem::path dir) {
        dir = dir.lexically_normal();
        if (dir.filename().empty()) dir = dir.parent_path();
        return dir.parent_path() / (dir.filename().string() + "-replay.txt");
    }

    // The sanitizer takes a plain function pointer, so the callback can capture nothing and
    // reaches the run through the static dying_. finish clears that pointer before the Monkey goes
    // away.
    void installDeathReport() {
#ifdef ARROWDASH_SANITIZED
        dying_ = this;
        __sanitizer_set_death_callback([] {
            if (dying_) dying_->reportDeath();
        });
#endif
    }

    Engine& engine() {
        return runner_.engine();
    }

    /// Runs one command and records it; false once the run is over (a fault or a refused command).
    bool exec(const std::string& line) {
        // The line is written and flushed before it runs, so a command that brings the process
        // down is still the last one in the replay.
        replay_ << line << '\n';
        replay_.flush();
        // A restart starts the game without the pad.
        if (line == "restart") padAttached_ = false;
        std::optional<std::string> error;
        try {
            error = runner_.runLine(line);
        } catch (const std::exception& e) {
            fault_ = "fault: exception: " + std::string(e.what()) + " (at '" + line.substr(0, 60) + "')";
            return false;
        }
        if (error) {
            refused_ = "monkey: the runner refused '" + line.substr(0, 80) + "': " + *error;
            return false;
        }
        if (runner_.fault()) {
            fault_ = *runner_.fault();
            return false;
        }
        noteLevels();
        // The player left the game: start it again, as they would.
        if (runner_.quitRequested()) return exec("restart");
        return true;
    }

    /// Runs `frames` frames in chunks.
    bool frames(long frames) {
        // 75 frames run as 30, 30 and 15, and a failure in one chunk skips the rest. A count of
        // zero sends no command and succeeds.
        while (frames > 0) {
            const long now = std::min(frames, kChunkFrames);
            if (!exec("frames " + std::to_string(now))) return false;
            frames -= now;
        }
        return true;
    }

    // atoi gives 0 for a name without a number after the prefix, which the range check drops. This
    // runs between commands, so a level entered and left within one command is not counted, and
    // the set counts a revisited level once.
    void noteLevels() {
        for (SceneObject* root : engine().scene().findAllWithTag("Level")) {
            const std::string& name = root->name();
            if (name.rfind("Level", 0) != 0) continue;
            const int number = std::atoi(name.c_str() + 5);
            if (number >= 1 && number <= progress::kLevelCount) levels_.insert(number);
        }
    }

    // Draws a kind in proportion to its weight. A roll of 35 is not below the first row's 30 and
    // leaves 5, which is below the second row's 8, so AnyTap comes out.
    StepKind pick() {
        int total = 0;
        for (const Weighted& w : kSteps) total += w.weight;
        int roll = between(rng_, 0, total - 1);
        for (const Weighted& w : kSteps) {
            if (roll < w.weight) return w.kind;
            roll -= w.weight;
        }
        return StepKind::Wait;
    }

    bool step() {
        switch (pick()) {
            case StepKind::Button:
                return tapButton();
            case StepKind::AnyTap:
                return exec(tapLine({static_cast<float>(between(rng_, 0, 1079)),
                                     static_cast<float>(between(rng_, 0, 1919))}));
            case StepKind::Space:
                return exec("key space");
            case StepKind::Escape:
                return exec("key escape");
            case StepKind::Erase:
                return erase();
            // The exponent is drawn evenly from 0 to ln 300, so short waits prevail: the middle
            // draw gives e^2.85, about 17 frames.
            case StepKind::Wait:
                // One frame to five seconds, most of them short.
                return frames(
                    std::lround(std::exp(std::uniform_real_distribution<double>(0, std::log(300))(rng_))));
            case StepKind::Autoplay:
                return exec("autoplay on") && frames(between(rng_, 2, 40) * 60) && exec("autoplay off");
            case StepKind::Key:
                return exec(std::string("key ") +
                            kKeys[between(rng_, 0, static_cast<int>(std::size(kKeys)) - 1)]);
            case StepKind::Pad:
                return pad();
            case StepKind::Drag:
                return drag();
            case StepKind::Restart:
                return exec("restart");
        }
        return true;
    }

    /// The pad: plugged in first, then a button, a push of the stick, or now and then unplugged.
    bool pad() {
        // The flag follows the game's pad, so a pad step without one only attaches it and presses
        // nothing. exec clears the flag on a restart.
        if (!padAttached_) {
            padAttached_ = true;
            return exec("gamepad attach");
        }
        const int roll = between(rng_, 0, 19);
        if (roll == 0) {
            padAttached_ = false;
            return exec("gamepad detach");
        }
        if (roll == 1) {
            // A push takes one of four directions: when x is 0 a coin makes y 1 or -1, otherwise y
            // is 0, so it is neither diagonal nor empty. The stick is centred again before the
            // step ends.
            const int x = between(rng_, -1, 1), y = x == 0 ? (chance(rng_, 0.5) ? 1 : -1) : 0;
            return exec("gamepad stick " + std::to_string(x) + " " + std::to_string(y)) &&
                   exec("gamepad stick 0 0");
        }
        return exec(std::string("gamepad press ") +
                    kPadButtons[between(rng_, 0, static_cast<int>(std::size(kPadButtons)) - 1)]);
    }

    /// A swipe, mostly sideways across the level map's pages, now and then anywhere.
    bool drag() {
        const int x1 = between(rng_, 60, 1020), y1 = between(rng_, 480, 1600);
        const bool sideways = chance(rng_, 0.8);
        // A start at x 900 with a shift of 600 is clamped to 1079. The sideways y needs no clamp,
        // since 480 - 60 and 1600 + 60 both lie within 0 to 1919.
        const int x2 = sideways ? std::clamp(x1 + between(rng_, -900, 900), 0, 1079) : between(rng_, 0, 1079);
        const int y2 = sideways ? y1 + between(rng_, -60, 60) : between(rng_, 0, 1919);
        return exec("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                    std::to_string(y2) + " " + std::to_string(between(rng_, 3, 30)));
    }

    /// A tap at the centre of a shown button that takes it; a frame when there is none.
    bool tapButton() {
        std::vector<ShownButton> pressable;
        for (const ShownButton& shown : shownButtons(engine()))
            if (!shown.blocker) pressable.push_back(shown);
        if (pressable.empty()) return frames(1);
        const ShownButton& chosen =
            pressable[static_cast<size_t>(between(rng_, 0, static_cast<int>(pressable.size()) - 1))];
        // The path is read before the tap runs, while the button found above still exists.
        buttons_.insert(chosen.button->object().path());
        return exec(tapLine(chosen.centre));
    }

    /// A, then an answer to the erase dialog when one shows: Keep, Erase or Escape.
    bool erase() {
        if (!exec("key a")) return false;
        const ShownButton* keep = nullptr;
        const ShownButton* erase = nullptr;
        // keep and erase point into this vector, so it has to live until the tap is sent.
        const std::vector<ShownButton> shown = shownButtons(engine());
        for (const ShownButton& button : shown) {
            if (button.blocker) continue;
            const std::string caption = buttonCaption(*button.button);
            if (caption == "Keep") keep = &button;
            if (caption == "Erase") erase = &button;
        }
        if (!keep || !erase) return true;
        const int answer = between(rng_, 0, 9);
        // Answers 0 to 3 tap Keep and 4 to 6 tap Erase; 7 to 9 press Escape, and this choice then
        // goes unused.
        const ShownButton& chosen = answer < 4 ? *keep : *erase;
        if (answer >= 7) return exec("key escape");
        buttons_.insert(chosen.button->object().path());
        return exec(tapLine(chosen.centre));
    }

    std::string summary(int faults) const {
        return "monkey: " + std::to_string(steps_) + " steps, " + std::to_string(buttons_.size()) +
               " distinct buttons, " + std::to_string(levels_.size()) + " levels entered, " +
               std::to_string(faults) + " faults";
    }

    // A refusal is tested first and counts as zero faults with status 2; a fault gives status 1.
    // Both keep the replay script and print its path, while a run with neither deletes it.
    int finish() {
#ifdef ARROWDASH_SANITIZED
        dying_ = nullptr;
#endif
        replay_.close();
        if (!refused_.empty()) {
            out_ << refused_ << '\n'
                 << "monkey: replay written to " << replayPath_.string() << '\n'
                 << summary(0) << std::endl;
            return 2;
        }
        if (!fault_.empty()) {
            out_ << fault_ << '\n'
                 << "monkey: replay written to " << replayPath_.string() << " (arrowdash --headless --seed "
                 << options_.seed << rateFlag() << " --data-dir SCRATCH --script " << replayPath_.string()
                 << ")\n"
                 << summary(1) << std::endl;
            return 1;
        }
        std::error_code ignored;
        std::filesystem::remove(replayPath_, ignored);
        out_ << summary(0) << std::endl;
        return 0;
    }

#ifdef ARROWDASH_SANITIZED
    static inline Monkey* dying_ = nullptr;
#endif

    ScriptRunner& runner_;
    const MonkeyOptions& options_;
    std::ostream& out_;
    // Each draw shifts the ones after it, so adding, removing or reordering one changes what a
    // given seed plays. The replay script holds finished commands and does not depend on this.
    Rng rng_;
    std::filesystem::path replayPath_;
    std::ofstream replay_;
    long steps_ = 0;
    std::set<std::string> buttons_;
    std::set<int> levels_;
    std::string fault_;
    std::string refused_;
    bool padAttached_ = false;
};

}  // namespace

nlohmann::json randomProgress(Engine& engine, uint64_t seed) {
    Rng rng = monkeyRng(seed, 2);
    nlohmann::json store = nlohmann::json::object();
    // Now and then a first start.
    if (chance(rng, 0.08)) return store;

    const int roll = between(rng, 0, 3);
    // One roll in four gives an early level, 1 to 10, one gives 130 or more, and the other two
    // give any level, so both ends come up more often than in an even draw.
    const int best = roll == 0   ? between(rng, 1, 10)
                     : roll == 3 ? between(rng, 130, progress::kLevelCount)
                                 : between(rng, 1, progress::kLevelCount);
    store[progress::kValueMaxLevel] = intEntry(best);
    store[progress::kValuePlayLevel] = intEntry(between(rng, 0, best - 1));
    if (best > 1 || chance(rng, 0.5)) store[progress::kHelpPanel] = intEntry(1);

    // Every level below the best was finished at least once.
    int banked = 0;
    for (int n = 1; n < best; ++n) {
        // A negative count would put the upper bound of the draw below its lower one, which the
        // distribution does not allow.
        const int total = std::max(0, levelDiamondCount(engine, n));
        const int taken = chance(rng, 0.5) ? total : between(rng, 0, total);
        store[progress::itemsCountLevel(n)] = intEntry(taken);
        store[progress::itemsLevel(n)] = {{"kind", "string"}, {"value", taken == total ? "True" : "False"}};
        banked += taken;
    }
    // Each purchase costs 200 and the banked diamonds limit their number: 950 allow 0 to 4, and 3
    // of them leave 350, so the total cannot go negative.
    const int purchases = between(rng, 0, banked / 200);
    store[progress::kDiamondTotal] = intEntry(banked - 200 * purchases);
    store[progress::kSnail] = intEntry(between(rng, 0, 6));

    // The characters the best level opens, and the sign-in one; the unlocks of passed levels are recorded.
    const bool signedIn = chance(rng, 0.5);
    // Character 0 is open from the start, so the list is not empty and the choice below always has
    // a candidate.
    std::vector<int> open{0};
    for (int k = 1; k <= 18; ++k) {
        const int level = CharacterManager::unlockLevel(k);
        if (level > best) continue;
        open.push_back(k);
        // A character that opens exactly at the best level joins the list without the mark,
        // because that level is not passed yet.
        if (level < best) store[progress::unlocked(k - 1)] = intEntry(1);
    }
    if (signedIn) {
        store[progress::kFBCharacter] = intEntry(1);
        store[progress::unlocked(18)] = intEntry(1);
        open.push_back(CharacterManager::kCharacters - 1);
    }
    // After the shuffle the first `chosen` entries are the selection, which makes them distinct.
    // kCheck stores their number and kRandomNumber one of them.
    std::shuffle(open.begin(), open.end(), rng);
    const int chosen =
        chance(rng, 0.6) ? 1 : between(rng, 1, std::min<int>(5, static_cast<int>(open.size())));
    for (size_t i = 0; i < open.size(); ++i) {
        const bool in = static_cast<int>(i) < chosen;
        // Characters left out get an explicit 0 about half the time and no entry otherwise, so the
        // game meets both forms.
        if (in || chance(rng, 0.5)) store[progress::choosed(open[i])] = intEntry(in ? 1 : 0);
    }
    store[progress::kCheck] = intEntry(chosen);
    store[progress::kRandomNumber] = intEntry(open[static_cast<size_t>(between(rng, 0, chosen - 1))]);
    store[progress::kVolum] = {{"kind", "float"}, {"value", chance(rng, 0.7) ? 1.0 : 0.0}};
    return store;
}

int runMonkey(ScriptRunner& runner, const MonkeyOptions& options, std::ostream& out) {
    Monkey monkey(runner, options, out);
    return monkey.run();
}

}  // namespace engine
