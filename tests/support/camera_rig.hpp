#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/parts/follow_camera.hpp"
#include "support/headless.hpp"

namespace engine::test {

/// The game's own settings and camera controller, plus a character controller with the "Change" bool and
/// seven polygon pictures, in one folder shared by the camera tests.
inline const std::filesystem::path& cameraAssets() {
    static TempDir dir;
    static const bool made = [] {
        namespace fs = std::filesystem;
        const fs::path game = ARROWDASH_ASSETS_DIR;
        const fs::path root = dir.path();
        fs::create_directories(root / "resources/Animations");
        fs::create_directories(root / "sprites");
        fs::copy_file(game / "settings.json", root / "settings.json");
        fs::copy_file(game / "resources/Animations/Camera.json", root / "resources/Animations/Camera.json");
        std::ofstream(root / "resources/Animations/Runner.json")
            << R"({"parameters": [{"name": "Change", "type": "bool"}],
                  "layers": [{"name": "Base", "default": "Run",
                              "states": [{"name": "Run", "length": 1, "loop": true}]}]})";
        const fs::path png = fs::path(ARROWDASH_TEST_FIXTURES) / "sprites/Arrow.png";
        for (int i = 0; i < 7; ++i)
            fs::copy_file(png, root / "sprites" / ("Polygon" + std::to_string(i) + ".png"));
        return true;
    }();
    (void)made;
    return dir.path();
}

/// The game camera as the level scene carries it: Camera, FollowCamera, RotationCamera, ChangeColorCamera and
/// the camera Animator on one object, two backgrounds and two polygon renderers under it, and an overlay
/// panel. `character()` adds a still character whose fields the test sets.
class CameraRig : public HeadlessTest {
  protected:
    CameraRig() : HeadlessTest(cameraAssets()) {
        Scene& scene = engine.scene();
        cam = &scene.create("Main Camera");
        cam->transform().setPosition({0, 0, -10});
        camera = &cam->addComponent<Camera>();
        camera->setMain(true);
        camera->setSize(4.32f);
        follow = &cam->addComponent<FollowCamera>();
        rotation = &cam->addComponent<RotationCamera>();
        colors = &cam->addComponent<ChangeColorCamera>();
        animCam = &cam->addComponent<Animator>();
        animCam->setController("Animations/Camera");
        rotation->mainCamera = camera;
        rotation->_animCam = animCam;

        bgNormal = &scene.create("BG", cam);
        bgSnail = &scene.create("BGSnail", cam);
        for (int i = 0; i < 2; ++i) {
            SceneObject& p = scene.create("Polygon" + std::to_string(i), cam);
            polygons[i] = &p.addComponent<SpriteRenderer>();
        }
        panel = &scene.create("PanelColorOver");
        panelImage = &panel->addComponent<Image>();

        colors->panelColorOver = panel;
        colors->BG = {bgNormal, bgSnail};
        colors->Zoom2 = 5.5f;
        for (int i = 0; i < 10; ++i) colors->color.push_back({i / 10.0f, 1 - i / 10.0f, 0.5f, 1});
        for (int i = 0; i < 7; ++i)
            colors->daGiac.push_back(sprites(engine).find("Polygon" + std::to_string(i)));
        frames(1);  // before-first-frame calls collect the renderers
    }

    /// A character that stands still: its own routines are off, so the test owns its fields.
    PlayerController& character() {
        SceneObject& o = engine.scene().create("Character");
        o.setTag("Player");
        o.addComponent<Rigidbody>();
        o.addComponent<BoxCollider>();
        Animator& anim = o.addComponent<Animator>();
        anim.setController("Animations/Runner");
        PlayerController& player = o.addComponent<PlayerController>();
        player.setEnabled(false);
        player.Anim = &anim;
        return player;
    }

    /// A tile the look-ahead line can meet, turned to `degrees`.
    Collider& tile(float degrees) {
        SceneObject& o = engine.scene().create("Tile");
        o.transform().setRotation(Quat::fromEulerZ(degrees));
        return o.addComponent<BoxCollider>();
    }

    void tap() {
        engine.input().pressTap();
        frames(1);
    }
    void setLevel(int index) { engine.settings().setInt("ValuePlayLevel", index); }

    SceneObject* cam = nullptr;
    Camera* camera = nullptr;
    FollowCamera* follow = nullptr;
    RotationCamera* rotation = nullptr;
    ChangeColorCamera* colors = nullptr;
    Animator* animCam = nullptr;
    SceneObject* bgNormal = nullptr;
    SceneObject* bgSnail = nullptr;
    SpriteRenderer* polygons[2] = {};
    SceneObject* panel = nullptr;
    Image* panelImage = nullptr;
};

}  // namespace engine::test
