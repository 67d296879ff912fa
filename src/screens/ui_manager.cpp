/*
 * Runs a level's screens from placing the character, through game over, to the retry. findObject
 * locates the start piece and stores its position in pos, and RandomOrNoRandom picks a template by
 * the saved settings and places it there. GameOverShow starts two timed sequences, one for the
 * panel and one for the reset button; Reset then puts that state back, places a new character and
 * has GameManager rebuild the level. Reset does not search for the start piece again, so pos must
 * already be set. Other managers are reached through their _instance slots and skipped when
 * absent.
 */
#include "screens/ui_manager.hpp"

#include <string>

#include "camera/change_color_camera.hpp"
#include "camera/follow_camera.hpp"
#include "camera/rotation_camera.hpp"
#include "characters/character_manager.hpp"
#include "levels/game_manager.hpp"
#include "levels/progress.hpp"
#include "levels/score_manager.hpp"
#include "platform/animation.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "player/player_controller.hpp"
#include "services/demo.hpp"

namespace ad {

InstanceSlot<UIManager> UIManager::_instance;

namespace {

// An unset reference is skipped, so callers need not check the scene objects they pass.
void show(const Ref<SceneObject>& object, bool visible) {
    if (object) object->setActive(visible);
}

void setInteractable(const Ref<Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

std::string withoutClone(std::string name) {
    constexpr std::string_view clone = "(Clone)";
    // Searches from the beginning after each erase, so repeated suffixes go too:
    // "Hero(Clone)(Clone)" ends as "Hero".
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone))
        name.erase(at, clone.size());
    return name;
}

}  // namespace

void UIManager::awake() {
    _instance.claim(this);
    // PlayerAgain calls invoke with the name "Reset", so the names registered here must match the
    // strings used there.
    defineAction("PlayerAgain", [this] { PlayerAgain(); });
    defineAction("Reset", [this] { Reset(); });
}

void UIManager::start() {
    // Bounded by the list's size as well as by 3, so a shorter list is not read past its end.
    for (size_t i = 0; i < 3 && i < stateGameOVer.size(); ++i) show(stateGameOVer[i], false);
    setInteractable(resetBt, false);
    if (GameOverShownPanel) _animGameOver = GameOverShownPanel->getComponent<Animator>();
    show(GameOverShownPanel, false);
}

void UIManager::UpdateText(int value) {
    if (levelText) levelText->setText("<size=22>Level</size>\n" + std::to_string(value) + "/144");
}

Sequence UIManager::findObject() {
    co_await wait(0.1f);
    // Following is switched on before the level search, so it stays on even when the search fails
    // and nothing is placed.
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isFollow = true;
    Scene& scene = engine().scene();
    level = scene.findWithTag("Level");
    if (!level) {
        log().error("UIManager: no loaded level (an object tagged \"Level\") to place the character in");
        co_return;
    }
    levelTransform = scene.findWithTag("LevelUp");
    // Stays null both when the start piece is missing and when it has no collider, so the one
    // check below covers both.
    Collider* startCollider = levelTransform ? levelTransform->getComponent<Collider>() : nullptr;
    if (!startCollider) {
        log().error("UIManager: the level has no start piece (tagged \"LevelUp\" with a collider)");
        co_return;
    }
    const Vec2 centre = startCollider->bounds().center;
    pos = {centre.x, centre.y - 0.5f, levelTransform->transform().position().z};
    RandomOrNoRandom();
    // The character must be placed before this shift, because the same pos then serves the camera.
    // A collider centre of (2, 3) on a piece at z 0 puts the character at (2, 2.5, 0) and the
    // camera at (2, 2.5, -10).
    pos.z -= 10;
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (rotation && rotation->mainCamera) rotation->mainCamera->transform().setPosition(pos);
}

// Two settings pick the case. With kValuePlayLevel at 1 or more, a kCheck of 2 or more places the
// drawn character and a kCheck of 1 the chosen one. With kValuePlayLevel at 0, character 0 is
// placed whatever kCheck holds. Other values place nothing.
void UIManager::RandomOrNoRandom() {
    SettingsStore& settings = engine().settings();
    if (settings.getInt(progress::kCheck) >= 2 && settings.getInt(progress::kValuePlayLevel) >= 1) {
        CheckRandomSpawn = true;
        SpawnPlayerResetButton(pos);
    }
    if (settings.getInt(progress::kCheck) == 1 && settings.getInt(progress::kValuePlayLevel) >= 1) {
        Checked = true;
        SpawnPlayer(pos);
    }
    if (settings.getInt(progress::kValuePlayLevel) == 0) {
        // Checked has to be false here, or SpawnPlayer would scan the saved choices and could
        // replace the template loaded below.
        Checked = false;
        CheckRandomSpawn = false;
        if (CharacterManager* roster = CharacterManager::_instance.get()) {
            roster->CheckRandom = false;
            roster->checkFace = false;
        }
        playerSpwan = engine().resources().loadTemplate("Prefabs/Character/0");
        SpawnPlayer(pos);
    }
}

void UIManager::SpawnPlayer(Vec3 col) {
    SettingsStore& settings = engine().settings();
    if (Checked) {
        // There is no early exit, so if several characters are marked chosen the highest index
        // wins. If none is, playerSpwan keeps its earlier template.
        for (int i = 0; i <= 5; ++i) {
            const bool chosen = settings.getInt(progress::choosed(i)) == 1;
            if (settings.getInt(progress::kCheck) >= 2 && chosen) {
                if (CharacterManager* roster = CharacterManager::_instance.get()) {
                    roster->CheckRandom = true;
                    roster->RandomChar();
                }
            }
            if (settings.getInt(progress::kCheck) == 1 && chosen) {
                playerSpwan = engine().resources().loadTemplate("Prefabs/Character/" + std::to_string(i));
            }
        }
        Checked = false;
    }
    placeCopy(playerSpwan, col);
}

