#pragma once

#include <vector>

#include "platform/object.hpp"
#include "screens/sound.hpp"

namespace ad {

class Canvas;
class Text;

/// The level map and the passage between the map and a level: the 144 level buttons, the map's diamond total,
/// the one-time help panel, level entry and the return to the map.
class LevelManager : public SoundBase {
  public:
    static InstanceSlot<LevelManager> _instance;

    /// The help panel shown on the first level entry ever.
    Ref<SceneObject> HelpPanel;
    /// Level number (1 to 144) of the last entry.
    int _levelIndex = 0;
    /// The level buttons; element k is the button of level k + 1.
    std::vector<Ref<SceneObject>> Level;
    /// Copy of "ValueMaxLevel" taken by GetLevel.
    int ValueMaxLevel = 0;
    /// The in-level display and the level map.
    Ref<Canvas> Canvas1;
    Ref<Canvas> Canvas2;
    Ref<SceneObject> cupGot;
    Ref<Text> diamondText;
    /// Shown when the run reaches the end of the game.
    Ref<SceneObject> LevelComplete;

    void awake() override;
    void start() override;

    /// Level button handler: enters the level named by the pressed button's parent (the argument is ignored).
    void Selectlevel(int levelIndex);
    /// Enters the highest open level.
    void SelectlevelMax();
    /// Back from a level to the map: every loaded level is destroyed.
    void LoadMapLevel();
    /// Closes the end-of-game panel and goes back to the map.
    void LevelCompelte();
    /// Closes the help panel for good and lets time run again.
    void DeactiveHelpPanel();
    /// Refreshes the grid: open buttons, key icons, the diamond total; flushes the store.
    void GetLevel();
    void GetCup();
    /// Resets the camera flags and hides the game-over panel.
    void DisableEverything();

    int deactivePanel() const { return deactivePanelValue; }

  private:
    Sequence DeactiveCanvas2();
    Sequence ActiveHelpPanel();
    Sequence loadScene(int index);
    Sequence LoadMaxLevel(int index);

    int deactivePanelValue = 0;
    Ref<SceneObject> Flag;
};

}  // namespace ad
