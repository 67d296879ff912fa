#pragma once

#include <string>

#include "platform/math.hpp"
#include "platform/ui/widgets.hpp"

namespace ad {

class Engine;
class SceneObject;

/// Small builders for the screens assembled in code. Rects are canvas pixels (1080 × 1920, y down) inside
/// the parent's rect, given by their top-left corner and size.
class UiBuild {
  public:
    explicit UiBuild(Engine& engine) : engine_(engine) {}

    /// Every button built from now on also sends "TouchClick" to `target` (a click sound); nullptr for none.
    void setClickSound(SceneObject* target) { clickSound_ = target; }

    SceneObject& canvas(const std::string& name, int sortOrder);
    /// An empty rect; `stretch` makes it cover the whole parent.
    SceneObject& panel(SceneObject& parent, const std::string& name, Rect at);
    SceneObject& stretched(SceneObject& parent, const std::string& name);
    Image& image(SceneObject& parent, const std::string& name, Rect at, const std::string& sprite,
                 Color color = {1, 1, 1, 1});
    Text& label(SceneObject& parent, const std::string& name, Rect at, const std::string& text, float size,
                Color color = {1, 1, 1, 1}, HorizontalAlign align = HorizontalAlign::Center);
    /// An image button that sends `action` to `target` when pressed (no target: no listener).
    Button& button(SceneObject& parent, const std::string& name, Rect at, const std::string& sprite,
                   SceneObject* target = nullptr, const std::string& action = "", Color color = {1, 1, 1, 1});
    /// A button with a centred caption.
    Button& textButton(SceneObject& parent, const std::string& name, Rect at, const std::string& caption,
                       SceneObject* target, const std::string& action, Color color);

  private:
    Engine& engine_;
    SceneObject* clickSound_ = nullptr;
};

}  // namespace ad
