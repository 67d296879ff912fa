#include "game/flow/level_manager.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<LevelManager> LevelManager::_instance;

namespace {

void show(const Ref<Canvas>& canvas, bool visible) {
    if (canvas) canvas->object().setActive(visible);
}

void setLabel(SceneObject* button, std::string_view path, const std::string& value) {
    SceneObject* labelObject = button->find(path);
    Text* label = labelObject ? labelObject->getComponent<Text>() : nullptr;
    if (!label) {
        log().error("LevelManager: level button '" + button->path() + "' has no label at '" +
                    std::string(path) + "'");
        return;
    }
    label->setText(value);
}

/// The decimal number an object's name holds, or nothing.
std::optional<int> numberFromName(const std::string& name) {
    int value = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return value;
}

}  // namespace

void LevelManager::awake() {
    _instance.claim(this);
    show(Canvas1, false);
    show(Canvas2, true);
    GetCup();
    for (size_t k = 0; k < Level.size(); ++k) {
        SceneObject* button = Level[k].get();
        if (!button) continue;
        const std::string number = std::to_string(k + 1);
        button->setName(number);
        setLabel(button, "ButtonLevel/Text", number);
        setLabel(button, "KeyLevel/Text", number);
    }
    defineAction("Selectlevel", [this] { Selectlevel(0); });
    defineAction("SelectlevelMax", [this] { SelectlevelMax(); });
    defineAction("LoadMapLevel", [this] { LoadMapLevel(); });
    defineAction("LevelCompelte", [this] { LevelCompelte(); });
    defineAction("DeactiveHelpPanel", [this] { DeactiveHelpPanel(); });
}

void LevelManager::start() {
    GetLevel();
    show(HelpPanel.get(), false);
    deactivePanelValue = engine().settings().getInt(progress::kHelpPanel);
    // The game opens on the map, which shows no banner; the ads outlive a reload from a level (the erase,
    // Escape and Play), and a banner left up would cover the map's bottom buttons.
    if (Demo* demo = Demo::_instance.get()) demo->hideBanner();
}

void LevelManager::GetLevel() {
    SettingsStore& settings = engine().settings();
    if (!settings.hasKey(progress::kValueMaxLevel)) {
        settings.setInt(progress::kValueMaxLevel, 1);
        settings.setInt(progress::kValuePlayLevel, 0);
    } else if (settings.getInt(progress::kValueMaxLevel) < 1) {
        // Level 1 is always open: a save holding 0 would lock the whole grid while the labels read 1.
        settings.setInt(progress::kValueMaxLevel, 1);
    }
    if (diamondText) diamondText->setText(std::to_string(settings.getInt(progress::kDiamondTotal)));
    ValueMaxLevel = settings.getInt(progress::kValueMaxLevel);
    settings.flush();
    // Normal play never stores more than the buttons there are; a larger value opens them all.
    const int open = std::min(ValueMaxLevel, static_cast<int>(Level.size()));
    for (int k = 0; k < open; ++k) {
        SceneObject* button = Level[static_cast<size_t>(k)].get();
        if (!button) continue;
        show(button->child("KeyLevel"), false);
        if (settings.getString(progress::itemsLevel(k + 1)) == "True")
            show(button->find("ButtonLevel/Key"), true);
        // The badge marks an open level not finished yet; a booked finish (or a level beyond it reached)
        // takes it away for good, not only until the next start.
        const bool finished = settings.hasKey(progress::itemsLevel(k + 1)) || k + 1 < ValueMaxLevel;
        show(button->child("Avata"), !finished);
    }
}

void LevelManager::GetCup() {
    const float m = engine().settings().getFloat(progress::kValueMaxLevel);
    const int v = engine().settings().getInt(progress::kValuePlayLevel);
    if (m >= static_cast<float>(v + 1)) {
        show(cupGot.get(), true);
    } else if (m < static_cast<float>(v)) {
        show(cupGot.get(), false);
    }
}

void LevelManager::Selectlevel(int /*levelIndex*/) {
    SceneObject* pressed = eventSystem(engine()).selected();
    SceneObject* levelButton = pressed ? pressed->parent() : nullptr;
    const std::optional<int> number = levelButton ? numberFromName(levelButton->name()) : std::nullopt;
    if (!number) {
        log().error("LevelManager: the pressed level button's parent is not named by a level number");
        return;
    }
    log().info(std::to_string(*number));
    enterLevel(*number);
}

void LevelManager::SelectlevelMax() {
    // After the last level the highest level reached stays the last one: it is played again.
    enterLevel(progress::campaignLevel(engine().settings().getInt(progress::kValueMaxLevel)));
}

