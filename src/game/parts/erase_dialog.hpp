#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class SceneObject;

/// The question the reset key asks before the saved progress goes: "Erase all progress?" with Keep (the
/// default, also the Back key) and Erase. While it is open the game stands still.
class EraseDialog : public Component {
  public:
    static InstanceSlot<EraseDialog> _instance;

    /// The panel shown while the question is asked; hidden before the first frame.
    Ref<SceneObject> panel;

    void awake() override;
    void start() override;
    /// Return picks the default answer, Keep (while the game is paused for the question, the keyboard
    /// focus, which starts on Keep, does). Back reaches Keep through the panel's BackTarget.
    void update() override;

    /// Shows the question and stops game time (the time scale at 0, the game paused); does nothing while it
    /// is already open.
    void open();
    /// Closes the question and changes nothing; game time runs as it did before.
    void keep();
    /// Erases the saved progress (the sound switch and "Reduce motion" stay) and loads the game again.
    void erase();
    bool isOpen() const;

  private:
    float timeScaleBefore_ = 1;
    bool pausedBefore_ = false;
    uint64_t scaleSetsAtOpen_ = 0;
};

}  // namespace engine
