/*
 * Runs a level's attempts and the card between them. findObject measures the start piece into
 * `pos`, which later placements reuse. A death enters through GameOverShow, which books the card
 * and its retry button as timed sequences; from there PlayerAgain or GetSnail starts the next run,
 * marks it in `runStarted_` and closes the card. The side panels work over the same card by
 * switching sub-panels, buttons and animator flags together. Ids of sequences that may have to be
 * dropped are kept in members, so a step that closes or reopens something must stop the pending
 * one first.
 */
#include "game/flow/ui_manager.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/shop.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<UIManager> UIManager::_instance;

namespace {

// Accepts an unset reference, so callers can pass scene bindings without checking them.
void setInteractable(const Ref<Button>& button, bool interactable) {
    if (button) button->interactable = interactable;
}

// Searches from the front again after each erase, so repeated suffixes go too: "0(Clone)(Clone)"
// becomes "0(Clone)" and then "0".
std::string withoutClone(std::string name) {
    constexpr std::string_view clone = "(Clone)";
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone))
        name.erase(at, clone.size());
    return name;
}

}  // namespace

// Binds action names to methods. The timed methods are wrapped in startSequence, since calling one
// by itself only yields a Sequence; the ids of those started here are not stored.
void UIManager::awake() {
    _instance.claim(this);
    defineAction("PlayerAgain", [this] { PlayerAgain(); });
    defineAction("Reset", [this] { Reset(); });
    defineAction("GetSnail", [this] { GetSnail(); });
    defineAction("ShowSnailShop", [this] { ShowSnailShop(); });
    defineAction("BackToGameOverFromSnail", [this] { BackToGameOverFromSnail(); });
    defineAction("DeactiveSnail", [this] { startSequence(DeactiveSnail()); });
    defineAction("SelectCharacter", [this] { SelectCharacter(); });
    defineAction("DeativeGameOVer", [this] { startSequence(DeativeGameOVer()); });
    defineAction("BackToMenuReset", [this] { BackToMenuReset(); });
    defineAction("DeactiveFace", [this] { startSequence(DeactiveFace()); });
    defineAction("ZoomMapGameOver", [this] { ZoomMapGameOver(); });
}

void UIManager::start() {
    // Bounded by the list's size as well as by 3, so a scene with fewer sub-panels starts without
    // the error showState would log.
    for (size_t i = 0; i < 3 && i < stateGameOVer.size(); ++i) show(stateGameOVer[i], false);
    setInteractable(resetBt, false);
    // Without a panel the animator keeps whatever was bound, possibly nothing, so its users test
    // it for null.
    if (GameOverShownPanel) _animGameOver = GameOverShownPanel->getComponent<Animator>();
    show(GameOverShownPanel, false);
}

void UIManager::UpdateText(int value) {
    // At the finish of the last level the label would name the one after it.
    if (levelText)
        levelText->setText("<size=22>Level</size>\n" +
                           std::to_string(std::min(value, progress::kLevelCount)) + "/" +
                           std::to_string(progress::kLevelCount));
}

// A missing level or start collider is logged and ends the sequence: `pos` keeps its old value and
// nobody is placed, though the follow camera is already switched on.
Sequence UIManager::findObject() {
    co_await wait(0.1f);
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isFollow = true;
    Scene& scene = engine().scene();
    level = scene.findWithTag(names::kLevelTag);
    if (!level) {
        log().error("UIManager: no loaded level (an object tagged \"Level\") to place the character in");
        co_return;
    }
    levelTransform = scene.findWithTag(names::kStartTag);
    Collider* startCollider = levelTransform ? levelTransform->getComponent<Collider>() : nullptr;
    if (!startCollider) {
        log().error("UIManager: the level has no start piece (tagged \"LevelUp\" with a collider)");
        co_return;
    }
    const Vec2 centre = startCollider->bounds().center;
    // x and y come from the collider's centre, half a unit lower, and z from the transform: a
    // centre of (2, 5) on a piece at z 0 gives (2, 4.5, 0).
    pos = {centre.x, centre.y - 0.5f, levelTransform->transform().position().z};
    // The diamond label counts the level from the frame it appears (the start piece counts it again).
    ScoreManager* score = ScoreManager::_instance.get();
    if (const SceneObject* diamonds = level->child("Diamond"); score && diamonds)
        score->ShowLevelDiamonds(0, static_cast<int>(diamonds->children().size()));
    // Has to run between setting `pos` and lowering its z, because the character is placed at
    // exactly `pos`.
    RandomOrNoRandom();
    // With a start piece at z 0 the character stands at z 0 and the camera goes to z -10, same x
    // and y.
    pos.z -= 10;
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (rotation && rotation->mainCamera) rotation->mainCamera->transform().setPosition(pos);
}

