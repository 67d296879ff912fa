#pragma once

#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "screens/sound.hpp"

namespace ad {

class Animator;
class Button;
struct Template;
class Text;
class Transform;

/// The in-level screens: places the chosen character on the start piece, shows the game-over panel after a
/// death and runs the retry.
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

    /// Level label: "<size=22>Level</size>\n" + value + "/144".
    void UpdateText(int value);
    /// Timed: 0.1 s later finds the loaded level and its start piece, places the character, moves the camera.
    Sequence findObject();
    /// Places the character of the current choice mode at `pos`.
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
    /// The play-again button: Reset 0.05 s later.
    void PlayerAgain();
    /// The retry: places a new character, rebuilds the level.
    void Reset();

  private:
    SceneObject* placeCopy(const Template* source, Vec3 col);
};

}  // namespace ad