void LevelManager::enterLevel(int number) {
    stopEntry();
    // Whatever the last screen left on the camera (the game-over close-up, a tap that stopped the map's
    // zoom), the run starts on the entry view.
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) colors->startEntryZoom();
    if (RotationCamera* rotation = RotationCamera::_instance.get()) rotation->stopZooms();
    runRecorder(engine()).beginRun(number);
    if (deactivePanelValue == 1) {
        show(HelpPanel.get(), false);
    } else {
        showHelp_ = startSequence(ActiveHelpPanel());
    }
    if (Demo* demo = Demo::_instance.get()) demo->showBanner();
    UIManager* ui = UIManager::_instance.get();
    if (ui) ui->UpdateText(number);
    // Whatever it showed (the banked total, the last level's count) is not this level's, and the score
    // belongs to the run: an entry from the map starts it at 0.
    if (ScoreManager* score = ScoreManager::_instance.get()) {
        score->ClearLevelDiamonds();
        score->ResetScore();
    }
    if (ScrollSnapRect* pager = ScrollSnapRect::_instance.get()) pager->CheckScroll = false;
    hideMap_ = startSequence(DeactiveCanvas2());
    show(Canvas1, true);
    _levelIndex = number;
    if (ui) show(ui->GameOverShownPanel.get(), false);
    loadLevel_ = startSequence(loadScene(number));
    // The run books its finish from this index, so it must be on disk before the level is.
    engine().settings().setInt(progress::kValuePlayLevel, number - 1);
    engine().settings().flush();
    if (ui) placeCharacter_ = ui->startSequence(ui->findObject());
}

void LevelManager::stopEntry() {
    stopSequence(std::exchange(hideMap_, 0));
    stopSequence(std::exchange(showHelp_, 0));
    stopSequence(std::exchange(loadLevel_, 0));
    const SequenceId placing = std::exchange(placeCharacter_, 0);
    if (UIManager* ui = UIManager::_instance.get()) ui->stopSequence(placing);
}

void LevelManager::LoadMapLevel() {
    SettingsStore& settings = engine().settings();
    UIManager* ui = UIManager::_instance.get();
    // Nothing of the level may go on behind the map: no step of the entry, no retry, no character.
    stopEntry();
    runRecorder(engine()).left();
    if (HelpPanel && HelpPanel->activeSelf()) {
        show(HelpPanel.get(), false);
        engine().time().setTimeScale(progress::playTimeScale(engine().settings()));
    }
    if (ui) ui->LeaveLevel();
    if (Feedback* feedback = Feedback::_instance.get()) feedback->clearAll();
    for (SceneObject* runner : engine().scene().findAllWithTag(names::kPlayerTag))
        engine().scene().destroy(runner);
    if (ui) ui->CountBigBannerShow = 0;
    settings.setInt(progress::kFirst, 10);
    Flag = engine().scene().findWithTag("Flag");
    if (Flag) engine().scene().destroy(Flag.get());
    settings.setInt(progress::kCheckFlag, 1);
    ScrollSnapRect* pager = ScrollSnapRect::_instance.get();
    if (pager) pager->Setpage();
    if (Demo* demo = Demo::_instance.get()) demo->hideBanner();
    if (ui) ui->CountBigBannerShow = 0;
    if (MenuScripts* menu = MenuScripts::_instance.get(); menu && menu->levelTextToPlay) {
        menu->levelTextToPlay->setText("Play level: " + std::to_string(progress::campaignLevel(
                                                            settings.getInt(progress::kValueMaxLevel))));
    }
    if (pager) pager->CheckScroll = true;
    GetLevel();
    if (diamondText) diamondText->setText(std::to_string(settings.getInt(progress::kDiamondTotal)));
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) {
        colors->SwitchColor(names::kSchemeLevelMap);
        colors->zoomIn = true;
    }
    if (ui) show(ui->GameOverShownPanel.get(), false);
    if (GameManager* game = GameManager::_instance.get()) {
        // Requests raised in the level's last frame would place a marker or a character behind the map.
        game->isDead = false;
        game->isInstance = false;
        game->inStanceNew = false;
        game->DesTroyer = true;
        game->DestroyerLevel();
    }
    show(Canvas1, false);
    show(Canvas2, true);
    DisableEverything();
}

void LevelManager::DisableEverything() {
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (rotation && rotation->_animCam) {
        rotation->_animCam->setBool("Left", false);
        rotation->_animCam->setBool("Right", false);
        rotation->_animCam->play("Idle");
    }
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get()) {
        colors->transition = false;
        colors->zoomIn = true;
        colors->stopZooms();
    }
    if (rotation) {
        rotation->stopTurns();
        rotation->stopZooms();
    }
    if (UIManager* ui = UIManager::_instance.get()) show(ui->GameOverShownPanel.get(), false);
}

void LevelManager::LevelCompelte() {
    show(LevelComplete.get(), false);
    // The same return as the Back button, so the map shows the finished campaign (diamonds, keys, page).
    LoadMapLevel();
}

void LevelManager::DeactiveHelpPanel() {
    deactivePanelValue = 1;
    engine().settings().setInt(progress::kHelpPanel, 1);
    show(HelpPanel.get(), false);
    engine().time().setTimeScale(progress::playTimeScale(engine().settings()));
}

Sequence LevelManager::DeactiveCanvas2() {
    co_await wait(0.05f);
    show(Canvas2, false);
}

Sequence LevelManager::ActiveHelpPanel() {
    co_await wait(0.3f);
    show(HelpPanel.get(), true);
    engine().time().setTimeScale(0);
    co_await wait(0.2f);
    if (PlayerController* player = PlayerController::_instance.get()) player->isClick = true;
}

Sequence LevelManager::loadScene(int index) {
    co_await wait(0.1f);
    if (LevelLoader* loader = LevelLoader::_instance.get())
        loader->InitiateLevel("Level" + std::to_string(index));
}

}  // namespace engine
