#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/rect_transform.hpp"
#include "engine/vec.hpp"

namespace engine {

class Button;
class Engine;
class SceneObject;
class TextMeasure;

/// A broken invariant: its name and what was seen.
struct Fault {
    std::string name;
    std::string details;
    /// "fault: NAME: details".
    std::string line() const { return "fault: " + name + ": " + details; }
};

/// A button of a shown canvas whose centre is on the screen, and what a tap at that centre reaches.
struct ShownButton {
    Button* button;
    Rect rect;
    Vec2 centre;
    /// The topmost widget at the centre when it is not this button's (nullptr: the tap presses it).
    SceneObject* blocker;
    /// The blocker covers the button on purpose: a full-screen layer, or a plain panel over the whole
    /// button in the same canvas (a lock cover, a sub-panel).
    bool coveredOnPurpose;
};

/// The interactable buttons of the shown canvases whose centre is on the screen, in draw order. Valid until
/// the scene changes.
std::vector<ShownButton> shownButtons(Engine& engine);

/// The diamonds the template of level `number` holds (the children of its "Diamond" group); -1 when the
/// template cannot be read.
int levelDiamondCount(Engine& engine, int number);

/// Checks, between frames, that the game is in a sound state, and remembers the best saved progress seen
/// so that progress going backwards is caught. One check lives as long as the run it watches (restarts
/// included). Main thread only.
class SoundStateCheck {
  public:
    /// Label fit is judged as the 540 x 960 headless screen lays labels out (pixels per canvas pixel).
    static constexpr float kScreenScale = 0.5f;

    /// `measure` (the label fonts, kept by the caller) sizes labels for the label-fit check; without it
    /// that check is skipped.
    explicit SoundStateCheck(TextMeasure* measure) : measure_(measure) {}

    /// Takes the current progress as the baseline and skips the log written so far.
    void begin(Engine& engine);
    /// Before a command runs. Only the confirmed erase (the erase question's Erase pressed, however the
    /// player reached it) and a script's `load prefs` may take the progress back within a command.
    void beforeCommand(Engine& engine, std::string_view line);
    /// After a command ran: the first broken invariant, or nothing.
    std::optional<Fault> check(Engine& engine);

  private:
    std::optional<Fault> progressForward(Engine& engine);
    std::optional<Fault> runStartsAtZero(Engine& engine);
    std::optional<Fault> completedLevelsCounted(Engine& engine);
    std::optional<Fault> errorsLogged();
    std::optional<Fault> labelsFit(Engine& engine);
    std::optional<Fault> buttonsPressable(Engine& engine);

    TextMeasure* measure_;
    nlohmann::json best_ = nlohmann::json::object();
    bool eraseAllowed_ = false;
    size_t logSeen_ = 0;
    std::map<int, int> diamonds_;
    /// What the last check saw, for the score of a run that has just started.
    bool levelShownAtLastCheck_ = false;
    bool runnerAtLastCheck_ = false;
    double lastCheckTime_ = -1;
    /// Covered buttons ("PATH at (x, y) is covered by PATH") and the frame each was first seen.
    std::map<std::string, uint64_t> coveredSince_;
    /// Labels whose text does not fit, by path, and the frame each was first seen.
    std::map<std::string, uint64_t> misfitSince_;
};

}  // namespace engine