// Two saved numbers pick the mode. Play level 0 runs character 0 whatever the check value; from
// level 1 up, check 1 runs the chosen character and 2 or more the drawn one. For example check 3
// with level 5 takes the draw, while check 0 with level 5 matches no mode and falls into the
// logged fallback. The conditions exclude each other, so a call places one character as long as
// placing it does not change these settings.
void UIManager::RandomOrNoRandom() {
    SettingsStore& settings = engine().settings();
    const int check = settings.getInt(progress::kCheck);
    const int playLevel = settings.getInt(progress::kValuePlayLevel);
    if ((check < 1 && playLevel >= 1) || playLevel < 0) {
        // No mode would place anyone and the run would have no character.
        log().error("UIManager: no character choice (\"Check\" " + std::to_string(check) +
                    ", \"ValuePlayLevel\" " + std::to_string(playLevel) + "); character 0 runs");
        Checked = false;
        CheckRandomSpawn = false;
        placeCopy(orCharacterZero(nullptr), pos);
        return;
    }
    if (check >= 2 && playLevel >= 1) {
        CheckRandomSpawn = true;
        SpawnPlayerResetButton(pos);
    }
    if (settings.getInt(progress::kCheck) == 1 && settings.getInt(progress::kValuePlayLevel) >= 1) {
        Checked = true;
        SpawnPlayer(pos);
    }
    if (settings.getInt(progress::kValuePlayLevel) == 0) {
        // With `Checked` off, SpawnPlayer skips the lookup of the saved choice and places the
        // template loaded just below.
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

// With `Checked` set, the saved choice is looked up first; otherwise whatever `playerSpwan`
// already holds is placed, so such a caller must have set it.
void UIManager::SpawnPlayer(Vec3 col) {
    SettingsStore& settings = engine().settings();
    if (Checked) {
        // There is no early exit, so with check 1 and several slots marked the highest index wins:
        // 1 and 4 marked ends with template 4. With none marked, `playerSpwan` keeps its earlier
        // value.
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
        // The flag is used up by one call; the next lookup needs it set again.
        Checked = false;
    }
    placeCopy(orCharacterZero(playerSpwan), col);
}

void UIManager::SpawnPlayerResetButton(Vec3 col) {
    if (!CheckRandomSpawn) return;
    Checked = false;
    // Reads the saved draw instead of making one, so a new number has to be saved before this
    // runs. `CheckRandomSpawn` stays set afterwards, unlike `Checked` in SpawnPlayer.
    const int drawn = engine().settings().getInt(progress::kRandomNumber);
    playerSpawnRandom = engine().resources().loadTemplate("Prefabs/Character/" + std::to_string(drawn));
    placeCopy(orCharacterZero(playerSpawnRandom), col);
}

// Clears both choice flags, as the snail is not one of the selectable characters. There is no fall
// back to character 0 here: a null template ends in placeCopy's error and nobody is placed.
void UIManager::InStanceSnail(Vec3 col) {
    Checked = false;
    CheckRandomSpawn = false;
    playerSpawnSnail = engine().resources().loadTemplate("Prefabs/Character/OcSen");
    placeCopy(playerSpawnSnail, col);
}

// RandomOrNoRandom passes null on purpose to get character 0. The result can still be null if that
// template is missing too, which placeCopy catches.
const Template* UIManager::orCharacterZero(const Template* chosen) const {
    if (chosen) return chosen;
    log().error("UIManager: no template for the chosen character; character 0 runs instead");
    return engine().resources().loadTemplate("Prefabs/Character/0");
}

SceneObject* UIManager::placeCopy(const Template* source, Vec3 col) {
    if (!source) {
        log().error("UIManager: no character template to place");
        return nullptr;
    }
    SceneObject* copy = engine().instantiate(source, col);
    // Drops the copy marker so the object carries the template's plain name.
    if (copy) copy->setName(withoutClone(copy->name()));
    return copy;
}

void UIManager::GameOverShow() {
    // Whatever side panel was left open (the home button works from the shop; a snail run hides the
    // play-again button), the panel comes back in its main state, with the map zoomed in.
    showMainPanel();
    // Buttons held when the last run was booked must take presses again before this card appears.
    releaseCardPresses();
    isSHOW = false;
    setPanelBool("ZoomMapBool", false);
    // Each game over answers its own Play again, even if an earlier retry never ran.
    stopSequence(std::exchange(retry_, 0));
    if (ScoreManager* score = ScoreManager::_instance.get()) score->GetTextDiamond();
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isFollow = false;
    setInteractable(ZoomBT, true);
    // A second call while the timers are pending restarts both; two ShowGameOver sequences would
    // count one death twice towards the interstitial.
    stopGameOver();
    // The button is enabled 1.0 s after the death and the card appears after 0.4 s, so the card is
    // up for about 0.6 s before Play again takes a press.
    enableRetryLater_ = startSequence(SetActiveButton());
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) colors->stopZooms();
    showLater_ = startSequence(ShowGameOver());
}

// Each id is set to 0, meaning nothing pending, as it is handed to the stop.
void UIManager::stopGameOver() {
    stopSequence(std::exchange(showLater_, 0));
    stopSequence(std::exchange(enableRetryLater_, 0));
}

Sequence UIManager::ShowGameOver() {
    co_await wait(0.4f);
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) colors->transition = true;
    if (!GameOverShownPanel) co_return;
    // Counts 1, 2, 3 and then starts over, so every third card asks for the interstitial. A card
    // stopped during the wait, or without a panel, is not counted.
    CountBigBannerShow += 1;
    if (CountBigBannerShow == 3) {
        CountBigBannerShow = 0;
        if (Demo* demo = Demo::_instance.get()) demo->showIntertitial();
    }
    show(GameOverShownPanel, true);
    // The banner stays away while the card is up; prepareRetry asks for it again.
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
    // The short wait lets Reset finish first: it destroys the old levels later in the same call,
    // and a level loaded before that would go with them.
    co_await wait(0.001f);
    if (GameManager* game = GameManager::_instance.get()) game->LoadLevelAgain(true);
    if (SoundManager* sounds = soundManager()) sounds->playPlayerSound(sounds->_levelUp, 0);
}

