#include "scenes/menu.hpp"

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

/// The menu's two buttons: back to the game, and quit.
class MenuScreen : public Component {
  public:
    void awake() override {
        defineAction("Play", [this] { engine().loadScene("LevelGame"); });
        defineAction("Quit", [this] { engine().requestQuit(); });
    }
    void update() override {
        // Back on the menu leaves the game, as on the phone.
        if (engine().input().keyDown("escape")) engine().requestQuit();
    }
};

}  // namespace

void buildMenu(Engine& engine) {
    Scene& scene = engine.scene();
    SceneObject& view = scene.create("Main Camera");
    Camera& camera = view.addComponent<Camera>();
    camera.setMain(true);
    camera.setBackground({0.16f, 0.20f, 0.30f, 1});

    UiBuild ui(engine);
    SceneObject& canvas = ui.canvas("MenuCanvas", 0);
    SceneObject& screen = scene.create("MenuScreen");
    screen.addComponent<MenuScreen>();
    ui.image(canvas, "Title", {268, 420, 544, 128}, "Title");
    ui.label(canvas, "Tagline", {0, 600, 1080, 80}, "One tap to turn. Every diamond counts.", 44,
             {1, 1, 1, 0.8f});
    ui.textButton(canvas, "Play", {240, 900, 600, 170}, "Play", &screen, "Play", palette::kGo);
    ui.textButton(canvas, "Quit", {240, 1120, 600, 170}, "Quit", &screen, "Quit", palette::kAlert);
}

}  // namespace engine
