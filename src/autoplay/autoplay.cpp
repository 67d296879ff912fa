#include "autoplay/autoplay.hpp"

#include <cmath>
#include <memory>

#include "levels/names.hpp"
#include "platform/layers.hpp"
#include "platform/physics.hpp"
#include "platform/scene_object.hpp"
#include "player/player_controller.hpp"

namespace ad {

namespace {

/// The unit direction an arrow tile at `degrees` sends the character, or nothing for another angle.
std::optional<Vec2> arrowDirection(float degrees) {
    if (degrees == 0) return Vec2{0, 1};
    if (degrees == 90) return Vec2{-1, 0};
    if (degrees == 270) return Vec2{1, 0};
    return std::nullopt;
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

    const Vec3 from = player->startTransform->transform().position();
    const Vec3 to = player->endCast->transform().position();
    const auto hit = physics(engine_).lineCast({from.x, from.y}, {to.x, to.y}, player->LayerMask);
    if (!hit) return;
    SceneObject& tile = hit->collider->object();
    if (lastTapped_ == &tile) return;

    const Vec3 position = player->transform().position();
    const Vec2 centre = hit->collider->bounds().center;
    const float along = (position.x - centre.x) * running.x + (position.y - centre.y) * running.y;

    bool tap = false;
    if (tile.layer() == Layers::id(names::kArrowLayer)) {
        const auto direction = arrowDirection(tile.transform().eulerZ());
        const bool turns = direction && (direction->x != running.x || direction->y != running.y);
        tap = turns && along >= turnAt_;
    } else if (tile.layer() == Layers::id(names::kJumpLayer)) {
        tap = along >= jumpAt_;
    }
    if (!tap) return;
    engine_.input().pressTap();
    lastTapped_ = &tile;
    ++taps_;
}

Autoplay& autoplay(Engine& engine) {
    if (auto* existing = engine.system<Autoplay>()) return *existing;
    return engine.addSystem(std::make_unique<Autoplay>(engine));
}

}  // namespace ad
