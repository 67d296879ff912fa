#include "game/flow/game_manager.hpp"

#include <algorithm>
#include <utility>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/pause.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"
#include "services/links.hpp"

namespace engine {

InstanceSlot<GameManager> GameManager::_instance;
InstanceSlot<LevelString> LevelString::_instance;

void GameManager::awake() {
    engine().time().setTargetFrameRate(60);
    _instance.claim(this);
    UpdateText();
    LoadBTStore();
    defineAction("Reatagpstore", [this] { Reatagpstore(); });
    defineAction("Reatappstore", [this] { Reatappstore(); });
}

void GameManager::update() {
    // Every panel answers Back first (it closes the topmost one, see BackTarget); what reaches here is a Back
    // on a screen with none left: during a run it pauses (the pause card offers the way to the map), on the
    // bare level map it leaves for the title screen.
    if (engine().input().keyDown("escape")) {
        if (playingLevel())
            pauseSystem(engine()).pause();
        else
            engine().loadScene("Menu");
    }
    if (isDead) {
        InstanceXDead();
        isDead = false;
    }
    if (isInstance) {
        SettingsStore& settings = engine().settings();
        settings.setInt(progress::kValuePlayLevel, settings.getInt(progress::kValuePlayLevel) - 1);
        if (UIManager* ui = UIManager::_instance.get()) ui->RandomOrNoRandom();
        isInstance = false;
    }
    if (inStanceNew) {
        if (playerSpawn) engine().instantiate(playerSpawn, posNew);
        inStanceNew = false;
    }
}

bool GameManager::playingLevel() const {
    const LevelManager* levels = LevelManager::_instance.get();
    return levels && levels->Canvas1 && levels->Canvas1->visible();
}

void GameManager::UpdateText() {
    // The first level is open from the start: before the first run creates the entry (a first start, or
    // after an erase) the best level reads 1, not 0. An old save may hold the level after the last one.
    const int best =
        std::clamp(engine().settings().getInt(progress::kValueMaxLevel), 1, progress::kLevelCount);
    const std::string value = std::to_string(best);
    for (const Ref<Text>& label : text) {
        if (label) label->setText(value);
    }
}

void GameManager::LoadLevelAgain(bool isLoadLevel) {
    if (!isLoadLevel) return;
    if (LevelLoader* loader = LevelLoader::_instance.get()) loader->InitiateLevel(levelToLoadAgain);
}

void GameManager::DestroyerLevel() {
    if (!DesTroyer) return;
    Level.clear();
    for (SceneObject* root : engine().scene().findAllWithTag(names::kLevelTag)) Level.emplace_back(root);
    for (const Ref<SceneObject>& root : Level) {
        engine().scene().destroy(root.get());
        DesTroyer = false;
    }
}

void GameManager::InstanceXDead() {
    PlayerController* player = PlayerController::_instance.get();
    if (!player) {
        // The dead character is destroyed at the end of its frame; its slot is empty by the time this runs.
        log().error("GameManager: no character to read the death position from");
        return;
    }
    pos = player->posSaveLevel;
    if (!xDead) return;
    // The marker belongs to the level played: it goes when the level does (retry, Home, Back).
    SceneObject* root = nullptr;
    for (SceneObject* level : engine().scene().findAllWithTag(names::kLevelTag))
        if (level->name() == levelToLoadAgain) root = level;
    if (!root) {
        // A marker outside every level would never go away.
        log().error("GameManager: no loaded level '" + levelToLoadAgain + "' to hold the death marker");
        return;
    }
    SceneObject* marker = engine().instantiate(xDead, pos, {}, root);
    // The map zoom enlarges the latest marker, so the place of the fall shows from far away.
    if (ChangeColorCamera* colors = ChangeColorCamera::_instance.get(); colors && marker)
        colors->scaleObj = marker;
    if (Feedback* feedback = Feedback::_instance.get(); feedback && marker) feedback->markerPlaced(*marker);
}

void GameManager::Reatagpstore() {
    openPage(googleStoreUrl);
}

void GameManager::Reatappstore() {
    openPage(developerPageUrl);
}

void GameManager::openPage(const std::string& url) {
    if (links(engine()).open(url)) return;
    Text* note = storeNote.get();
    if (!note) return;
    note->setText("Sorry, the page could not be opened");
    note->object().setActive(true);
    stopSequence(std::exchange(hideNote_, 0));
    hideNote_ = startSequence(hideStoreNote());
}

Sequence GameManager::hideStoreNote() {
    co_await wait(3.0f);
    hideNote_ = 0;
    if (Text* note = storeNote.get()) note->object().setActive(false);
}

void GameManager::LoadBTStore() {
    if (GoogleStoreBT) GoogleStoreBT->setActive(!googleStoreUrl.empty());
    if (GoogleStoreBT2) GoogleStoreBT2->setActive(!developerPageUrl.empty());
    if (Text* note = storeNote.get()) note->object().setActive(false);
}

void LevelString::awake() {
    _instance.claim(this);
}

void LevelString::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kPlayerTag)) return;
    if (LevelLoader* loader = LevelLoader::_instance.get())
        loader->InitiateLevel(levelName + std::to_string(number));
}

void ShareAndRate::RateUs(const std::string& applink) {
    links(engine()).open(applink);
}

}  // namespace engine
