#pragma once

#include "engine/component.hpp"

namespace engine {

/// A screen-space layer of widgets over the portrait reference resolution (1080 x 1920 canvas pixels,
/// origin top left, y down). Disabling the component hides the whole layer and takes it out of pointer
/// hit-testing. Canvases draw in ascending `sortOrder` (ties: creation order), so later ones cover earlier
/// ones. A canvas inside another canvas is a layer of its own, shown only while the outer ones are enabled.
class Canvas final : public Component {
  public:
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    int sortOrder = 0;

    /// Joins the UI system's list of canvases.
    void awake() override;

    /// True when enabled, active, and every canvas around it is enabled too.
    bool visible() const;
    /// The nearest canvas on `object` or above it, or nullptr.
    static Canvas* of(const SceneObject& object);
};

}  // namespace engine
