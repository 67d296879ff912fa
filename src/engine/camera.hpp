#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/component.hpp"
#include "engine/drawn_motion.hpp"
#include "engine/vec.hpp"

namespace engine {

class ComponentRegistry;
class Engine;

/// An orthographic 2D camera looking down -z from its object's position, turned with the object's rotation.
/// Viewport coordinates run 0..1 from the bottom left of the view (y up); aspects are width / height.
class Camera final : public Component {
  public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    /// The game's portrait screen, 9:16.
    static constexpr float kPortraitAspect = 9.0f / 16.0f;

    /// Half the view's height in world units (default 5).
    float size() const { return size_; }
    /// Sets the half-height in world units; a value that is not positive is refused with an error line.
    void setSize(float halfHeight);
    /// The colour the view is cleared to.
    Color background() const { return background_; }
    void setBackground(Color color) { background_ = color; }
    /// Whether this is the camera the game is seen through (see mainCamera).
    bool isMain() const { return isMain_; }
    void setMain(bool main) { isMain_ = main; }

    /// Half the view's width and height in world units for a viewport of `aspect`.
    Vec2 halfExtents(float aspect = kPortraitAspect) const;
    /// The same for the frame being drawn: a zoom under way is drawn carried on to the present moment
    /// (DrawnMotion). Only drawing reads it.
    Vec2 drawnHalfExtents(float aspect = kPortraitAspect) const;
    /// A world point to viewport coordinates (the view's centre is (0.5, 0.5); z is ignored).
    Vec2 worldToViewport(Vec3 world, float aspect = kPortraitAspect) const;
    /// Viewport coordinates to the world point on the plane z = 0.
    Vec3 viewportToWorld(Vec2 viewport, float aspect = kPortraitAspect) const;

    void describe(nlohmann::json& node) const override;

  private:
    float size_ = 5;
    FrameCarry sizeCarry_;
    Color background_{0, 0, 0, 1};
    bool isMain_ = false;
};

/// The first active camera marked main, else the first active camera, in creation order; nullptr if none.
/// Valid until the end of the frame.
Camera* mainCamera(Engine& engine);

/// Registers the template type "Camera" {"size": 4.32, "background": [r, g, b], "main": true}.
void registerCameraComponents(ComponentRegistry& registry);

}  // namespace engine
