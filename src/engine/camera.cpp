/*
 * Keeps orthographic cameras' view size and converts points between world and viewport
 * coordinates. Constructor and destructor maintain one process-wide list, which mainCamera narrows
 * down by engine and active state. setSize writes size_ and feeds sizeCarry_ together: halfExtents
 * and both conversions use the plain size, while drawnHalfExtents uses the carried one.
 */
#include "engine/camera.hpp"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/templates.hpp"

namespace engine {

namespace {
// A window squeezed to nothing reports no usable aspect; draw as the portrait screen instead.
float usableAspect(float aspect) {
    return aspect > 0 && std::isfinite(aspect) ? aspect : Camera::kPortraitAspect;
}
// Every camera of the process in creation order, so finding the main one looks at cameras only.
std::vector<Camera*>& cameras() {
    // Built on first use, so it exists before the first camera's constructor finishes, whatever
    // the order of static initialisation.
    static std::vector<Camera*> all;
    return all;
}

}  // namespace

Camera::Camera() {
    cameras().push_back(this);
}

Camera::~Camera() {
    std::erase(cameras(), this);
}

void Camera::setSize(float halfHeight) {
    // The negated comparison also refuses NaN, for which every comparison is false; infinity needs
    // its own test.
    if (!(halfHeight > 0) || !std::isfinite(halfHeight)) {
        log().error("camera " + object().path() + ": the view size must be a positive number, got " +
                    std::to_string(halfHeight));
        return;
    }
    // Must come before the assignment, since it needs the old size. Changes within one frame add
    // up: 5 to 4.8 to 4.6 is noted as one step of -0.4.
    sizeCarry_.note(size_, halfHeight, engine().time().frameCount());
    size_ = halfHeight;
}

Vec2 Camera::halfExtents(float aspect) const {
    return {size_ * usableAspect(aspect), size_};
}

Vec2 Camera::drawnHalfExtents(float aspect) const {
    const float drawn = engine().motion().drawnValue(sizeCarry_, size_);
    // A zoom's carry is a part of one game frame's step, so it never reaches a size of 0 or below.
    const float size = drawn > 0 ? drawn : size_;
    return {size * usableAspect(aspect), size};
}

Vec2 Camera::worldToViewport(Vec3 world, float aspect) const {
    const Vec3 offset = world - transform().position();
    const Vec3 local = transform().rotation().inverse().rotate({offset.x, offset.y, 0});
    const Vec2 half = halfExtents(aspect);
    // With size 5 and aspect 9/16, half is (2.8125, 5), so a local point (2.8125, 0) lands at (1,
    // 0.5), the middle of the right edge.
    return {0.5f + local.x / (2 * half.x), 0.5f + local.y / (2 * half.y)};
}

Vec3 Camera::viewportToWorld(Vec2 viewport, float aspect) const {
    const Vec2 half = halfExtents(aspect);
    const Vec3 local{(viewport.x - 0.5f) * 2 * half.x, (viewport.y - 0.5f) * 2 * half.y, 0};
    const Vec3 centre = transform().position();
    const Vec3 world = Vec3{centre.x, centre.y, 0} + transform().rotation().rotate(local);
    return {world.x, world.y, 0};
}

void Camera::describe(nlohmann::json& node) const {
    node["camera"] = {{"size", size_}, {"main", isMain_}};
}

Camera* mainCamera(Engine& engine) {
    Camera* firstActive = nullptr;
    for (Camera* camera : cameras()) {
        // The list is shared by all engines of the process. engine() goes through the owning
        // object, so a listed camera must be attached to one by now.
        if (&camera->engine() != &engine || !camera->isActiveAndEnabled()) continue;
        if (camera->isMain()) return camera;
        if (!firstActive) firstActive = camera;
    }
    return firstActive;
}

void registerCameraComponents(ComponentRegistry& registry) {
    registry.add<Camera>("Camera", [](Camera& camera, const FieldReader& fields) {
        if (fields.has("size")) {
            const float size = fields.number("size", camera.size());
            if (size > 0)
                camera.setSize(size);
            else
                fields.error("field 'size' must be a positive number");
        }
        camera.setBackground(fields.color("background", camera.background()));
        camera.setMain(fields.boolean("main", camera.isMain()));
    });
}

}  // namespace engine
