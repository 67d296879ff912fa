/*
 * Stores only local values and works out world values on each call by recursing up the parent
 * chain. World setters convert into the parent's frame and end in the local setters. Each local
 * setter takes a new number from one process-wide count and writes it here and into the ancestors,
 * so readers detect change by comparing numbers.
 */
#include "engine/transform.hpp"

#include <algorithm>

#include "engine/scene_object.hpp"

namespace engine {

void Transform::touch() {
    stamp_ = ++changeCount_;
    markAncestors(stamp_);
}

void Transform::markAncestors(uint64_t stamp) {
    for (SceneObject* p = owner_.parent(); p; p = p->parent()) p->transform().changedBelow_ = stamp;
}

// Must run while the owner still has its old parent, since the marking follows the current parent
// links.
void Transform::noteLeavingParent() {
    markAncestors(++changeCount_);
}

void Transform::setLocalPosition(Vec3 p) {
    position_ = p;
    touch();
}

void Transform::setLocalRotation(Quat q) {
    rotation_ = q.normalized();
    touch();
}

void Transform::setLocalScale(Vec3 s) {
    scale_ = s;
    touch();
}

Vec3 Transform::position() const {
    const SceneObject* parent = owner_.parent();
    if (!parent) return position_;
    return parent->transform().transformPoint(position_);
}

void Transform::setPosition(Vec3 world) {
    const SceneObject* parent = owner_.parent();
    setLocalPosition(parent ? parent->transform().inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
    const SceneObject* parent = owner_.parent();
    if (!parent) return rotation_;
    return (parent->transform().rotation() * rotation_).normalized();
}

void Transform::setRotation(Quat world) {
    const SceneObject* parent = owner_.parent();
    // rotation() multiplies parent by local, so the parent's inverse goes on the left.
    setLocalRotation(parent ? parent->transform().rotation().inverse() * world.normalized() : world);
}

Vec3 Transform::lossyScale() const {
    const SceneObject* parent = owner_.parent();
    if (!parent) return scale_;
    return parent->transform().lossyScale().scaled(scale_);
}

void Transform::translate(Vec3 delta) {
    setPosition(position() + rotation().rotate(delta));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation().rotate(local.scaled(lossyScale()));
}

// Undoes transformPoint in reverse order: position, rotation, scale. With position 10 and scale 2,
// world x 14 gives 2. An axis scaled to zero yields 0 instead of a division by zero.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    const Vec3 s = lossyScale();
    const Vec3 unrotated = rotation().inverse().rotate(world - position());
    return {s.x != 0 ? unrotated.x / s.x : 0, s.y != 0 ? unrotated.y / s.y : 0,
            s.z != 0 ? unrotated.z / s.z : 0};
}

// An own stamp of 5 under a parent stamped 9 gives 9.
unsigned Transform::version() const {
    uint64_t latest = stamp_;
    for (const SceneObject* p = owner_.parent(); p; p = p->parent())
        latest = std::max(latest, p->transform().stamp_);
    return static_cast<unsigned>(latest);
}

}  // namespace engine
