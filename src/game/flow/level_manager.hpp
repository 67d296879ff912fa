#pragma once

#include <vector>

#include "engine/object.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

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
    /// Enters the highest open level (level 144 once the campaign is done).
    void SelectlevelMax();
    /// Back from a level to the map: every loaded level and every running character is destroyed, and what
    /// an entry still had waiting is stopped.
    void LoadMapLevel();
    /// "Level complete" (spelled as the button binds it): closes the end-of-game panel and goes back to the
    /// map the same way as LoadMapLevel.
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
    /// The entry both level buttons share: canvases, banner, label, the saved index, then the level and the
    /// character 0.1 s later.
    void enterLevel(int number);
    /// Stops the timed steps of the last entry that have not run yet.
    void stopEntry();
    Sequence DeactiveCanvas2();
    Sequence ActiveHelpPanel();
    Sequence loadScene(int index);

    int deactivePanelValue = 0;
    Ref<SceneObject> Flag;
    // The timed steps of the last entry (0 once stopped).
    SequenceId hideMap_ = 0;
    SequenceId showHelp_ = 0;
    SequenceId loadLevel_ = 0;
    SequenceId placeCharacter_ = 0;
};

}  // namespace engine