void UIManager::SpawnPlayerResetButton(Vec3 col) {
    if (!CheckRandomSpawn) return;
    Checked = false;
    // The number was drawn and stored beforehand; this only reads it, so a stored 3 loads
    // "Prefabs/Character/3".
    const int drawn = engine().settings().getInt(progress::kRandomNumber);
    playerSpawnRandom = engine().resources().loadTemplate("Prefabs/Character/" + std::to_string(drawn));
    placeCopy(playerSpawnRandom, col);
}

// Clears both mode flags, so neither the saved choice nor the drawn number applies until
// RandomOrNoRandom sets one again.
void UIManager::InStanceSnail(Vec3 col) {
    Checked = false;
    CheckRandomSpawn = false;
    playerSpawnSnail = engine().resources().loadTemplate("Prefabs/Character/OcSen");
    placeCopy(playerSpawnSnail, col);
}

// The spawn methods all end here. A null template is logged and yields nullptr; otherwise the copy
// loses its "(Clone)" suffix, so its name matches the template's.
SceneObject* UIManager::placeCopy(const Template* source, Vec3 col) {
    if (!source) {
        log().error("UIManager: no character template to place");
        return nullptr;
    }
    SceneObject* copy = engine().instantiate(source, col);
    if (copy) copy->setName(withoutClone(copy->name()));
    return copy;
}

void UIManager::GameOverShow() {
    if (ScoreManager* score = ScoreManager::_instance.get()) score->GetTextDiamond();
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isFollow = false;
    setInteractable(ZoomBT, true);
    // Both sequences start in this call and run side by side: the panel appears after 0.4 s and
    // the reset button works after 1 s, about 0.6 s later.
    startSequence(SetActiveButton());
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) {
        colors->isZoomIn = false;
        colors->isZoomOut = false;
    }
    startSequence(ShowGameOver());
}

Sequence UIManager::ShowGameOver() {
    co_await wait(0.4f);
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) colors->transition = true;
    if (!GameOverShownPanel) co_return;
    // Counted only when there is a panel to show. Going back to 0 at 3 makes the full-screen ad
    // call come on the 3rd, 6th and 9th game over.
    CountBigBannerShow += 1;
    if (CountBigBannerShow == 3) {
        CountBigBannerShow = 0;
        if (Demo* demo = Demo::_instance.get()) demo->showIntertitial();
    }
    show(GameOverShownPanel, true);
    if (Demo* demo = Demo::_instance.get()) demo->hideBanner();
}

Sequence UIManager::SetActiveButton() {
    co_await wait(1.0f);
    setInteractable(resetBt, true);
}

Sequence UIManager::SetActiveGameOver(float time) {
    co_await wait(time);
    show(GameOverShownPanel, false);
}

Sequence UIManager::IsSpawn() {
    // Even this tiny wait suspends the sequence, so Reset finishes its DestroyerLevel call before
    // the level is loaded again.
    co_await wait(0.001f);
    if (GameManager* game = GameManager::_instance.get()) game->LoadLevelAgain(true);
    if (SoundManager* sounds = soundManager()) sounds->playPlayerSound(sounds->_levelUp, 0);
}

void UIManager::PlayerAgain() {
    invoke("Reset", 0.05f);
}

void UIManager::Reset() {
    if (Demo* demo = Demo::_instance.get()) demo->showBanner();
    RandomOrNoRandom();
    if (PlayerController* player = PlayerController::_instance.get()) player->isClick = true;
    FollowCamera* follow = FollowCamera::_instance.get();
    if (follow) follow->isFollow = true;
    ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    // Both backgrounds are indexed below, so the list must hold at least two.
    if (colors && colors->BG.size() >= 2) {
        show(colors->BG[0], true);
        show(colors->BG[1], false);
    }
    if (CharacterManager* roster = CharacterManager::_instance.get()) roster->UpdateSelect();
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (rotation && rotation->_animCam) {
        rotation->_animCam->setBool("Left", false);
        rotation->_animCam->setBool("Right", false);
    }
    show(zoomMap, true);
    // Both buttons stay off until the next GameOverShow, which enables ZoomBT at once and resetBt
    // through SetActiveButton.
    setInteractable(resetBt, false);
    setInteractable(ZoomBT, false);
    if (follow) follow->isDead = true;
    if (rotation) {
        rotation->isZoomin = false;
        rotation->isZoomOut = false;
        if (rotation->_animCam) rotation->_animCam->play("Idle");
    }
    startSequence(IsSpawn());
    if (ScoreManager* score = ScoreManager::_instance.get()) score->ResetScore();
    if (GameManager* game = GameManager::_instance.get()) {
        game->DesTroyer = true;
        game->DestroyerLevel();
    }
    if (colors) {
        colors->transition = false;
        colors->zoomIn = true;
    }
    if (_animGameOver) _animGameOver->setTrigger("GameOver");
    // Hiding is left to a timed sequence, so the panel is still active when the trigger above is
    // set.
    startSequence(SetActiveGameOver(timerDeactiveGameOver));
    if (colors) {
        colors->isZoomIn = false;
        colors->isZoomOut = false;
    }
}

}  // namespace ad
