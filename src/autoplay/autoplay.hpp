#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// When the autoplay player taps a tile that needs a tap.
enum class TapTiming {
    /// At fixed points along the run (see Autoplay::setTapPoints).
    Points,
    /// On the first frame the look-ahead line is on the tile: the frame it turns green.
    FirstSight,
    /// On the last frame the look-ahead line is on the tile (the next frame's line is cast ahead of time).
    LastSight,
    /// When the TapPlanner says, counted from the frame the line first meets the tile (a model player who
    /// waits for green).
    Planned,
    /// When the TapPlanner says, counted from the frame the tile is first seen ahead on the straight (a
    /// model player who knows the way): a tap planned before the line meets the tile comes too early and
    /// is lost on the ground, as a person's would be.
    Anticipated,
};

/// What a model player knows of a tile when the look-ahead line first meets it.
struct TileSight {
    bool jump = false;
    /// Running speed, world units per second.
    float speed = 0;
    /// Game seconds from this frame until the character stands in the middle of the span where the line
    /// is on the tile (the middle of the tile's green span).
    float toMiddle = 0;
};
/// For TapTiming::Planned: game seconds from the first-sight frame to the tap (the tap comes on the first
/// frame at or after that moment).
using TapPlanner = std::function<double(const TileSight&)>;

/// One tile the autoplay player tapped. Frames are the engine's frame numbers (Time::frameCount).
struct TappedTile {
    Vec3 position;
    bool jump = false;
    /// First frame the look-ahead line was on the tile.
    uint64_t firstSight = 0;
    /// First frame the tile showed the green picture after the game's every-frame calls (0: never); a tile
    /// already green when the line first met it counts as green the frame before.
    uint64_t green = 0;
    uint64_t tap = 0;
    /// Running speed at the tap, world units per second.
    float speed = 0;
};

/// A player that taps for you through the real input path (the Space-key tap, which steers the game but
/// presses no widget). Each frame, before the game's updates, it looks along the running character's
/// look-ahead line as the character will this frame, and taps once per tile that needs it (an arrow that
/// turns the character, a jump tile), when its TapTiming says. Taps at nothing else, so the tap bonus is
/// never lost.
class Autoplay : public EngineSystem {
  public:
    /// How far before an arrow tile's centre the turn tap comes (world units along the run).
    static constexpr float kTurnLead = 0.04f;
    /// How far before a jump tile's centre the jump tap comes (world units along the run).
    static constexpr float kJumpLead = 0.3f;

    explicit Autoplay(Engine& engine) : engine_(engine) {}

    void setEnabled(bool enabled) { enabled_ = enabled; }
    /// Moves every tap of TapTiming::Points: turns come when the character is `turnAt` past an arrow tile's
    /// centre (negative: before it), jumps `jumpAt` past a jump tile's centre. For measuring how far off a
    /// tap may be.
    void setTapPoints(float turnAt, float jumpAt) {
        turnAt_ = turnAt;
        jumpAt_ = jumpAt;
    }
    void setTiming(TapTiming timing) { timing_ = timing; }
    void setPlanner(TapPlanner planner) { planner_ = std::move(planner); }
    /// Leaves the `index`-th tile that needs a tap (0 the first one met) untapped, as a player who misses
    /// it; -1 taps every one.
    void setLeaveOut(int index) { leaveOut_ = index; }
    /// The tile left out, once met (firstSight 0 before).
    const TappedTile& leftOut() const { return leftOut_; }
    bool enabled() const { return enabled_; }
    /// Taps made so far.
    int taps() const { return taps_; }
    /// Every tile tapped so far, in order.
    const std::vector<TappedTile>& tapped() const { return tapped_; }

    void beforeUpdate() override;
    void afterUpdate() override;

  private:
    /// TapTiming::Anticipated: finds the next tile that needs a tap on the straight ahead, plans its tap,
    /// and taps when it is due.
    void anticipate(const SceneObject& character, Vec2 from, Vec2 to, Vec2 running, float speed);
    /// Whether the look-ahead line, moved on by the next frame's run, still meets `tile`.
    bool seenNextFrame(const SceneObject& tile, Vec2 from, Vec2 to, Vec2 velocity, uint32_t mask);
    bool showsGreen(const SceneObject& tile) const;

    Engine& engine_;
    bool enabled_ = false;
    TapTiming timing_ = TapTiming::Points;
    TapPlanner planner_;
    int leaveOut_ = -1;
    int tilesMet_ = 0;
    TappedTile leftOut_;
    /// Game time at which a planned tap is due on the watched tile (or, anticipating, on `planned_`).
    double plannedAt_ = 0;
    Ref<SceneObject> planned_;
    float turnAt_ = -kTurnLead;
    float jumpAt_ = -kJumpLead;
    int taps_ = 0;
    Ref<SceneObject> lastTapped_;
    /// The tile the line is on and what has been seen of it; handed to `tapped_` once the tap's frame ends.
    Ref<SceneObject> watched_;
    TappedTile watch_;
    bool tappedThisFrame_ = false;
    std::vector<TappedTile> tapped_;
};

/// The engine's autoplay system, created (switched off) on first use.
Autoplay& autoplay(Engine& engine);

}  // namespace engine
