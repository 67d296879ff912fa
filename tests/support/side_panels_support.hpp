#pragma once

// The game-over panel in the real game scene: enter the hazard-free fixture level, fall on demand, and look
// at the panel the way a tap does (what is on screen and takes the press).

#include <string>

#include <gtest/gtest.h>

#include "engine/animation.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/shop.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {

class GameOverPanelTest : public GameTest {
  protected:
    using GameTest::GameTest;

    enum CardButton { kPlayAgain, kZoomMap, kSnail, kCharacters, kShop, kHome };

    /// Plays the fixture level 7 with `snails` owned and one character chosen.
    void enterLevel(int snails, int diamonds = 0) {
        enterQuietLevel([&](SettingsStore& settings) {
            settings.setInt(progress::kSnail, snails);
            settings.setInt(progress::kDiamondTotal, diamonds);
        });
    }
    /// The character falls: the game-over panel is up, its play-again button live.
    void fall() {
        screens().GameOverShow();
        if (PlayerController* player = PlayerController::_instance.get())
            engine.scene().destroy(&player->object());
        run(1.2f);
    }

    UIManager& screens() { return *UIManager::_instance.get(); }
    Shop& shop() { return *Shop::_instance.get(); }
    Animator& panelAnimator() { return *screens()._animGameOver.get(); }
    int savedSnails() { return engine.settings().getInt(progress::kSnail); }

    SceneObject& card(CardButton which) { return *screens().buttonArray.at(which).get(); }
    SceneObject& state(int index) { return *screens().stateGameOVer.at(index).get(); }
    SceneObject& shopPart(const std::string& name) { return *state(1).child(name); }
    bool shown(const Ref<SceneObject>& object) { return object && object->activeInHierarchy(); }
    bool shown(SceneObject& object) { return object.activeInHierarchy(); }

    /// Whether a tap on the middle of `widget` would press it: it is on screen, not folded away to nothing,
    /// and nothing covers it.
    bool tappable(SceneObject& widget) {
        for (const UiElement& element : ui(engine).elements()) {
            if (element.object != &widget) continue;
            const Vec2 middle{element.rect.x + element.rect.w / 2, element.rect.y + element.rect.h / 2};
            for (SceneObject* hit = ui(engine).topmostAt(middle); hit; hit = hit->parent())
                if (hit == &widget) return true;
            return false;
        }
        return false;
    }
    /// Presses `widget`'s button as a tap does; false when it does not take the press.
    bool tap(SceneObject& widget) {
        Button* button = widget.getComponent<Button>();
        return button && tappable(widget) && button->press();
    }
};

}  // namespace engine::test
