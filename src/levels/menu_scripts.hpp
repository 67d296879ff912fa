#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ad {

class Animator;
class Text;

/// Switches the map canvas between the main menu, the level panel and the options panel, and labels the
/// button that plays the highest open level.
class MenuScripts : public Component {
  public:
    static InstanceSlot<MenuScripts> _instance;

    /// Plays the menu transitions; bools "Back", "Level", "Options".
    Ref<Animator> _animMenu;
    Ref<SceneObject> levelPanel;
    Ref<SceneObject> soundOff;
    Ref<SceneObject> soundOn;
    Ref<SceneObject> OpitionsMenu;
    Ref<SceneObject> MenuLevel;
    Ref<SceneObject> MenuMain;
    /// Label of the button that plays the highest open level.
    Ref<Text> levelTextToPlay;

    void awake() override;
    void start() override;

    void BackToMenu();
    void NextToOptions();
    void BackToMenuFromOptionos();
    void BackToLevelPanel();

  private:
    Sequence setActive(Ref<SceneObject> gameObj, float time);

    int count = 0;
};

}  // namespace ad
