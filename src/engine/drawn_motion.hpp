#pragma once

#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// Where moving things are drawn at the moment a frame is shown. Bodies move in physics steps of
/// Time::kFixedStep, and so do the cameras that follow them; the game's rules run in fixed game frames of
/// 1/60 s; the display shows frames at its own rate. Drawn as they stand, some shown frames would repeat the
/// one before and others jump, and what is drawn would trail the game by up to a step. Each followed object
/// is drawn instead where it stands at the present moment: its physics state carried on by the game time
/// that has passed since that state (the part of a step the physics clock holds, plus the part of a game
/// frame the display stands past the last one) at its own rate: a body's velocity (a turn made in this
/// frame shows at once), or for what is moved in the steps without one (a follow camera) the last step's
/// motion. Moves made between steps (a slide in an every-frame routine, a teleport) show at once, on top.
/// When the motion changes (a turn, a stop), the part of the way already drawn that the object will not go
/// after all is taken back over a few hundredths of a second rather than in one jump; the new way shows at
/// once.
///
/// Only drawing reads these poses; gameplay, contacts and line casts stay on the step. Positions only:
/// nothing turns inside a physics step. Main thread only.
class DrawnMotion {
  public:
    /// Draws `object`, and everything riding on it, at the present moment from now on, until it is
    /// destroyed or no longer followed. Following twice is following once.
    void follow(SceneObject& object);
    void stopFollowing(const SceneObject& object);
    bool follows(const SceneObject& object) const;

    /// Around each physics step (Engine::frame): where each followed object stands before it, and how far
    /// the step moved it.
    void beginStep();
    void endStep();
    /// The placement (Engine::frame, just before drawing): the frame about to be shown stands for
    /// `presentSeconds` of game time, `aheadSeconds` past the physics state. Sets where every followed
    /// object is drawn in it.
    void place(double presentSeconds, float aheadSeconds);

    /// How far from where it stands `object` is drawn in the frame last placed: the offset of the nearest
    /// followed object at or above it, zero when there is none.
    Vec3 drawnOffset(const SceneObject& object) const;
    /// The world position at which `object` is drawn in the frame last placed.
    Vec3 drawnPosition(const SceneObject& object) const;

  private:
    struct Body {
        Handle handle;
        const SceneObject* object = nullptr;  // compared only while `handle` resolves to it
        Vec3 stepStart;                       // world position when the step began
        Vec3 stepMotion;                      // how far the last step moved it
        Vec3 drawnOffset;                     // the placed frame's offset from where it stands
        Vec3 lastCarried;                     // where the last placement carried it, before its glide
        Vec3 lastRate;                        // and at what rate, per game second
        Vec3 glide;                           // what is left of a jump back, fading
        bool placed = false;                  // placed since it was followed
        bool inStep = false;                  // followed since the step began: the step did not move it
    };
    const Body* find(const SceneObject& object) const;

    std::vector<Body> bodies_;
    double present_ = 0;  // the game time the last placement stood for
    bool placedOnce_ = false;
};

}  // namespace engine
