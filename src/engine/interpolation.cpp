/*
 * Keeps a list of followed objects and works out how far behind its real position each is drawn.
 * beginStep records positions, endStep turns them into the step's motion, and interpolate scales
 * that motion into this frame's offset, which drawnOffset and drawnPosition then read. The
 * transforms themselves are never written here, so the offset has to be added by whoever draws.
 */
#include "engine/interpolation.hpp"

#include <algorithm>

#include "engine/scene_object.hpp"

namespace engine {

namespace {
// Compares addresses without dereferencing `object`, so it may be given a dangling pointer. The
// handle also tells apart a new object that reuses a destroyed one's address.
bool alive(Handle handle, const SceneObject* object) {
    return Object::resolve(handle) == object;
}
}  // namespace

void MotionInterpolation::follow(SceneObject& object) {
    if (find(object)) return;
    bodies_.push_back({object.handle(), &object, object.transform().position(), {}, {}, false});
}

void MotionInterpolation::stopFollowing(const SceneObject& object) {
    std::erase_if(bodies_, [&](const Body& b) { return b.object == &object; });
}

bool MotionInterpolation::follows(const SceneObject& object) const {
    return find(object) != nullptr;
}

const MotionInterpolation::Body* MotionInterpolation::find(const SceneObject& object) const {
    for (const Body& b : bodies_)
        if (b.object == &object && alive(b.handle, b.object)) return &b;
    return nullptr;
}

void MotionInterpolation::beginStep() {
    // Must come before the loop below, which dereferences every remaining pointer.
    std::erase_if(bodies_, [](const Body& b) { return !alive(b.handle, b.object); });
    for (Body& b : bodies_) {
        b.stepStart = b.object->transform().position();
        b.inStep = true;
    }
}

void MotionInterpolation::endStep() {
    for (Body& b : bodies_) {
        // An object destroyed during the step is dropped at the next look; one followed during it has not
        // been moved by it.
        if (!b.inStep || !alive(b.handle, b.object)) continue;
        b.stepMotion = b.object->transform().position() - b.stepStart;
        b.inStep = false;
    }
}

void MotionInterpolation::interpolate(float fraction) {
    std::erase_if(bodies_, [](const Body& b) { return !alive(b.handle, b.object); });
    // A step from x = 2 to x = 3 with fraction 0.25 gives behind 0.75 and offset -0.75, so the
    // object is drawn at 2.25.
    const float behind = 1 - std::clamp(fraction, 0.0f, 1.0f);
    for (Body& b : bodies_) b.drawnOffset = b.stepMotion * -behind;
}

Vec3 MotionInterpolation::drawnOffset(const SceneObject& object) const {
    if (bodies_.empty()) return {};
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const Body* b = find(*o)) return b->drawnOffset;
    return {};
}

Vec3 MotionInterpolation::drawnPosition(const SceneObject& object) const {
    return object.transform().position() + drawnOffset(object);
}

}  // namespace engine
