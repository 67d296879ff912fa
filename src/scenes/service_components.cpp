#include "scenes/service_components.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/overlay_widgets.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/back_target.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/leader_board.hpp"

namespace engine {

namespace {

constexpr int kDialogSortOrder = 800;

// A modal dialog: a dim cover over the screen, a box with a message and an OK button bound to `action` of
// the Demo on `demo`.
SceneObject& dialog(SceneObject& demo, const std::string& name, std::string message, const char* action) {
    SceneObject& root = overlay::panel(demo, name, {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    root.addComponent<ErrorNetwork>();
    root.addComponent<Image>().color = {0, 0, 0, 0.6f};
    SceneObject& box = overlay::block(root, "Box", {90, 700, 900, 520}, {0.96f, 0.96f, 0.96f, 1});
    overlay::label(box, "Message", {40, 40, 820, 260}, std::move(message), 56, {0.1f, 0.1f, 0.1f, 1});
    Button& ok = overlay::button(box, "OK", {300, 340, 300, 130}, "OK", {0.2f, 0.5f, 0.9f, 1}, {});
    ok.removeAllListeners();
    ok.addActionListener(&demo, action);
    // Back answers the dialog as OK does.
    Ref<Button> okRef(&ok);
    root.addComponent<BackTarget>().onBack = [okRef] {
        if (Button* button = okRef.get()) button->press();
        return true;
    };
    root.setActive(false);
    return root;
}

}  // namespace

SceneObject& buildServices(Engine& engine) {
    Scene& scene = engine.scene();
    // Every field is in place before the components wake.
    scene.beginBuild();
    SceneObject& ads = scene.create("Ads");
    ads.addComponent<Canvas>().sortOrder = kDialogSortOrder;
    Demo& demo = ads.addComponent<Demo>();
    demo.CheckNoloadVideoDialog =
        &dialog(ads, "NoVideoDialog", "No video is available right now.\nPlease try again later.",
                "DisableNetWorkDialog");
    demo.checkNetwork = &dialog(ads, "NoNetworkDialog", "No network connection.\nPlease check your network.",
                                "DisableCheckInternetDialog");

    SceneObject& board = scene.create("LeaderBoard");
    board.addComponent<LeaderBoard>();
    scene.endBuild();
    return ads;
}

}  // namespace engine
