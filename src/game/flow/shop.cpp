/*
 * Sells snails for diamonds and pays out snails for watched videos, keeping the save, the snail
 * button and the game-over panel in step. A purchase is settled at once in MinusDiamond. A video
 * takes a longer way: Video waits, then raises IsloadVideo on the current shop, whose next update
 * runs FreeVideo to save the reward and show the earned panel, and BackToGameOver restores the
 * buttons two seconds later. snailValue is loaded from the save in start; purchases and rewards
 * add to it and write it back.
 */
#include "game/flow/shop.hpp"

#include <algorithm>
#include <string>

#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<Shop> Shop::_instance;

namespace {

/// "1 snail", "3 snails".
std::string counted(int n, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so an empty wallet reads "0 snails".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Called on every update while the panel shows, so the label is written only when its text
// differs. An empty reference is skipped.
void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get(); t && t->text() != text) t->setText(text);
}

/// The game-over panel's parts the shop drives; a missing UIManager is logged by the caller.
void setPanelBool(UIManager& screens, const char* name, bool value) {
    if (screens._animGameOver) screens._animGameOver->setBool(name, value);
}

void showState(UIManager& screens, size_t index, bool visible) {
    // The sub-panel list may be shorter than the fixed indexes used below; a missing one is logged
    // instead of read past the end.
    if (index < screens.stateGameOVer.size()) {
        show(screens.stateGameOVer[index], visible);
    } else {
        log().error("Shop: the game-over panel has no sub-panel " + std::to_string(index));
    }
}

}  // namespace

void Shop::awake() {
    _instance.claim(this);
    defineAction("UpdateVideoPorn", [this] { UpdateVideoPorn(); });
    defineAction("MinusDiamond", [this] { MinusDiamond(); });
    defineAction("FreeVideoPorn", [this] { FreeVideoPorn(); });
}

void Shop::start() {
    // Has to be loaded before any purchase or reward, since those write snailValue back over the
    // save: with 4 saved, starting from 0 would lose the 4.
    snailValue = engine().settings().getInt(progress::kSnail);
    UpdateVideoPorn();
}

void Shop::update() {
    if (IsloadVideo) {
        // Paid before refreshPanel, so the wallet line shows the new count in the same frame.
        FreeVideo();
        IsloadVideo = false;
    }
    refreshPanel();
}

void Shop::refreshPanel() {
    Text* wallet = walletText.get();
    const bool shown = wallet && wallet->object().activeInHierarchy();
    // A hidden wallet label stands for a hidden panel, and the button and the note are then left
    // as they are.
    if (!shown) return;
    const int diamonds = engine().settings().getInt(progress::kDiamondTotal);
    setText(walletText, "You have " + counted(diamonds, "diamond", "diamonds") + " and " +
                            counted(std::max(snailValue, 0), "snail", "snails"));
    if (Button* buy = buyButton.get()) buy->interactable = diamonds >= kPrice;
    // Tested before the price, so a purchase that leaves too few diamonds for another still reads
    // as bought while the button is disabled.
    if (bought_) {
        setText(noteText, "Bought " + std::to_string(kSnailsPerReward) + " snails!");
    } else if (diamonds < kPrice) {
        setText(noteText,
                "Not enough diamonds: " + std::to_string(diamonds) + " of " + std::to_string(kPrice));
    } else {
        setText(noteText, "");
    }
}

void Shop::showFace(size_t index, bool visible) {
    if (index < buttonSnail.size()) {
        show(buttonSnail[index], visible);
    } else {
        log().error("Shop: the snail button has no face " + std::to_string(index));
    }
}

// Draws the snail button from the saved count, not from snailValue, so callers must save first to
// see a new number. Face 1 goes with the count, face 0 with none left.
void Shop::UpdateVideoPorn() {
    const int saved = engine().settings().getInt(progress::kSnail);
    if (saved >= 1) {
        if (snailText) snailText->setText(std::to_string(saved));
        showFace(1, true);
        showFace(0, false);
    }
    if (saved == 0) {
        showFace(0, true);
        showFace(1, false);
    }
    // A negative count is raised to 0, so later additions start from zero.
    if (snailValue <= 0) snailValue = 0;
}

