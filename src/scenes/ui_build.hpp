#pragma once

#include <functional>
#include <string>

#include "engine/ui/back_target.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/vec.hpp"

namespace engine {

class Engine;

/// The colours every screen of the game shares.
namespace palette {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kInk{0.16f, 0.18f, 0.26f, 1};
inline constexpr Color kShade{0.05f, 0.06f, 0.10f, 0.72f};
inline constexpr Color kAccent{1.0f, 0.74f, 0.22f, 1};
inline constexpr Color kGo{0.30f, 0.78f, 0.45f, 1};
inline constexpr Color kBlue{0.40f, 0.55f, 0.90f, 1};
inline constexpr Color kAlert{0.90f, 0.36f, 0.36f, 1};
}  // namespace palette
class SceneObject;

/// How far a text button's caption keeps from each rounded end, as a fraction of the button's height.
inline constexpr float kCaptionEndMargin = 0.3f;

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
    /// While `panel` is shown, Back answers it by `handler` (true: taken; see BackTarget).
    BackTarget& onBack(SceneObject& panel, std::function<bool()> handler);
    /// While `panel` is shown, Back sends `action` to `target` and is taken.
    BackTarget& onBack(SceneObject& panel, SceneObject* target, const std::string& action);

  private:
    Engine& engine_;
    SceneObject* clickSound_ = nullptr;
};

}  // namespace engine
