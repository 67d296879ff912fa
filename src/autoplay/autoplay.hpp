#pragma once

#include <cstdint>

#include "platform/engine.hpp"
#include "platform/object.hpp"

namespace ad {

class SceneObject;

/// A player that taps for you through the real input path (the Space-key tap, which steers the game but
/// presses no widget). Each frame, before the game's updates, it looks along the running character's
/// look-ahead line as the character will this frame, and taps once per tile: at an arrow tile that turns the
/// character when the character's centre reaches the tile's centre, at a jump tile when it is `jumpLead`
/// before the tile's centre. Taps at nothing else, so the tap bonus is never lost.
class Autoplay : public EngineSystem {
  public:
    /// How far before an arrow tile's centre the turn tap comes (world units along the run).
    static constexpr float kTurnLead = 0.04f;
    /// How far before a jump tile's centre the jump tap comes (world units along the run).
    static constexpr float kJumpLead = 0.3f;

    explicit Autoplay(Engine& engine) : engine_(engine) {}

    void setEnabled(bool enabled) { enabled_ = enabled; }
    /// Moves every tap: turns come when the character is `turnAt` past an arrow tile's centre (negative:
    /// before it), jumps `jumpAt` past a jump tile's centre. For measuring how far off a tap may be.
    void setTapPoints(float turnAt, float jumpAt) {
        turnAt_ = turnAt;
        jumpAt_ = jumpAt;
    }
    bool enabled() const { return enabled_; }
    /// Taps made so far.
    int taps() const { return taps_; }

    void beforeUpdate() override;

  private:
    Engine& engine_;
    bool enabled_ = false;
    float turnAt_ = -kTurnLead;
    float jumpAt_ = -kJumpLead;
    int taps_ = 0;
    Ref<SceneObject> lastTapped_;
};

/// The engine's autoplay system, created (switched off) on first use.
Autoplay& autoplay(Engine& engine);

}  // namespace ad
