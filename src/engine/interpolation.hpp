#pragma once

#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// Drawn motion between physics states. Bodies move in physics steps of Time::kFixedStep, and so do the
/// cameras that follow them, while frames come at the display's rate: drawn as they stand, some frames
/// would repeat the one before and others jump. Each followed object is drawn instead at its state
/// interpolated between the last two physics steps by the part of a step that the physics clock holds past
/// the last one: one step behind the game, evenly at any rate. Moves made between steps (a slide in an
/// every-frame routine, a teleport) show at once, on top of it.
///
/// Only drawing reads these poses; gameplay, contacts and line casts stay on the step. Positions only:
/// nothing turns inside a physics step. The state is three vectors per followed object. Main thread only.
class MotionInterpolation {
  public:
    /// Draws `object`, and everything riding on it, between physics states from now on, until it is
    /// destroyed or no longer followed. Following twice is following once.
    void follow(SceneObject& object);
    void stopFollowing(const SceneObject& object);
    bool follows(const SceneObject& object) const;

    /// Around each physics step (Engine::frame): where each followed object stands before it, and how far
    /// the step moved it.
    void beginStep();
    void endStep();
    /// The frame's interpolation (Engine::frame): `fraction`, from 0 to below 1, is the part of a step that
    /// the physics clock holds past the last step. Sets where every followed object is drawn this frame.
    void interpolate(float fraction);

    /// How far from where it stands `object` is drawn this frame: the offset of the nearest followed object
    /// at or above it, zero when there is none.
    Vec3 drawnOffset(const SceneObject& object) const;
    /// The world position at which `object` is drawn this frame.
    Vec3 drawnPosition(const SceneObject& object) const;

  private:
    struct Body {
        Handle handle;
        const SceneObject* object = nullptr;  // compared only while `handle` resolves to it
        Vec3 stepStart;                       // world position when the step began
        Vec3 stepMotion;                      // how far the last step moved it
        Vec3 drawnOffset;                     // this frame's offset: -(1 - fraction) * stepMotion
        bool inStep = false;                  // followed since the step began: the step did not move it
    };
    const Body* find(const SceneObject& object) const;

    std::vector<Body> bodies_;
};

}  // namespace engine
