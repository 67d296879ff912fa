#include "scenes/share_button.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/parts/share_screen_shoot.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

using namespace palette;

constexpr const char* kCard = "LevelCanvas/GameOverPanel/Card";
// The card is 860 canvas pixels wide; the Home button sits 60 pixels in from the left at the same size.
constexpr Rect kShareRect{690, 40, 110, 110};
// The card ends at 1420 canvas pixels; the notice sits below it.
constexpr Rect kNoticeRect{90, 1450, 900, 150};

}  // namespace

ShareScreenShoot* buildShareButton(Engine& engine) {
    Scene& scene = engine.scene();
    SceneObject* card = scene.findPath(kCard);
    SceneObject* managers = scene.find("Managers");
    if (!card || !managers) {
        log().error(std::string("share button: no ") + (card ? "\"Managers\"" : kCard) + " to put it on");
        return nullptr;
    }
    // The fields are in place before the component wakes.
    scene.beginBuild();
    SceneObject& holder = scene.create("ShareScreenShoot", managers);
    ShareScreenShoot& share = holder.addComponent<ShareScreenShoot>();
    share.mensaje = "I'm playing arrowdash! Can you beat my level?";
    UiBuild ui(engine);
    ui.setClickSound(engine.scene().find("ButtonSounds"));
    Button& button = ui.button(*card, "Share", kShareRect, "IconShare", &holder, "ButtonShare", kAccent);
    share.buttonShare = button.object().getComponent<Image>();
    // A picture is no part of the run: a replay neither keeps the press nor makes it again.
    button.object().addComponent<OutsideTheRun>();
    // Below the card, on the panel: where the picture went.
    if (SceneObject* panel = card->parent()) {
        Image& strip = ui.image(*panel, "ShareNotice", kNoticeRect, "", {0.08f, 0.09f, 0.14f, 0.9f});
        strip.raycastTarget = false;
        share.noticeText = &ui.label(strip.object(), "Text", {24, 10, kNoticeRect.w - 48, kNoticeRect.h - 20},
                                     "", 36, kWhite);
        share.notice = &strip.object();
        strip.object().setActive(false);
    }
    scene.endBuild();
    return &share;
}

}  // namespace engine