void UIManager::PlayerAgain() {
    // A second tap before the retry runs would place a second character and a second copy of the level.
    if (retry_ != 0) return;
    setInteractable(resetBt, false);
    holdCardPresses();
    // Set at the press and not when Reset runs, so during the 0.05 s gap no snail can be spent and
    // the map zoom and Back do nothing.
    runStarted_ = true;
    retry_ = startSequence(retryLater());
}

Sequence UIManager::retryLater() {
    co_await wait(0.05f);
    // Cleared before Reset because a nonzero id means a retry is still waiting, and this one no
    // longer is.
    retry_ = 0;
    Reset();
}

void UIManager::LeaveLevel() {
    stopSequence(std::exchange(retry_, 0));
    // A dropped retry leads to no new game over, so the buttons it held are released here.
    releaseCardPresses();
    // A death just before leaving must not bring its card up over the next level.
    stopGameOver();
}

// The order counts: the new character is placed at the stored `pos` while the old level still
// stands, then the old levels are destroyed, and IsSpawn loads the fresh one after this call has
// returned.
void UIManager::Reset() {
    prepareRetry();
    lockGameOverButtons();
    settleRotationCamera();
    startSequence(IsSpawn());
    if (ScoreManager* score = ScoreManager::_instance.get()) score->ResetScore();
    destroyLevels();
    closeGameOver();
}

void UIManager::prepareRetry() {
    if (Demo* demo = Demo::_instance.get()) demo->showBanner();
    RandomOrNoRandom();
    if (PlayerController* player = PlayerController::_instance.get()) player->isClick = true;
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isFollow = true;
    ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    // Both backgrounds are switched as a pair, so a list with fewer than two entries is left
    // untouched.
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
}

