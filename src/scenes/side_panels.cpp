#include "scenes/side_panels.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/transform.hpp"
#include "game/flow/shop.hpp"
#include "game/flow/ui_manager.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

using namespace palette;

// Indices of the card's buttons in `buttonArray`, and of the sub-panels in `stateGameOVer`.
constexpr size_t kZoomButton = 1;
constexpr size_t kSnailButton = 2;
constexpr size_t kCharactersButton = 3;
constexpr size_t kShopButton = 4;
constexpr size_t kCharacterPanel = 0;
constexpr size_t kNoSnailPanel = 1;
constexpr size_t kSnailEarnedPanel = 2;

SceneObject* element(const std::vector<Ref<SceneObject>>& list, size_t index, const char* what) {
    SceneObject* found = index < list.size() ? list[index].get() : nullptr;
    if (!found)
        log().error("side panels: no " + std::string(what) + " (element " + std::to_string(index) + ")");
    return found;
}

void bind(SceneObject* buttonObject, UIManager& screens, const char* action) {
    Button* button = buttonObject ? buttonObject->getComponent<Button>() : nullptr;
    if (!button) {
        if (buttonObject)
            log().error("side panels: '" + buttonObject->path() + "' is no button for " + action);
        return;
    }
    button->addActionListener(&screens.object(), action);
}

/// A round badge in the snail button's top-right corner, with a caption; taps go through to the button.
Image& badge(UiBuild& ui, SceneObject& button, const std::string& name, Color color,
             const std::string& caption) {
    Image& round = ui.image(button, name, {100, -16, 76, 76}, "ButtonRound", color);
    round.raycastTarget = false;
    ui.label(round.object(), "Text", {0, 0, 76, 76}, caption, 44, kWhite).bold = true;
    return round;
}

/// Face 0 ("+": no snail, the button opens the shop) and face 1 (the count).
void buildSnailFaces(UiBuild& ui, SceneObject& snailButton, Shop& shop) {
    SceneObject& none = badge(ui, snailButton, "NoSnail", kAlert, "+").object();
    SceneObject& count = badge(ui, snailButton, "SnailCount", kGo, "0").object();
    count.setActive(false);
    shop.buttonSnail = {&none, &count};
    shop.snailText = count.child("Text")->getComponent<Text>();
}

/// The snail shop, over the lower part of the card: the score picture and the home button stay in view.
void buildNoSnailPanel(UiBuild& ui, SceneObject& panel, UIManager& screens, Shop& shop) {
    if (auto* rect = panel.getComponent<RectTransform>()) {
        rect->placeTopLeft({110, 800, 860, 620});
        rect->movePivotKeepingRect({0.5f, 0.5f});  // it opens from its centre
    }
    // Folded away until the panel controller opens it (state "ShopOpen").
    panel.transform().setLocalScale({0, 0, 1});
    ui.label(panel, "Title", {0, 8, 860, 72}, "Get more snails", 64, kInk).bold = true;
    ui.label(panel, "About", {40, 80, 780, 42}, "A slow, steady runner: you steer it.", 34, kInk);
    // What the player holds, kept up to date by the shop while the panel is shown.
    shop.walletText = &ui.label(panel, "Wallet", {40, 124, 780, 42}, "", 34, kInk);
    Button& buy =
        ui.textButton(panel, "Buy", {60, 176, 500, 120}, "Buy 2 snails", &shop.object(), "MinusDiamond", kGo);
    shop.buyButton = &buy;
    Image& diamond = ui.image(panel, "PriceIcon", {590, 191, 90, 90}, "Diamond");
    diamond.raycastTarget = false;
    ui.label(panel, "Price", {690, 176, 150, 120}, std::to_string(Shop::kPrice), 60, kInk,
             HorizontalAlign::Left)
        .bold = true;
    // What the last press did, or why buying cannot be done.
    shop.noteText = &ui.label(panel, "Note", {40, 302, 780, 44}, "", 34, kInk);
    ui.textButton(panel, "Video", {60, 352, 740, 120}, "Watch a video: +2", &shop.object(), "FreeVideoPorn",
                  kBlue);
    ui.textButton(panel, "Back", {230, 492, 400, 110}, "Back", &screens.object(), "BackToGameOverFromSnail",
                  kAccent);
}

void buildSnailEarnedPanel(UiBuild& ui, SceneObject& panel) {
    Image& face = ui.image(panel, "Snail", {280, 180, 300, 300}, "SnailFace");
    face.raycastTarget = false;
    ui.label(panel, "Title", {0, 540, 860, 140}, "+2 snails!", 96, kInk).bold = true;
    ui.label(panel, "Text", {40, 700, 780, 160},
             "Spend one after a fall: a slow, steady\nrunner for a hard level. You steer it.", 44, kInk);
}

/// The character panel grows below its grid for its back button.
void buildCharacterBack(UiBuild& ui, SceneObject& panel, UIManager& screens) {
    if (auto* rect = panel.getComponent<RectTransform>()) rect->placeTopLeft({110, 420, 860, 1180});
    ui.textButton(panel, "Back", {230, 1010, 400, 130}, "Back", &screens.object(), "BackToMenuReset",
                  kAccent);
}

/// While the map is zoomed out every card button is hidden: this one, below where the card was, zooms back
/// in. Folded away until the panel controller shows it (state "MapOut").
void buildZoomBack(UiBuild& ui, UIManager& screens) {
    SceneObject* panel = screens.GameOverShownPanel.get();
    if (!panel) {
        log().error("side panels: no game-over panel for the zoom-back button");
        return;
    }
    Button& back = ui.button(*panel, "ZoomBack", {440, 1600, 200, 200}, "IconMap", &screens.object(),
                             "ZoomMapGameOver", kAccent);
    back.object().getComponent<RectTransform>()->movePivotKeepingRect({0.5f, 0.5f});
    back.object().transform().setLocalScale({0, 0, 1});
}

}  // namespace

void buildSidePanels(Engine& engine, UIManager& screens) {
    UiBuild ui(engine);
    ui.setClickSound(engine.scene().find("ButtonSounds"));
    SceneObject& shopObject = engine.scene().create("Shop", screens.object().parent());
    Shop& shop = shopObject.addComponent<Shop>();

    bind(element(screens.buttonArray, kZoomButton, "map button"), screens, "ZoomMapGameOver");
    SceneObject* snail = element(screens.buttonArray, kSnailButton, "snail button");
    bind(snail, screens, "GetSnail");
    if (snail) buildSnailFaces(ui, *snail, shop);
    bind(element(screens.buttonArray, kCharactersButton, "characters button"), screens, "SelectCharacter");
    bind(element(screens.buttonArray, kShopButton, "shop button"), screens, "ShowSnailShop");

    if (SceneObject* panel = element(screens.stateGameOVer, kCharacterPanel, "character panel"))
        buildCharacterBack(ui, *panel, screens);
    if (SceneObject* panel = element(screens.stateGameOVer, kNoSnailPanel, "no-snail panel"))
        buildNoSnailPanel(ui, *panel, screens, shop);
    if (SceneObject* panel = element(screens.stateGameOVer, kSnailEarnedPanel, "snail-earned panel"))
        buildSnailEarnedPanel(ui, *panel);
    buildZoomBack(ui, screens);
}

}  // namespace engine
