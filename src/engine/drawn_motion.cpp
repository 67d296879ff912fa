#include "engine/drawn_motion.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// A drawn object's jump back along its way (a turn, a stop) fades over about this long instead.
constexpr float kGlideSeconds = 0.04f;
// The longest a drawing is carried on past the physics state by the display's time: one game frame.
constexpr float kFrameSecondsMax = 1.0f / 60;
// Moves this small are never taken for a teleport.
constexpr float kStill = 1e-4f;
// A value whose step grows more than this from one game frame to the next jumped rather than moved.
constexpr float kMaxPaceChange = 2;

// `degrees` brought within half a turn of `near`.
float unwrapped(float degrees, float near) {
    return near + std::remainder(degrees - near, 360.0f);
}

std::optional<Vec2> anchoredPositionOf(const SceneObject& object) {
    const auto* rect = object.getComponent<RectTransform>();
    return rect ? std::optional<Vec2>(rect->anchoredPosition) : std::nullopt;
}

bool alive(Handle handle, const SceneObject* object) {
    return Object::resolve(handle) == object;
}
// How fast `object` moves at present, per game second: a body's own velocity, else what the last step did.
Vec3 rateOf(const SceneObject& object, Vec3 stepMotion) {
    if (const Rigidbody* body = object.getComponent<Rigidbody>();
        body && body->enabled() && body->bodyType() != BodyType::Static) {
        const Vec2 v = body->velocity();
        return {v.x, v.y, 0};
    }
    return stepMotion * (1 / Time::kFixedStep);
}
}  // namespace

void FrameCarry::note(float before, float after, uint64_t frame) {
    if (frame != frame_) {
        before_ = frame == frame_ + 1 ? step_ : 0;
        start_ = before;
        frame_ = frame;
    }
    step_ = after - start_;
}

float FrameCarry::carried(float now, uint64_t frame, float framesAhead) const {
    // Only a value moving in the latest game frame, and the same way in the one before, has a pace; an
    // easing or speeding motion changes its step by far less than kMaxPaceChange a frame, a jump by more.
    if (frame != frame_ || step_ == 0 || before_ == 0 || (step_ > 0) != (before_ > 0)) return now;
    const float change = step_ / before_;
    if (change > kMaxPaceChange) return now;
    const float pace = std::min(change, 1.0f);
    return now + step_ * pace * std::clamp(framesAhead, 0.0f, 1.0f);
}

float FrameCarry::drawn(float now, uint64_t frame, float framesAhead, uint64_t placement,
                        float elapsed) const {
    if (placement != last_.placement) {
        previous_ = last_;
        last_.placement = placement;
    }
    const float target = carried(now, frame, framesAhead);
    const Drawing& was = previous_;
    float glide = 0;
    // Back along the way the frame before went, by no more than the two steps a stop or a turn can leave
    // behind (further is a jump: it shows at once).
    if (was.placement != 0 && was.placement + 1 == placement && was.way != 0) {
        const float gap = was.value - target;
        const bool back = (gap > 0) == (was.way > 0) && gap != 0;
        if (back && std::abs(gap) <= 2 * std::abs(was.way)) glide = gap * std::exp(-elapsed / kGlideSeconds);
    }
    last_.value = target + glide;
    last_.way = glide != 0 ? glide : target - now;
    return last_.value;
}

void DrawnMotion::follow(SceneObject& object) {
    if (find(object)) return;
    Body b;
    b.handle = object.handle();
    b.object = &object;
    b.stepStart = object.transform().position();
    bodies_.push_back(b);
}

void DrawnMotion::stopFollowing(const SceneObject& object) {
    std::erase_if(bodies_, [&](const Body& b) { return b.object == &object; });
}

void DrawnMotion::setRate(const SceneObject& object, Vec3 perSecond) {
    for (Body& b : bodies_)
        if (b.object == &object && alive(b.handle, b.object)) {
            b.givenRate = perSecond;
            b.rateGiven = true;
        }
}

bool DrawnMotion::follows(const SceneObject& object) const {
    return find(object) != nullptr;
}

const DrawnMotion::Body* DrawnMotion::find(const SceneObject& object) const {
    for (const Body& b : bodies_)
        if (b.object == &object && alive(b.handle, b.object)) return &b;
    return nullptr;
}

void DrawnMotion::beginStep() {
    std::erase_if(bodies_, [](const Body& b) { return !alive(b.handle, b.object); });
    for (Body& b : bodies_) {
        b.stepStart = b.object->transform().position();
        b.inStep = true;
    }
}

