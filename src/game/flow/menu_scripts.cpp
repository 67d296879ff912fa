#include "game/flow/menu_scripts.hpp"

#include <string>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/demo.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<MenuScripts> MenuScripts::_instance;

namespace {

// Every fourth return to the level panel shows a full-screen ad.
constexpr int kReturnsPerAd = 4;
// How long a panel that is being left stays up while the transition plays (game seconds).
constexpr float kPanelLeaveSeconds = 0.5f;

}  // namespace

void MenuScripts::awake() {
    _instance.claim(this);
    defineAction("BackToMenu", [this] { BackToMenu(); });
    defineAction("NextToOptions", [this] { NextToOptions(); });
    defineAction("BackToMenuFromOptionos", [this] { BackToMenuFromOptionos(); });
    defineAction("BackToLevelPanel", [this] { BackToLevelPanel(); });
}

void MenuScripts::start() {
    // The first level is always open, so a store that has no entry yet (first start, before the level
    // map has written it) still labels level 1.
    const int maxLevel = progress::campaignLevel(engine().settings().getInt(progress::kValueMaxLevel, 1));
    if (levelTextToPlay) {
        levelTextToPlay->setText("Play level: " + std::to_string(maxLevel));
    } else {
        log().error("MenuScripts on " + object().path() + ": levelTextToPlay is not set");
    }
    show(OpitionsMenu, "OpitionsMenu", false);
    show(MenuMain, "MenuMain", false);
    if (CharacterManager* characters = CharacterManager::_instance.get()) {
        characters->unlock = true;
    } else {
        log().error("MenuScripts on " + object().path() + ": no CharacterManager in the scene to unlock");
    }
}

void MenuScripts::BackToMenu() {
    entered_ = Entered::Main;
    startSequence(setActive(MenuLevel, kPanelLeaveSeconds));
    show(MenuMain, "MenuMain", true);
    show(OpitionsMenu, "OpitionsMenu", false);
    setBool("Back", true);
    setBool("Level", false);
}

void MenuScripts::NextToOptions() {
    entered_ = Entered::Options;
    show(OpitionsMenu, "OpitionsMenu", true);
    startSequence(setActive(MenuMain, kPanelLeaveSeconds));
    show(levelPanel, "levelPanel", false);
    show(MenuLevel, "MenuLevel", false);
    setBool("Options", true);
}

void MenuScripts::BackToMenuFromOptionos() {
    entered_ = Entered::Main;
    show(MenuMain, "MenuMain", true);
    startSequence(setActive(OpitionsMenu, kPanelLeaveSeconds));
    setBool("Options", false);
}

void MenuScripts::BackToLevelPanel() {
    entered_ = Entered::Levels;
    ++count;
    if (count == kReturnsPerAd) {
        // A missing ad service must not keep the player out of the level panel: report it and go on.
        if (Demo* demo = Demo::_instance.get()) {
            demo->showIntertitial();
        } else {
            log().error("MenuScripts on " + object().path() +
                        ": no Demo in the scene to show the full-screen ad");
        }
        count = 0;
    }
    show(MenuLevel, "MenuLevel", true);
    // Options hid it; the level panel is not whole without it.
    show(levelPanel, "levelPanel", true);
    startSequence(setActive(MenuMain, kPanelLeaveSeconds));
    show(OpitionsMenu, "OpitionsMenu", false);
    setBool("Level", true);
}

bool MenuScripts::Back() {
    switch (entered_) {
        case Entered::Options:
            BackToMenuFromOptionos();
            return true;
        case Entered::Main:
            BackToLevelPanel();
            return true;
        case Entered::Levels:
            return false;
    }
    return false;
}

Sequence MenuScripts::setActive(Ref<SceneObject> gameObj, float time) {
    co_await wait(time);
    if (SceneObject* target = gameObj.get()) target->setActive(false);
}

void MenuScripts::show(const Ref<SceneObject>& panel, const char* field, bool visible) {
    if (SceneObject* target = panel.get()) {
        target->setActive(visible);
    } else {
        log().error("MenuScripts on " + object().path() + ": " + field + " is not set");
    }
}

void MenuScripts::setBool(const char* name, bool value) {
    if (Animator* animator = _animMenu.get()) {
        animator->setBool(name, value);
    } else {
        log().error("MenuScripts on " + object().path() + ": _animMenu is not set");
    }
}

}  // namespace engine
