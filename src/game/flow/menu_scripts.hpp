#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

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
    /// Back from the options panel to the main menu (the name's spelling is bound to the button).
    void BackToMenuFromOptionos();
    void BackToLevelPanel();
    /// Back on the menus: the options go back to the main menu, the main menu to the level panel. False
    /// on the level panel, where Back is not the menus' to answer.
    bool Back();

    /// Returns to the level panel since the last full-screen ad (0 to 3).
    int levelPanelReturns() const { return count; }

  private:
    Sequence setActive(Ref<SceneObject> gameObj, float time);
    /// Shows or hides a panel field; an unset one is reported with its field name.
    void show(const Ref<SceneObject>& panel, const char* field, bool visible);
    /// Sets a bool of the menu animation; an unset controller is reported.
    void setBool(const char* name, bool value);

    int count = 0;
    /// The panel entered last (the one a transition leaves stays up half a second longer).
    enum class Entered { Levels, Main, Options } entered_ = Entered::Levels;
};

}  // namespace engine