void DrawnMotion::endStep() {
    for (Body& b : bodies_) {
        // An object destroyed during the step is dropped at the next look; one followed during it has not
        // been moved by it.
        if (!b.inStep || !alive(b.handle, b.object)) continue;
        b.stepMotion = b.object->transform().position() - b.stepStart;
        b.inStep = false;
    }
}

void DrawnMotion::place(double presentSeconds, float aheadSeconds) {
    std::erase_if(bodies_, [](const Body& b) { return !alive(b.handle, b.object); });
    const float ahead = std::max(aheadSeconds, 0.0f);
    const float elapsed = placedOnce_ ? static_cast<float>(std::max(presentSeconds - present_, 0.0)) : 0;
    present_ = presentSeconds;
    placedElapsed_ = elapsed;
    placedOnce_ = true;
    const float fade = std::exp(-elapsed / kGlideSeconds);
    for (Body& b : bodies_) {
        const Vec3 rate = b.rateGiven ? b.givenRate : rateOf(*b.object, b.stepMotion);
        const Vec3 carried = b.object->transform().position() + rate * ahead;
        Vec3 glide;
        if (b.placed) {
            // A turn or a stop since the last frame leaves behind, along the old way, some of what was
            // drawn: that is taken back a part each frame (a glide) rather than in one jump. Ahead on the
            // new way shows at once, and so does a move more than the motion could explain (a teleport,
            // a restart), measured from where the last frame's motion would have carried it by now.
            const Vec3 missed = b.lastCarried + b.lastRate * elapsed - carried;
            const float reach =
                (b.lastRate.length() + rate.length()) * (Time::kFixedStep + kFrameSecondsMax + elapsed);
            // The way is the old motion's, or that of a glide still going on.
            const Vec3 along = b.glide.length() > 0 ? b.glide : b.lastRate;
            if (missed.length() <= reach + kStill && along.length() > 0) {
                const Vec3 way = along * (1 / along.length());
                const Vec3 gap = b.lastCarried + b.glide - carried;
                const float back = gap.x * way.x + gap.y * way.y + gap.z * way.z;
                if (back > 0) glide = way * (back * fade);
            }
        }
        b.glide = glide;
        b.lastCarried = carried;
        b.lastRate = rate;
        b.placed = true;
        b.drawnOffset = rate * ahead + glide;
    }
}

void DrawnMotion::placeFrameMotion(uint64_t frame, float framesAhead) {
    poses_.clear();
    ++placements_;
    placedFrame_ = frame;
    framesAhead_ = std::clamp(framesAhead, 0.0f, 1.0f);
    placeCarried();
}

void DrawnMotion::carry(const SceneObject& object) {
    for (const Carried& c : carried_)
        if (c.object == &object && alive(c.handle, c.object)) return;
    Carried c;
    c.handle = object.handle();
    c.object = &object;
    carried_.push_back(c);
}

void DrawnMotion::stopCarrying(const SceneObject& object) {
    std::erase_if(carried_, [&](const Carried& c) { return c.object == &object; });
}

void DrawnMotion::endGameFrame(uint64_t frame) {
    std::erase_if(carried_, [](const Carried& c) { return !alive(c.handle, c.object); });
    for (Carried& c : carried_) {
        // One not shown has nothing to carry; shown again (a pooled particle sent off anew), its first
        // game frame places it at once.
        if (!c.object->activeInHierarchy()) {
            c.noted = false;
            continue;
        }
        const Transform& t = c.object->transform();
        const Vec3 p = t.localPosition(), s = t.localScale();
        const float turn = unwrapped(t.localRotation().eulerZ(), c.turn);
        const std::optional<Vec2> anchored = anchoredPositionOf(*c.object);
        if (c.noted) {
            c.x.note(c.position.x, p.x, frame);
            c.y.note(c.position.y, p.y, frame);
            c.z.note(c.position.z, p.z, frame);
            c.angle.note(c.turn, turn, frame);
            c.sx.note(c.scale.x, s.x, frame);
            c.sy.note(c.scale.y, s.y, frame);
            c.sz.note(c.scale.z, s.z, frame);
            if (anchored && c.anchored) {
                c.ax.note(c.anchored->x, anchored->x, frame);
                c.ay.note(c.anchored->y, anchored->y, frame);
            }
        }
        c.anchored = anchored;
        c.position = p;
        c.turn = turn;
        c.scale = s;
        c.noted = true;
    }
}

