#pragma once

#include <cstdint>

#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// Position, rotation and scale of a scene object, local to its parent; world values go through the parent
/// chain. Units are world units and degrees. Lives inside its SceneObject.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return position_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return rotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s);

    /// World position.
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation.
    Quat rotation() const;
    void setRotation(Quat world);
    /// World rotation about the screen axis, in [0, 360).
    float eulerZ() const { return rotation().eulerZ(); }
    /// Product of the scales up the parent chain (ignores rotation, as sprite sizes do).
    Vec3 lossyScale() const;

    /// Moves by `delta` expressed in the object's own frame (turned with the object, not scaled).
    void translate(Vec3 delta);
    /// Moves by `delta` in world axes.
    void translateWorld(Vec3 delta) { setPosition(position() + delta); }

    /// A point from this object's local space to world space, and back.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    /// Changes on every change of this transform, of an ancestor or of the parent link, and never comes back
    /// to an earlier value (short of 2^32 changes); lets systems skip unchanged objects.
    unsigned version() const;
    /// Counts changes of every transform in the process: a system that reads the same count as last time
    /// knows no version has changed since. Main thread only.
    static uint64_t changeCount() { return changeCount_; }
    /// Marks a change that does not go through this class (a new parent).
    void noteParentChange() { touch(); }
    /// Marks the ancestors as changed below, before the object leaves them for another parent.
    void noteLeavingParent();
    /// The latest change count of any transform below this one (children, grandchildren…), or 0: with
    /// version(), tells a system whether anything in the subtree moved since it last looked.
    uint64_t changedBelow() const { return changedBelow_; }

    SceneObject& object() const { return owner_; }

  private:
    // Stamps come from one process-wide count, so the latest stamp up a parent chain only ever grows. Each
    // change is also written into every ancestor's changedBelow_.
    void touch();
    void markAncestors(uint64_t stamp);

    SceneObject& owner_;
    Vec3 position_;
    Quat rotation_;
    Vec3 scale_{1, 1, 1};
    uint64_t stamp_ = 0;
    uint64_t changedBelow_ = 0;
    static inline uint64_t changeCount_ = 0;
};

}  // namespace engine
