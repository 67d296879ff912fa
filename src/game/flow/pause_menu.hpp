#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/pause.hpp"

namespace engine {

class Text;

/// The pause card of a running level: shown by the pause (P, Start, the window losing the focus), with
/// Resume and Map, then a 3-2-1 countdown before game time runs again. A pause is offered only while a
/// character runs in a level, with no game-over, help or end card up; during such a run the keyboard and
/// gamepad focus is held back, so the gamepad's South button only taps.
class PauseMenu : public Component {
  public:
    static InstanceSlot<PauseMenu> _instance;

    /// The whole card (shade included), shown while paused or counting down.
    Ref<SceneObject> PausePanel;
    /// The card with the title and the buttons, shown while paused.
    Ref<SceneObject> Buttons;
    /// The countdown's big number, shown while counting down.
    Ref<Text> CountdownText;

    void awake() override;
    void onDestroy() override;

    /// Resume button: the countdown starts.
    void resume();
    /// Map button: the pause ends at once and the run goes back to the level map.
    void map();

    /// Whether a pause makes sense now.
    bool canPause() const;

  private:
    void show(PauseSystem::State state, int secondsLeft);
};

}  // namespace engine
