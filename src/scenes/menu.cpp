#include "scenes/menu.hpp"

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

/// The menu's two buttons, back to the game and quit, and the question Back asks before leaving.
class MenuScreen : public Component {
  public:
    /// The "Quit?" card; hidden until Back asks it.
    Ref<SceneObject> quitPanel;

    void awake() override {
        defineAction("Play", [this] { engine().loadScene("LevelGame"); });
        defineAction("Quit", [this] { engine().requestQuit(); });
        defineAction("KeepPlaying", [this] { showQuestion(false); });
    }
    void start() override { showQuestion(false); }
    void update() override {
        // Back on the title screen asks before it leaves the game (the open card answers Back itself: Keep).
        if (engine().input().keyDown("escape")) showQuestion(true);
    }

  private:
    void showQuestion(bool shown) {
        if (SceneObject* panel = quitPanel.get()) panel->setActive(shown);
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

    // "Quit?", with Keep as the default (first, in the colour of going on; Back and Enter mean it too).
    SceneObject& question = ui.stretched(canvas, "QuitPanel");
    ui.image(question, "Shade", {0, 0, 1080, 1920}, "", palette::kShade);
    SceneObject& card =
        ui.image(question, "Card", {140, 740, 800, 440}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    ui.label(card, "Title", {40, 50, 720, 130}, "Quit?", 72, palette::kInk).bold = true;
    ui.textButton(card, "Keep", {50, 260, 330, 120}, "Keep", &screen, "KeepPlaying", palette::kGo)
        .setDefaultFocus();
    ui.textButton(card, "Quit", {420, 260, 330, 120}, "Quit", &screen, "Quit", palette::kAlert);
    ui.onBack(question, &screen, "KeepPlaying");
    screen.getComponent<MenuScreen>()->quitPanel = &question;
}

}  // namespace engine
