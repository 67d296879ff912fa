/*
 * Turns the scene's sprite components into a sorted list of quads in view-relative units, so the
 * code that draws needs no camera maths. Each renderer borrows its sprite from the engine's sprite
 * library and takes its size and placement from its transform. The list is built afresh on each
 * call and points into the scene, so it must not outlive the renderers and sprites it names.
 */
#include "platform/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite.hpp"
#include "platform/templates.hpp"

namespace ad {

// A failed lookup also clears the previous sprite, and spriteDrawList then skips this renderer.
bool SpriteRenderer::setSprite(std::string_view name) {
    sprite_ = sprites(engine()).find(name);
    return sprite_ != nullptr;
}

Vec2 SpriteRenderer::worldSize() const {
    if (!sprite_) return {};
    const Vec2 size = sprite_->worldSize();
    const Vec3 scale = transform().lossyScale();
    // Mirroring by a negative scale must not give a negative size.
    return {std::abs(size.x * scale.x), std::abs(size.y * scale.y)};
}

void SpriteRenderer::describe(nlohmann::json& node) const {
    node["sprite"] = sprite_ ? sprite_->name : std::string();
    node["order"] = order_;
}

namespace {

struct Candidate {
    SpriteDraw draw;
    int order;
    float z;
};

}  // namespace

std::vector<SpriteDraw> spriteDrawList(Engine& engine, const Camera& camera, float aspect) {
    const Vec2 half = camera.halfExtents(aspect);
    const Vec3 cameraPosition = camera.transform().position();
    const Quat toCamera = camera.transform().rotation().inverse();
    const float cameraAngle = camera.transform().eulerZ();

    std::vector<Candidate> candidates;
    for (Component* component : engine.scene().components()) {
        auto* renderer = dynamic_cast<SpriteRenderer*>(component);
        if (!renderer || !renderer->sprite() || !renderer->isActiveAndEnabled()) continue;
        const Sprite& sprite = *renderer->sprite();
        const Transform& t = renderer->transform();
        const Vec3 scale = t.lossyScale();
        const Vec2 unscaled = sprite.worldSize();
        const Vec2 size{std::abs(unscaled.x * scale.x), std::abs(unscaled.y * scale.y)};
        // A quad scaled flat on either axis has nothing to show.
        if (size.x == 0 || size.y == 0) continue;

        // The pivot sits at the object's position; the quad's centre is offset from it in the object's frame.
        const Vec3 pivotToCentre{(0.5f - sprite.pivot.x) * unscaled.x, (0.5f - sprite.pivot.y) * unscaled.y,
                                 0};
        // The unscaled size goes in because the transform applies scale itself. A 2 x 4 sprite
        // with pivot (0, 0) gets the offset (1, 2).
        const Vec3 centre = t.transformPoint(pivotToCentre);

        // Skip what lies wholly outside the view (the quad fits in a circle around its centre).
        const Vec3 offset = centre - cameraPosition;
        // Depth is dropped, so only the offset in the plane counts, turned into the camera's axes.
        const Vec3 local = toCamera.rotate({offset.x, offset.y, 0});
        // Half the diagonal covers the quad at any rotation: a 3 x 4 quad gives 2.5.
        const float radius = 0.5f * std::hypot(size.x, size.y);
        if (std::abs(local.x) > half.x + radius || std::abs(local.y) > half.y + radius) continue;

        SpriteDraw draw;
        draw.renderer = renderer;
        draw.sprite = &sprite;
        // The view spans 0 to 1 on both axes: local.x of -half.x gives 0, the camera's centre 0.5
        // and +half.x gives 1.
        draw.centre = {0.5f + local.x / (2 * half.x), 0.5f + local.y / (2 * half.y)};
        draw.size = {size.x / (2 * half.x), size.y / (2 * half.y)};
        float angle = t.eulerZ() - cameraAngle;
        // A difference of -340 becomes 20.
        if (angle < 0) angle += 360;
        draw.rotation = angle;
        draw.color = renderer->color();
        // The size lost its sign above, so a negative scale is carried as a flip, and it cancels
        // one set on the renderer.
        draw.flipX = renderer->flipX() != (scale.x < 0);
        draw.flipY = renderer->flipY() != (scale.y < 0);
        candidates.push_back({draw, renderer->order(), t.position().z});
    }
    // Equal order and z keep the scene's component order, so overlapping sprites do not swap
    // places between frames.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.z < b.z;
    });
    std::vector<SpriteDraw> list;
    list.reserve(candidates.size());
    for (const Candidate& c : candidates) list.push_back(c.draw);
    return list;
}

void registerSpriteComponents(ComponentRegistry& registry) {
    // Each absent field falls back to the renderer's present value, so a template changes only
    // what it names. An empty sprite name leaves the sprite as it is.
    registry.add<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& renderer, const FieldReader& fields) {
        if (fields.has("sprite")) {
            const std::string name = fields.string("sprite");
            if (!name.empty() && !renderer.setSprite(name)) fields.error("sprite '" + name + "' not found");
        }
        renderer.setColor(fields.color("color", renderer.color()));
        renderer.setOrder(fields.integer("order", renderer.order()));
        renderer.setFlipX(fields.boolean("flipX", renderer.flipX()));
        renderer.setFlipY(fields.boolean("flipY", renderer.flipY()));
    });
}

}  // namespace ad