// At the next death GameOverShow makes ZoomBT pressable at once, while resetBt waits for
// SetActiveButton.
void UIManager::lockGameOverButtons() {
    show(zoomMap, true);
    setInteractable(resetBt, false);
    setInteractable(ZoomBT, false);
    if (FollowCamera* follow = FollowCamera::_instance.get()) follow->isDead = true;
}

void UIManager::settleRotationCamera() {
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (!rotation) return;
    // Running zooms are stopped before "Idle" is played, so none is still going when that state
    // begins.
    rotation->stopZooms();
    if (rotation->_animCam) rotation->_animCam->play("Idle");
}

void UIManager::destroyLevels() {
    if (GameManager* game = GameManager::_instance.get()) {
        game->DesTroyer = true;
        game->DestroyerLevel();
    }
}

void UIManager::closeGameOver() {
    // The run starts on the entry view, whatever zoom the card had going (the close-up, the map out or in).
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) colors->startEntryZoom();
    // `isSHOW` and the animator's flag describe the same zoom and are cleared together; a leftover
    // true would make the next map press zoom in instead of out.
    isSHOW = false;
    setPanelBool("ZoomMapBool", false);
    if (_animGameOver) _animGameOver->setTrigger("GameOver");
    // The panel object stays active for this time so that its closing animation can be seen.
    startSequence(SetActiveGameOver(timerDeactiveGameOver));
}

// Records only the buttons it turns off itself, so one that was already off stays off after the
// release. A second call finds them off and adds nothing.
void UIManager::holdCardPresses() {
    if (!GameOverShownPanel) return;
    for (Button* button : GameOverShownPanel->getComponentsInChildren<Button>()) {
        // Play again has its own timing (a second after the death).
        if (!button->interactable || resetBt == button) continue;
        button->interactable = false;
        heldButtons_.emplace_back(button);
    }
}

void UIManager::releaseCardPresses() {
    for (const Ref<Button>& button : heldButtons_) setInteractable(button, true);
    // Emptying the list makes a repeated release do nothing.
    heldButtons_.clear();
}

// ---- Side panels of the game-over panel ----

void UIManager::showButtons(bool visible) {
    for (const Ref<SceneObject>& button : buttonArray) show(button, visible);
}

void UIManager::showState(size_t index, bool visible) {
    if (index < stateGameOVer.size()) {
        show(stateGameOVer[index], visible);
    } else {
        log().error("UIManager: the game-over panel has no sub-panel " + std::to_string(index));
    }
}

void UIManager::setPanelBool(const char* name, bool value) {
    if (_animGameOver) _animGameOver->setBool(name, value);
}

// Hides still pending from the character panel, of the buttons after 0.4 s or of the sub-panel
// after 0.6 s, are stopped first; otherwise they could fire on the freshly opened card.
void UIManager::showMainPanel() {
    stopSequence(hideButtonsLater_);
    stopSequence(hideCharactersLater_);
    runStarted_ = false;
    for (size_t i = 0; i < 3; ++i) showState(i, false);
    showButtons(true);
    // Undoes GetSnail, which switches the whole object off. Being active does not make it
    // pressable; that still waits for SetActiveButton.
    if (resetBt) resetBt->object().setActive(true);
    if (GameOverText) GameOverText->setEnabled(true);
    show(ScoreIMAGE, true);
    show(zoomMap, true);
}

// Decides on the saved count: below 0 nothing happens, 0 opens the shop, and 1 or more goes on to
// a snail run unless a run is already booked.
void UIManager::GetSnail() {
    const int owned = engine().settings().getInt(progress::kSnail);
    if (owned < 0) return;
    if (owned == 0) {
        ShowSnailShop();
        return;
    }
    if (runStarted_) return;
    calmForSnail();
    // Paid for before anything is torn down: without a shop the call ends here with the card and
    // the level still in place, only the steering calmed.
    if (!spendSnail()) return;
    // The snail's run is a run of its own: its points start at 0 (the fall already took the score).
    if (ScoreManager* score = ScoreManager::_instance.get()) score->ResetScore();
    holdCardPresses();
    placeSnail();
    lockGameOverButtons();
    if (RotationCamera* rotation = RotationCamera::_instance.get()) rotation->stopTurns();
    settleRotationCamera();
    // Switched off as an object, not just disabled, so Play again is not seen on the fading card.
    if (resetBt) resetBt->object().setActive(false);
    closeGameOver();
}

