#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class SceneObject;
class Text;

/// The "Assist" switch of the options: with it on the whole game runs at three quarters of its speed (the
/// time scale; the physics step and the rules of a tap stay as they are, so a green tile still tells the
/// truth, only for longer). Saved as "Assist" like the sound switch; the in-level screen shows a badge
/// while it is on.
class Assist : public Component {
  public:
    static InstanceSlot<Assist> _instance;

    /// The caption of the options button, which names the switch's state.
    Ref<Text> caption;
    /// The in-level badge, shown while the assist is on.
    Ref<SceneObject> badge;

    void awake() override;
    void start() override;

    bool on() const { return on_; }
    /// Sets and saves the switch (written, not flushed, like the sound switch); a running game takes the
    /// new speed at once, a game held still (a help card, a question) keeps standing.
    void setOn(bool on);
    /// The options button.
    void ToggleAssist() { setOn(!on_); }

  private:
    void show();

    bool on_ = false;
};

}  // namespace engine