void DrawnMotion::placeCarried() {
    for (const Carried& c : carried_) {
        if (!alive(c.handle, c.object) || !c.noted) continue;
        const Transform& t = c.object->transform();
        // Moved since the end of its game frame (between frames): drawn as it stands.
        if (t.localPosition() != c.position || t.localScale() != c.scale ||
            anchoredPositionOf(*c.object) != c.anchored)
            continue;
        const auto at = [&](const FrameCarry& carry, float now) { return drawnValue(carry, now); };
        drawLocalPosition(*c.object, c.position,
                          {at(c.x, c.position.x), at(c.y, c.position.y), at(c.z, c.position.z)});
        const float turn = at(c.angle, c.turn);
        if (turn != c.turn) drawLocalRotation(*c.object, t.localRotation(), Quat::fromEulerZ(turn));
        drawLocalScale(*c.object, c.scale, {at(c.sx, c.scale.x), at(c.sy, c.scale.y), at(c.sz, c.scale.z)});
        if (c.anchored) {
            const Vec2 drawn{at(c.ax, c.anchored->x), at(c.ay, c.anchored->y)};
            if (drawn != *c.anchored) poseFor(*c.object).anchored = Part<Vec2>{*c.anchored, drawn};
        }
    }
}

DrawnMotion::Pose& DrawnMotion::poseFor(const SceneObject& object) {
    for (Pose& p : poses_)
        if (p.object == &object && alive(p.handle, p.object)) return p;
    Pose& p = poses_.emplace_back();
    p.handle = object.handle();
    p.object = &object;
    return p;
}

const DrawnMotion::Pose* DrawnMotion::poseOf(const SceneObject& object) const {
    for (const Pose& p : poses_)
        if (p.object == &object && alive(p.handle, p.object)) return &p;
    return nullptr;
}

void DrawnMotion::drawLocalPosition(const SceneObject& object, Vec3 held, Vec3 drawn) {
    if (held != drawn) poseFor(object).position = Part<Vec3>{held, drawn};
}

void DrawnMotion::drawLocalRotation(const SceneObject& object, Quat held, Quat drawn) {
    held = held.normalized();
    drawn = drawn.normalized();
    if (held != drawn) poseFor(object).rotation = Part<Quat>{held, drawn};
}

void DrawnMotion::drawLocalScale(const SceneObject& object, Vec3 held, Vec3 drawn) {
    if (held != drawn) poseFor(object).scale = Part<Vec3>{held, drawn};
}

bool DrawnMotion::posed(const SceneObject& object) const {
    if (poses_.empty()) return false;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (poseOf(*o)) return true;
    return false;
}

// Each part is drawn as posed only while the game still holds what the pose replaced: whatever moved the
// object since (a reset, a jump to another state) shows as the game has it.
Vec3 DrawnMotion::localPosition(const SceneObject& object) const {
    const Vec3 held = object.transform().localPosition();
    const Pose* p = poseOf(object);
    return p && p->position && p->position->held == held ? p->position->drawn : held;
}

Quat DrawnMotion::localRotation(const SceneObject& object) const {
    const Quat held = object.transform().localRotation();
    const Pose* p = poseOf(object);
    return p && p->rotation && p->rotation->held == held ? p->rotation->drawn : held;
}

Vec3 DrawnMotion::drawnLocalScale(const SceneObject& object) const {
    const Vec3 held = object.transform().localScale();
    const Pose* p = poseOf(object);
    return p && p->scale && p->scale->held == held ? p->scale->drawn : held;
}

Vec2 DrawnMotion::drawnAnchoredPosition(const SceneObject& object, Vec2 held) const {
    const Pose* p = poses_.empty() ? nullptr : poseOf(object);
    return p && p->anchored && p->anchored->held == held ? p->anchored->drawn : held;
}

// The same chain as Transform's, with the drawn local poses.
Quat DrawnMotion::drawnRotation(const SceneObject& object) const {
    if (!posed(object)) return object.transform().rotation();
    const Quat own = localRotation(object);
    return object.parent() ? (drawnRotation(*object.parent()) * own).normalized() : own;
}

Vec3 DrawnMotion::drawnScale(const SceneObject& object) const {
    if (!posed(object)) return object.transform().lossyScale();
    const Vec3 own = drawnLocalScale(object);
    return object.parent() ? drawnScale(*object.parent()).scaled(own) : own;
}

Vec3 DrawnMotion::drawnPoint(const SceneObject& object, Vec3 local) const {
    if (!posed(object)) return object.transform().transformPoint(local);
    const Vec3 own = localPosition(object);
    const Vec3 at = object.parent() ? drawnPoint(*object.parent(), own) : own;
    return at + drawnRotation(object).rotate(local.scaled(drawnScale(object)));
}

Vec3 DrawnMotion::drawnOffset(const SceneObject& object) const {
    if (bodies_.empty()) return {};
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const Body* b = find(*o)) return b->drawnOffset;
    return {};
}

Vec3 DrawnMotion::drawnPosition(const SceneObject& object) const {
    return object.transform().position() + drawnOffset(object);
}

}  // namespace engine