void UIManager::calmForSnail() {
    PlayerController* player = PlayerController::_instance.get();
    if (player) player->CheckColor = false;
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (rotation && rotation->_animCam) {
        // Both turn flags are lowered before "Idle" is played, so neither still asks for a turn
        // once that state starts.
        rotation->_animCam->setBool("Left", false);
        rotation->_animCam->setBool("Right", false);
        rotation->_animCam->play("Idle");
    }
    if (player) player->isClick = true;
    if (ScrollSnapRect* pager = ScrollSnapRect::_instance.get()) pager->CheckScroll = false;
}

// GetSnail tests the saved count, but this lowers the shop's copy and saves the result, so the two
// must agree on entry.
bool UIManager::spendSnail() {
    Shop* shop = Shop::_instance.get();
    if (!shop) {
        log().error("UIManager: no Shop holds the snail count; no snail is spent");
        return false;
    }
    // Marked only once a shop is found, so a failed spend leaves the card usable.
    runStarted_ = true;
    shop->snailValue -= 1;
    // Saved before the label and the button face are refreshed, since both show the saved count:
    // from 3, the copy becomes 2, 2 is saved and the label reads "2".
    engine().settings().setInt(progress::kSnail, shop->snailValue);
    if (shop->snailText)
        shop->snailText->setText(std::to_string(engine().settings().getInt(progress::kSnail)));
    shop->UpdateVideoPorn();
    return true;
}

// Unlike Reset, the old level is destroyed and the new one requested back to back in one call,
// with the snail placed last. Without a GameManager the fault is logged and the snail is still
// coloured and placed.
void UIManager::placeSnail() {
    if (GameManager* game = GameManager::_instance.get()) {
        game->DesTroyer = true;
        game->DestroyerLevel();
        game->LoadLevelAgain(true);
    } else {
        log().error("UIManager: no GameManager to rebuild the level for the snail");
    }
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get())
        colors->SwitchColor(names::kSchemeSnail);
    Checked = false;
    if (CharacterManager* roster = CharacterManager::_instance.get()) roster->CheckRandom = false;
    InStanceSnail(pos);
}

void UIManager::ShowSnailShop() {
    if (Shop* shop = Shop::_instance.get()) shop->panelOpened();
    showState(0, false);
    showState(1, true);
    showState(2, false);
    if (GameOverText) GameOverText->setEnabled(false);
    show(ScoreIMAGE, true);
    show(zoomMap, false);
    setPanelBool("Snail", true);
    // The order matters: this hides element 5 along with the rest, and it is switched back on
    // afterwards.
    showButtons(false);
    if (buttonArray.size() > 5) {
        show(buttonArray[5], true);
    } else {
        log().error("UIManager: buttonArray has no element 5 to keep on the no-snail panel");
    }
}

// Sub-panel 1 is not switched off on the way back; lowering the "Snail" flag leaves the folding to
// the animator, and the next game over hides it outright.
void UIManager::BackToGameOverFromSnail() {
    if (Shop* shop = Shop::_instance.get()) shop->UpdateVideoPorn();
    show(ScoreIMAGE, true);
    if (GameOverText) GameOverText->setEnabled(true);
    setPanelBool("Snail", false);
    startSequence(DeactiveSnail());
    show(zoomMap, true);
    setInteractable(ZoomBT, true);
    showButtons(true);
}

Sequence UIManager::DeactiveSnail() {
    co_await nextFrame();
    showState(1, true);
}

void UIManager::SelectCharacter() {
    // Reopened within 0.6 s of closing, the pending DeactiveFace would hide the panel that is
    // being shown here.
    stopSequence(hideCharactersLater_);
    showState(0, true);
    showState(1, false);
    showState(2, false);
    show(ScoreIMAGE, false);
    setPanelBool("Character", true);
    show(zoomMap, false);
    // The buttons stay for 0.4 s while the panel opens; the id is kept so that closing early can
    // cancel the hide.
    hideButtonsLater_ = startSequence(DeativeGameOVer());
}

