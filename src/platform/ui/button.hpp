#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"

namespace ad {

/// The event system's state: which widget object was pressed last. Lives in the Engine as a system.
class EventSystem : public EngineSystem {
  public:
    SceneObject* selected() const { return selected_.get(); }
    void setSelected(SceneObject* object) { selected_ = object; }

  private:
    Ref<SceneObject> selected_;
};

/// A pressable widget: when pressed it becomes the event system's selected object and its listeners run.
class Button : public Component {
  public:
    bool interactable = true;

    /// Adds a listener called on every press, in the order added.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    /// Adds a listener that calls the named action on the component of `target` that defines it.
    void addActionListener(SceneObject* target, std::string action);
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    /// Presses the button: selects it and runs the listeners. Does nothing unless active and interactable.
    bool press();

  private:
    std::vector<std::function<void()>> listeners_;
};

/// The event system of `engine`, created on first use.
EventSystem& eventSystem(Engine& engine);

}  // namespace ad