void Shop::MinusDiamond() {
    SettingsStore& settings = engine().settings();
    const int diamonds = settings.getInt(progress::kDiamondTotal);
    // Holding exactly kPrice is enough and leaves 0 diamonds.
    if (diamonds >= kPrice) {
        settings.setInt(progress::kDiamondTotal, diamonds - kPrice);
        // Runs before the snails are added: it lifts a negative snailValue to 0, but still draws
        // the old count, which the lines below replace.
        UpdateVideoPorn();
        snailValue = saturatingAdd(snailValue, kSnailsPerReward);
        settings.setInt(progress::kSnail, snailValue);
        if (snailText) snailText->setText(std::to_string(settings.getInt(progress::kSnail)));
        bought_ = true;
    } else {
        // Said at once, also when the press came some other way than the (then disabled) button.
        bought_ = false;
    }
    // Needed for a first purchase: with 0 saved, the call above has just shown face 0.
    if (snailValue >= 1) {
        showFace(1, true);
        showFace(0, false);
    }
    if (ScoreManager* score = ScoreManager::_instance.get()) {
        score->GetTextDiamond();
    } else {
        log().error("Shop: no ScoreManager to refresh the diamond label");
    }
    // Updates the note and the button now instead of at the next update.
    refreshPanel();
}

// Only asks for the video; no snails are added here, as the reward arrives later through Video().
void Shop::FreeVideoPorn() {
    Demo* demo = Demo::_instance.get();
    if (!demo) {
        log().error("Shop: no Demo in the scene to show a rewarded video");
        return;
    }
    demo->InternetStatus();
}

Sequence Shop::Video() {
    // Runs on the ads' component, which outlives scene loads: the reward goes to the shop of the scene
    // loaded when the wait ends, whichever shop there was when the video ended.
    co_await wait(0.5f);
    Shop* shop = Shop::_instance.get();
    if (!shop) {
        // Not a fault: the player left the level's screens (Escape to the menu) right after the video.
        log().info(
            "Shop: no shop in this scene takes the finished video's reward; the snails go straight to "
            "the save");
        // With no shop to ask for its engine, the current one is used.
        SettingsStore& settings = Engine::current()->settings();
        settings.setInt(progress::kSnail, saturatingAdd(settings.getInt(progress::kSnail), kSnailsPerReward));
        co_return;
    }
    // Only a flag is raised, so the payment and the panel sequence run from the shop's own update.
    shop->IsloadVideo = true;
}

void Shop::FreeVideo() {
    SettingsStore& settings = engine().settings();
    snailValue = saturatingAdd(snailValue, kSnailsPerReward);
    // Saved before UpdateVideoPorn, which reads the count back from the save, and before the panel
    // is looked up, so a missing UIManager costs only the display.
    settings.setInt(progress::kSnail, snailValue);
    UpdateVideoPorn();
    if (UIManager* screens = UIManager::_instance.get()) {
        setPanelBool(*screens, "SnailEarned", true);
        showState(*screens, 0, false);
        // Sub-panel 2 is the one shown for the two seconds until BackToGameOver hides it.
        showState(*screens, 2, true);
        showState(*screens, 1, false);
        startSequence(BackToGameOver());
    } else {
        log().error("Shop: no UIManager to show the snail-earned panel");
    }
    if (snailValue >= 1) {
        showFace(1, true);
        showFace(0, false);
    }
}

Sequence Shop::BackToGameOver() {
    co_await wait(2.0f);
    // Looked up again after the wait, since the screens that were there when the reward was paid
    // may be gone by now.
    UIManager* screens = UIManager::_instance.get();
    if (!screens) {
        log().error("Shop: no UIManager to return to the game-over panel");
        co_return;
    }
    setPanelBool(*screens, "SetSnail", true);
    showState(*screens, 2, false);
    for (const Ref<SceneObject>& button : screens->buttonArray) show(button, true);
    show(screens->zoomMap, true);
    // Lowers the bool FreeVideo raised, so the next reward can raise it anew.
    setPanelBool(*screens, "SnailEarned", false);
    if (screens->GameOverText) screens->GameOverText->setEnabled(true);
    showState(*screens, 1, false);
    showState(*screens, 2, false);
    setPanelBool(*screens, "Snail", false);
}

}  // namespace engine
