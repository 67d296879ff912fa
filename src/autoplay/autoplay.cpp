#include "autoplay/autoplay.hpp"

#include <cmath>
#include <memory>
#include <optional>

#include "engine/layers.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/names.hpp"

namespace engine {

namespace {

/// The unit direction an arrow tile at `degrees` sends the character, or nothing for another angle.
std::optional<Vec2> arrowDirection(float degrees) {
    // Angles are compared exactly: 0 runs up, 90 left and 270 right. A tile at any other angle,
    // 180 included, gets no tap.
    if (degrees == 0) return Vec2{0, 1};
    if (degrees == 90) return Vec2{-1, 0};
    if (degrees == 270) return Vec2{1, 0};
    return std::nullopt;
}

/// Whether `tile` asks for a tap of a character running along `running`: a jump tile, or an arrow that
/// turns it.
bool needsTapFrom(const SceneObject& tile, Vec2 running) {
    if (tile.layer() == Layers::id(names::kJumpLayer)) return true;
    if (tile.layer() != Layers::id(names::kArrowLayer)) return false;
    const auto direction = arrowDirection(tile.transform().eulerZ());
    return direction && (direction->x != running.x || direction->y != running.y);
}

// How far ahead on the straight a player who knows the way picks out the next tile.
constexpr float kSightAhead = 8;
// The state a frame shows trails the game clock by part of a physics step, so the middle of a span as the
// frames show it comes a little before the middle reckoned from the shown position: aiming 0.4 frame
// earlier centres the taps on the span's frames (measured on levels 10, 60 and 143).
constexpr float kShownLag = 0.4f / 60;

/// Where along `running` the character's centre stands in the middle of the span in which its line (from
/// `start` to `end`, both relative to the centre) meets `collider`.
float middleAlong(const Collider& collider, Vec2 running, Vec2 start, Vec2 end) {
    const Bounds box = collider.bounds();
    const float centre = box.center.x * running.x + box.center.y * running.y;
    const float half = std::abs(box.size.x * running.x) / 2 + std::abs(box.size.y * running.y) / 2;
    const float s = start.x * running.x + start.y * running.y;
    const float e = end.x * running.x + end.y * running.y;
    // The line is on the box from (its end at the near side) to (its start at the far side).
    return ((centre - half - e) + (centre + half - s)) / 2;
}

}  // namespace

void Autoplay::beforeUpdate() {
    if (!enabled_) return;
    PlayerController* player = PlayerController::_instance.get();
    if (!player || !player->isActiveAndEnabled() || !player->startTransform || !player->endCast ||
        !player->_rb) {
        return;
    }
    const Vec2 velocity = player->_rb->velocity();
    const float speed = std::hypot(velocity.x, velocity.y);
    if (speed <= 0) return;
    const Vec2 running{velocity.x / speed, velocity.y / speed};

    const Vec3 from3 = player->startTransform->transform().position();
    const Vec3 to3 = player->endCast->transform().position();
    const Vec2 from{from3.x, from3.y};
    const Vec2 to{to3.x, to3.y};
    if (timing_ == TapTiming::Anticipated) {
        anticipate(player->object(), from, to, running, speed);
        return;
    }
    const auto hit = physics(engine_).lineCast(from, to, player->LayerMask);
    if (!hit) return;
    SceneObject& tile = hit->collider->object();
    if (lastTapped_ == &tile) return;

    bool needsTap = false;
    float tapPoint = 0;
    const bool jump = tile.layer() == Layers::id(names::kJumpLayer);
    if (tile.layer() == Layers::id(names::kArrowLayer)) {
        const auto direction = arrowDirection(tile.transform().eulerZ());
        needsTap = direction && (direction->x != running.x || direction->y != running.y);
        tapPoint = turnAt_;
    } else if (jump) {
        needsTap = true;
        tapPoint = jumpAt_;
    }
    if (!needsTap) return;

    const uint64_t frame = engine_.time().frameCount();
    if (watched_ != &tile) {
        watched_ = &tile;
        watch_ = {tile.transform().position(), jump, frame, showsGreen(tile) ? frame - 1 : 0, 0, speed};
        if (tilesMet_++ == leaveOut_) {
            leftOut_ = watch_;
            lastTapped_ = &tile;
            return;
        }
        if (timing_ == TapTiming::Planned && planner_) {
            const Vec3 position = player->transform().position();
            const float along = position.x * running.x + position.y * running.y;
            const Vec2 start{from.x - position.x, from.y - position.y};
            const Vec2 end{to.x - position.x, to.y - position.y};
            const float toMiddle = (middleAlong(*hit->collider, running, start, end) - along) / speed;
            plannedAt_ = engine_.time().time() + planner_({jump, speed, toMiddle});
        }
    }

    bool tap = false;
    switch (timing_) {
        case TapTiming::Points: {
            // From the tile's own centre, not its collider's, which stands off it along the run.
            const Vec3 position = player->transform().position();
            const Vec3 tileAt = tile.transform().position();
            const float along = (position.x - tileAt.x) * running.x + (position.y - tileAt.y) * running.y;
            tap = along >= tapPoint;
            break;
        }
        case TapTiming::FirstSight:
            tap = true;
            break;
        case TapTiming::LastSight:
            tap = !seenNextFrame(tile, from, to, velocity, player->LayerMask);
            break;
        case TapTiming::Planned:
            tap = engine_.time().time() + 1e-6 >= plannedAt_;
            break;
        case TapTiming::Anticipated:  // handled before the line is cast
            break;
    }
    if (!tap) return;
    engine_.input().pressTap();
    lastTapped_ = &tile;
    watch_.tap = frame;
    watch_.speed = speed;
    tappedThisFrame_ = true;
    ++taps_;
}

void Autoplay::anticipate(const SceneObject& character, Vec2 from, Vec2 to, Vec2 running, float speed) {
    if (SceneObject* tile = planned_.get()) {
        if (engine_.time().time() + 1e-6 < plannedAt_) return;
        // Due: the tap goes in wherever the line is, and the tile has had its one tap.
        engine_.input().pressTap();
        ++taps_;
        lastTapped_ = tile;
        planned_ = nullptr;
        return;
    }
    const uint32_t tiles = Layers::mask({names::kArrowLayer, names::kJumpLayer});
    Vec2 start = from;
    const Vec2 end{from.x + running.x * kSightAhead, from.y + running.y * kSightAhead};
    auto hit = physics(engine_).lineCast(start, end, tiles);
    // Look past the tile just tapped, which the line may still be crossing.
    if (hit && &hit->collider->object() == lastTapped_.get()) {
        const Bounds box = hit->collider->bounds();
        const float past = std::abs(box.size.x * running.x) + std::abs(box.size.y * running.y) + 0.01f;
        start = {hit->point.x + running.x * past, hit->point.y + running.y * past};
        hit = physics(engine_).lineCast(start, end, tiles);
    }
    if (!hit) return;
    SceneObject& tile = hit->collider->object();
    if (&tile == lastTapped_.get() || !needsTapFrom(tile, running)) return;
    const Vec3 position = character.transform().position();
    const Vec2 lineStart{from.x - position.x, from.y - position.y};
    const Vec2 lineEnd{to.x - position.x, to.y - position.y};
    const float along = position.x * running.x + position.y * running.y;
    const float toMiddle =
        (middleAlong(*hit->collider, running, lineStart, lineEnd) - along) / speed - kShownLag;
    const bool jump = tile.layer() == Layers::id(names::kJumpLayer);
    planned_ = &tile;
    plannedAt_ = engine_.time().time() + (planner_ ? planner_({jump, speed, toMiddle}) : toMiddle);
}

void Autoplay::afterUpdate() {
    SceneObject* tile = watched_.get();
    // Looked at after the game's updates, so a picture changed in this frame counts for this
    // frame. Only the first green frame is kept.
    if (tile && watch_.green == 0 && showsGreen(*tile)) watch_.green = engine_.time().frameCount();
    if (!tappedThisFrame_) return;
    tappedThisFrame_ = false;
    // Filed here rather than at the tap, so that the copy includes a tile that turned green in the
    // tap's own frame.
    tapped_.push_back(watch_);
}

bool Autoplay::seenNextFrame(const SceneObject& tile, Vec2 from, Vec2 to, Vec2 velocity, uint32_t mask) {
    // The character moves in whole physics steps, so the line is shifted by the steps due times
    // the step length, not by the raw frame time. With no step due it stays put and the tile is
    // still seen.
    const float seconds =
        static_cast<float>(engine_.physicsStepsIn(engine_.time().unscaledDeltaTime())) * Time::kFixedStep;
    const Vec2 ahead{velocity.x * seconds, velocity.y * seconds};
    const auto next = physics(engine_).lineCast({from.x + ahead.x, from.y + ahead.y},
                                                {to.x + ahead.x, to.y + ahead.y}, mask);
    return next && &next->collider->object() == &tile;
}

bool Autoplay::showsGreen(const SceneObject& tile) const {
    const PlayerController* player = PlayerController::_instance.get();
    const auto* renderer = tile.getComponent<SpriteRenderer>();
    // The same picture object has to be shown. A missing GreenArrow counts as not green, so it
    // cannot match a renderer without a picture.
    return player && player->GreenArrow && renderer && renderer->sprite() == player->GreenArrow;
}

Autoplay& autoplay(Engine& engine) {
    // One system for each engine, so all callers share its switches and its tap records.
    if (auto* existing = engine.system<Autoplay>()) return *existing;
    return engine.addSystem(std::make_unique<Autoplay>(engine));
}

}  // namespace engine
