#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// A value the game moves a step each game frame (a view's size as it zooms), so that a drawn frame between
/// two game frames can show it on its way: the step of the latest game frame, carried on by the part of a
/// frame the display stands past it, at the pace the steps keep (an easing zoom's shrink by the same factor,
/// at most the last step's size, so a zoom that slows does not overshoot where it settles; one that stops at
/// full pace is drawn up to part of a step past its end until the next game frame, and then glides back over
/// a few hundredths of a second, as a body does after a stop). A change out of standstill (a size set at
/// once) or a step far beyond the one before (a jump) is not carried: it shows at once, and from the next
/// game frame on, when the steps tell a pace.
class FrameCarry {
  public:
    /// The value moves from `before` to `after` in game frame `frame` (several moves in one frame add up).
    void note(float before, float after, uint64_t frame);
    /// Where the value, `now` at the end of game frame `frame`, is drawn `framesAhead` (0 to below 1) game
    /// frames later.
    float carried(float now, uint64_t frame, float framesAhead) const;
    /// The same in placement number `placement`, `elapsed` seconds after the one before: what the frame
    /// before drew beyond where the value is drawn now, along the way it went, is taken back a part each
    /// frame rather than at once. Asked again in the same placement, it answers the same.
    float drawn(float now, uint64_t frame, float framesAhead, uint64_t placement, float elapsed) const;

  private:
    uint64_t frame_ = 0;
    float start_ = 0;   // the value when game frame `frame_` began moving it
    float step_ = 0;    // how far that frame moved it
    float before_ = 0;  // how far the frame before moved it (0 when it stood still)

    // What a placement drew: where, and the way it was going (the step carried on, or the glide).
    struct Drawing {
        uint64_t placement = 0;  // 0: none
        float value = 0;
        float way = 0;
    };
    mutable Drawing last_, previous_;
};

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
/// What moves once a game frame rather than in physics steps (an animator's tracks turning the view, popping
/// a panel) is drawn at the present moment as well: its system sets the local pose each object is drawn with
/// (drawLocal*, in the placement); a view's size, and the objects the game moves itself a step each game
/// frame (carry), are carried on by their last game frame's step (FrameCarry).
///
/// Only drawing reads these poses; gameplay, contacts and line casts stay on the step and the game frame.
/// Main thread only.
class DrawnMotion {
  public:
    /// Draws `object`, and everything riding on it, at the present moment from now on, until it is
    /// destroyed or no longer followed. Following twice is following once.
    void follow(SceneObject& object);
    void stopFollowing(const SceneObject& object);
    /// Carries `object` (followed) on at `perSecond` world units a game second from now on, in place of a
    /// body's velocity or its last step's motion: for what the game moves itself in its every-frame calls
    /// to where it stands at the physics state (a ghost along a recorded path).
    void setRate(const SceneObject& object, Vec3 perSecond);
    bool follows(const SceneObject& object) const;

    /// Around each physics step (Engine::frame): where each followed object stands before it, and how far
    /// the step moved it.
    void beginStep();
    void endStep();
    /// The placement (Engine::frame, just before drawing): the frame about to be shown stands for
    /// `presentSeconds` of game time, `aheadSeconds` past the physics state. Sets where every followed
    /// object is drawn in it.
    void place(double presentSeconds, float aheadSeconds);

    /// The placement of what moves once a game frame: the frame about to be shown stands `framesAhead` (0 to
    /// below 1) game frames past the end of game frame `frame`. Forgets the local poses of the frame before;
    /// the systems then set this frame's (Engine::frame).
    void placeFrameMotion(uint64_t frame, float framesAhead);
    /// In the placement: `object`, whose local position / rotation / scale the game holds at `held`, is drawn
    /// with `drawn` instead in this frame, and with `held` again once the game moves it.
    void drawLocalPosition(const SceneObject& object, Vec3 held, Vec3 drawn);
    void drawLocalRotation(const SceneObject& object, Quat held, Quat drawn);
    void drawLocalScale(const SceneObject& object, Vec3 held, Vec3 drawn);
    /// Draws `object`'s local pose (position, turn and scale), which the game moves a step in each game
    /// frame's every-frame calls (a particle, a marker that grows), carried on to the present moment by its
    /// last game frame's step (FrameCarry), from now on until it is destroyed or let go; for a UI rect, its
    /// anchored position as well (a badge that rises). Carrying twice is carrying once.
    void carry(const SceneObject& object);
    void stopCarrying(const SceneObject& object);
    /// At the end of each game frame run (Engine::frame): notes where each carried object stands.
    void endGameFrame(uint64_t frame);

    /// Where a value that `carry` follows, `now` in the game, is drawn in the frame last placed.
    float drawnValue(const FrameCarry& carry, float now) const {
        return carry.drawn(now, placedFrame_, framesAhead_, placements_, placedElapsed_);
    }

    /// The drawn pose, through the parent chain, with the local poses of the frame last placed: the world
    /// rotation, the scale (as Transform::lossyScale), a point from `object`'s local space to the world
    /// (without the physics offset of drawnOffset), and its own local scale.
    Quat drawnRotation(const SceneObject& object) const;
    Vec3 drawnScale(const SceneObject& object) const;
    Vec3 drawnPoint(const SceneObject& object, Vec3 local) const;
    Vec3 drawnLocalScale(const SceneObject& object) const;
    /// The anchored position a UI rect `object` (whose RectTransform holds `held`) is drawn at.
    Vec2 drawnAnchoredPosition(const SceneObject& object, Vec2 held) const;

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
        Vec3 givenRate;                       // setRate's, when `rateGiven`
        bool rateGiven = false;
        bool placed = false;  // placed since it was followed
        bool inStep = false;  // followed since the step began: the step did not move it
    };
    const Body* find(const SceneObject& object) const;

    // A local pose drawn in place of the game's, while the game still holds what it replaced.
    template <class T>
    struct Part {
        T held;
        T drawn;
    };
    struct Pose {
        Handle handle;
        const SceneObject* object = nullptr;
        std::optional<Part<Vec3>> position;
        std::optional<Part<Quat>> rotation;
        std::optional<Part<Vec3>> scale;
        std::optional<Part<Vec2>> anchored;
    };
    // An object carry() follows: its local pose at the end of the last game frame, and each part's step.
    struct Carried {
        Handle handle;
        const SceneObject* object = nullptr;
        Vec3 position;
        float turn = 0;  // degrees, unwrapped: a turn across 0 / 360 goes on rather than back
        Vec3 scale;
        std::optional<Vec2> anchored;  // a UI rect's anchored position
        FrameCarry x, y, z, angle, sx, sy, sz, ax, ay;
        bool noted = false;
    };
    void placeCarried();

    Pose& poseFor(const SceneObject& object);
    const Pose* poseOf(const SceneObject& object) const;
    /// Whether a drawn pose applies to `object` or any of its ancestors.
    bool posed(const SceneObject& object) const;
    Vec3 localPosition(const SceneObject& object) const;
    Quat localRotation(const SceneObject& object) const;

    std::vector<Body> bodies_;
    std::vector<Pose> poses_;
    std::vector<Carried> carried_;
    uint64_t placedFrame_ = 0;
    float framesAhead_ = 0;
    double present_ = 0;       // the game time the last placement stood for
    float placedElapsed_ = 0;  // and how long after the one before
    uint64_t placements_ = 0;
    bool placedOnce_ = false;
};

}  // namespace engine
