#pragma once

#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

class Animator;
class Button;
struct Template;
class Text;
class Transform;

/// The in-level screens: places the chosen character on the start piece, shows the game-over panel after a
/// death and runs the retry; over the game-over panel, the snail screen, the character panel and the map
/// zoom.
class UIManager : public SoundBase {
  public:
    static InstanceSlot<UIManager> _instance;

    /// Seconds after a retry or a snail run starts before the game-over panel is hidden.
    float timerDeactiveGameOver = 0;
    Ref<SceneObject> GameOverShownPanel;
    Ref<Animator> _animGameOver;
    bool isSHOW = false;
    /// The start piece (tagged "LevelUp") and the root (tagged "Level") of the level found by findObject.
    Ref<SceneObject> levelTransform;
    const Template* playerSpwan = nullptr;
    const Template* playerSpawnRandom = nullptr;
    const Template* playerSpawnSnail = nullptr;
    Ref<SceneObject> level;
    Ref<Text> levelText;
    Ref<Button> resetBt;
    Ref<Button> ZoomBT;
    Ref<SceneObject> ScoreIMAGE;
    Ref<SceneObject> zoomMap;
    std::vector<Ref<SceneObject>> buttonArray;
    Ref<Text> GameOverText;
    /// Sub-panels of the game-over panel: 0 characters, 1 no snail, 2 snail earned.
    std::vector<Ref<SceneObject>> stateGameOVer;
    int CountBigBannerShow = 0;
    /// Where the next character (or the snail) is placed, world units.
    Vec3 pos;
    bool Checked = false;
    bool CheckRandomSpawn = false;

    void awake() override;
    void start() override;

    /// Level label: "<size=22>Level</size>\n" + value + "/144" (a value past 144 reads 144).
    void UpdateText(int value);
    /// Timed: 0.1 s later finds the loaded level and its start piece, places the character, moves the camera.
    Sequence findObject();
    /// Places the character of the current choice mode at `pos`; when no mode places one (nobody chosen,
    /// no level index), character 0 is placed and the fault is logged.
    void RandomOrNoRandom();
    void SpawnPlayer(Vec3 col);
    void SpawnPlayerResetButton(Vec3 col);
    void InStanceSnail(Vec3 col);
    /// Starts the game-over sequence after the character's death.
    void GameOverShow();
    Sequence ShowGameOver();
    Sequence SetActiveButton();
    Sequence SetActiveGameOver(float time);
    Sequence IsSpawn();
    /// The play-again button: Reset 0.05 s later. The first press disables the button; presses while a
    /// retry waits do nothing.
    void PlayerAgain();
    /// The retry: places a new character, rebuilds the level.
    void Reset();
    /// The level is left for the map: a retry still waiting, and the card of a game over still to come, are
    /// dropped.
    void LeaveLevel();

    // The side panels of the game-over panel (each is also an action of the same name for its button).

    /// The snail button: with a snail owned, spends it and lets the snail play the level from `pos`; with
    /// none, opens the no-snail panel (the snail shop). A negative count does nothing.
    void GetSnail();
    /// The shop button: opens the snail shop (the no-snail panel) whatever the count.
    void ShowSnailShop();
    /// Back from the no-snail panel to the game-over panel.
    void BackToGameOverFromSnail();
    /// Timed: next frame, shows `stateGameOVer` element 1 again (the controller keeps it folded away).
    Sequence DeactiveSnail();
    /// The characters button: opens the character panel.
    void SelectCharacter();
    /// Timed: 0.4 s later hides the panel's buttons.
    Sequence DeativeGameOVer();
    /// Back from the character panel: settles the choice (a new random draw or the chosen face).
    void BackToMenuReset();
    /// Timed: 0.6 s later hides the character panel.
    Sequence DeactiveFace();
    /// The map button: zooms out over the whole level, or back in, and flips `isSHOW`.
    void ZoomMapGameOver();
    /// Back on the game-over panel: closes the side panel that is open (characters, the snail shop), zooms
    /// the map back in, or else goes home to the level map as the card's back arrow does. Taken and
    /// ignored while a run booked from the card starts; false when the panel is not up.
    bool Back();
    /// Timed: 0.1 s later shows (`set`) or hides the score picture.
    Sequence SetActiveScoreImg(bool set);

  private:
    /// `chosen`, or character 0's template when it is missing (logged): a run always has a runner.
    const Template* orCharacterZero(const Template* chosen) const;
    SceneObject* placeCopy(const Template* source, Vec3 col);
    Sequence retryLater();
    /// Stops the card and the Play again button of a game over from coming up.
    void stopGameOver();
    /// The game-over panel's main state: buttons, title, score picture and map control shown, sub-panels
    /// hidden.
    void showMainPanel();

    // Steps of Reset (the retry) and GetSnail (the snail run), in the order they run there.
    /// Banner back, the character choice redrawn, the follow camera and the backgrounds back, turns released.
    void prepareRetry();
    /// The map-zoom button shown, retry and zoom buttons not pressable, the follow camera told of the death.
    void lockGameOverButtons();
    /// The tap zoom stopped and the camera back at "Idle".
    void settleRotationCamera();
    /// Every loaded level destroyed.
    void destroyLevels();
    /// The game-over panel animated away and hidden after `timerDeactiveGameOver`; the view zooms stopped.
    void closeGameOver();
    /// The character and the camera stop steering and turning; the map pager stops reacting.
    void calmForSnail();
    /// Takes one snail from the shop's count and saves it (not flushed); false without a shop.
    bool spendSnail();
    /// Rebuilds the level, applies the snail colouring and places the snail at `pos`.
    void placeSnail();
    void showButtons(bool visible);
    void showState(size_t index, bool visible);
    void setPanelBool(const char* name, bool value);
    /// Once a run is booked from the card (a retry, a snail run), none of its shown buttons takes a press
    /// while it fades: a second tap would start a zoom or a side panel under the new run.
    void holdCardPresses();
    /// The buttons `holdCardPresses` turned off take presses again (the next game over, the way home).
    void releaseCardPresses();

    // Pending panel sequences, stopped when the panel they belong to is closed or opened again first.
    SequenceId hideButtonsLater_ = 0;
    SequenceId hideCharactersLater_ = 0;
    // A run (the retry or a snail) has started from this game-over panel: while the panel fades, the snail
    // button must not start another beside it (nor spend a second snail), and the map zoom has no fall left
    // to show. Cleared when the panel opens again.
    bool runStarted_ = false;
    // Play again was pressed and its Reset has not run yet.
    SequenceId retry_ = 0;
    // The game over's card and its Play again button, still to come.
    SequenceId showLater_ = 0;
    SequenceId enableRetryLater_ = 0;
    std::vector<Ref<Button>> heldButtons_;
};

}  // namespace engine
