#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class Image;

/// The event system's state: which widget object was pressed last. Lives in the Engine as a system.
class EventSystem : public EngineSystem {
  public:
    SceneObject* selected() const { return selected_.get(); }
    void setSelected(SceneObject* object) { selected_ = object; }
    /// Called with each pressed button's object, before its listeners run (a run recorder notes presses).
    void setPressObserver(std::function<void(SceneObject&)> observer) {
        pressObserver_ = std::move(observer);
    }
    void notifyPress(SceneObject& pressed) {
        if (pressObserver_) pressObserver_(pressed);
    }
    /// Called with the object of each BackTarget that took a Back, after its handler ran.
    void setBackObserver(std::function<void(SceneObject&)> observer) { backObserver_ = std::move(observer); }
    void notifyBack(SceneObject& taker) {
        if (backObserver_) backObserver_(taker);
    }

  private:
    Ref<SceneObject> selected_;
    std::function<void(SceneObject&)> pressObserver_;
    std::function<void(SceneObject&)> backObserver_;
};

/// A pressable widget: when pressed it becomes the event system's selected object and its listeners run.
/// A pointer press reaches it through the UI system when it, or a widget inside it, is the topmost one.
class Button final : public Component {
  public:
    bool interactable = true;
    /// Tint of the target graphic while interactable, and while not.
    Color normalColor{1, 1, 1, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Adds a listener called on every press, in the order added.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    /// Adds a listener that calls the named action on the component of `target` that defines it.
    void addActionListener(SceneObject* target, std::string action);
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    /// Presses the button: selects it and runs the listeners. Does nothing unless active and interactable.
    bool press();
    /// Makes this the default answer of its card: when it comes up pressable, the keyboard and gamepad focus
    /// starts on it (see FocusNavigator), so a lone Enter or South press answers the card.
    void setDefaultFocus();

    /// The image this button tints: the Image on the object set as target (looked up on each call, so it
    /// may be added later), else the Image on its own object; nullptr when there is none.
    Image* targetGraphic() const;
    /// Tints the Image on `object` (nullptr: back to the button's own object).
    void setTargetGraphic(SceneObject* object);
    /// The tint for the current state (normal or disabled), multiplied into the target graphic's colour.
    Color currentTint() const { return interactable ? normalColor : disabledColor; }

  private:
    std::vector<std::function<void()>> listeners_;
    Ref<SceneObject> target_;
    bool targetSet_ = false;
};

/// The event system of `engine`, created on first use.
EventSystem& eventSystem(Engine& engine);

}  // namespace engine