Sequence UIManager::DeativeGameOVer() {
    co_await wait(0.4f);
    showButtons(false);
}

void UIManager::BackToMenuReset() {
    if (CharacterManager* roster = CharacterManager::_instance.get()) {
        // A random choice goes first: the face flag is lowered before the draw, and the next test
        // reads it again afterwards.
        if (roster->CheckRandom) {
            roster->checkFace = false;
            roster->RandomChar();
        }
        if (roster->checkFace) {
            CheckRandomSpawn = false;
            roster->CheckRandom = false;
            roster->CheckFace();
            roster->UpdateSelect();
        }
    } else {
        log().error("UIManager: no CharacterManager to settle the character choice");
    }
    show(ScoreIMAGE, true);
    setPanelBool("Character", false);
    // Closed before its buttons went: they must not go now.
    stopSequence(hideButtonsLater_);
    // The character panel stays active for 0.6 s so it can animate out, and SelectCharacter stops
    // this if the panel is opened again.
    hideCharactersLater_ = startSequence(DeactiveFace());
    show(zoomMap, true);
    showButtons(true);
}

Sequence UIManager::DeactiveFace() {
    co_await wait(0.6f);
    showState(0, false);
}

void UIManager::ZoomMapGameOver() {
    ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    if (!colors) {
        log().error("UIManager: no ChangeColorCamera to zoom the map");
        return;
    }
    // Play again or a snail has started the next run: the level and the fall's marker the zoom enlarges are
    // gone, and the card is on its way out.
    if (runStarted_) return;
    // The value before the flip picks the direction: false zooms out, true zooms back in.
    const bool wasShown = isSHOW;
    isSHOW = !isSHOW;
    SoundManager* sounds = soundManager();
    if (!wasShown) {
        colors->SnailColor = false;
        colors->timeMapIn = 0;
        if (sounds) sounds->playPlayerSound(sounds->_zoomMAp, 1);
        // SnailMarker reads this flag to show itself. Each branch raises one zoom flag and lowers
        // the other, so a press never leaves both on.
        colors->isZoomOut = true;
        colors->isZoomIn = false;
        setPanelBool("ZoomMapBool", true);
        startSequence(SetActiveScoreImg(false));
        showButtons(false);
    } else {
        colors->timeMapout = 0;
        if (sounds) sounds->playPlayerSound(sounds->_zoomMAp, 1);
        colors->isZoomIn = true;
        colors->isZoomOut = false;
        setPanelBool("ZoomMapBool", false);
        startSequence(SetActiveScoreImg(true));
        showButtons(true);
    }
}

// Works outwards from the most pressing state: no panel hands the press back to the caller, a
// booked run swallows it, then an open side panel closes, then the map zoom, and only then is the
// level left. Without a LevelManager the last case still counts as taken.
bool UIManager::Back() {
    if (!GameOverShownPanel || !GameOverShownPanel->activeInHierarchy()) return false;
    // A run booked from the card is on its way, and the snail-earned panel goes by itself.
    if (retry_ != 0 || runStarted_ || (_animGameOver && _animGameOver->getBool("SnailEarned"))) return true;
    // The animator's flags tell which side panel is open, because the sub-panel objects lag
    // behind: the character panel remains active for 0.6 s after it was closed.
    const bool characters = _animGameOver && _animGameOver->getBool("Character");
    const bool shop = _animGameOver && _animGameOver->getBool("Snail");
    if (characters) {
        BackToMenuReset();
    } else if (shop) {
        BackToGameOverFromSnail();
    } else if (isSHOW) {
        ZoomMapGameOver();
    } else if (LevelManager* levels = LevelManager::_instance.get()) {
        levels->LoadMapLevel();
    }
    return true;
}

// Two quick map presses leave two of these waiting; the later one also finishes later, so the
// picture ends up matching the last press.
Sequence UIManager::SetActiveScoreImg(bool set) {
    co_await wait(0.1f);
    show(ScoreIMAGE, set);
}

}  // namespace engine
