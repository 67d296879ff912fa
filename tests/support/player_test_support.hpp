/*
 * Builds a game scene by hand for tests of the character: cameras, sound, score, managers and ten
 * level buttons, linked in the fixture's constructor. A test then lays tiles, spawns the character
 * and steps frames, and reads the outcome from the component pointers or the list of played
 * sounds. A probe, created first in the scene, lets the test look at a frame from inside it.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/animation.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/leader_board.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/sound.hpp"
#include "scenes/scenes.hpp"
#include "support/headless.hpp"

namespace engine::test {

/// Runs a callback in its every-frame call. Created before the managers, so it sees contact results of
/// the frame before the managers act on them.
class FrameProbe : public Component {
  public:
    std::function<void()> each;
    void update() override {
        // Calling an empty std::function throws, so the probe stays idle until a test sets `each`.
        if (each) each();
    }
};

/// A headless game scene with every manager the character talks to, and helpers to lay tiles and place the
/// test character ("Prefabs/TestCharacter").
class PlayerTest : public HeadlessTest {
  protected:
    // Runs no frame, so a test can still add tiles or change fields before the first one.
    PlayerTest() {
        registerGame(engine);
        Scene& scene = engine.scene();
        probe = &scene.create("Probe").addComponent<FrameProbe>();

        SceneObject& cam = scene.create("Main Camera");
        Camera& camera = cam.addComponent<Camera>();
        camera.setMain(true);
        follow = &cam.addComponent<FollowCamera>();
        rotation = &cam.addComponent<RotationCamera>();
        rotation->mainCamera = &camera;
        colors = &cam.addComponent<ChangeColorCamera>();

        SceneObject& sound = scene.create("Sound");
        sound.addComponent<AudioSource>();
        soundManager = &sound.addComponent<SoundManager>();
        soundManager->touchClick = audio(engine).clip("Click");
        soundManager->_diamonSound = audio(engine).clip("Diamond");
        soundManager->_levelUp = audio(engine).clip("LevelUp");

        SceneObject& scoreObject = scene.create("Score");
        score = &scoreObject.addComponent<ScoreManager>();
        score->diamondText = &scene.create("DiamondText").addComponent<Text>();
        SceneObject& managers = scene.create("Managers");
        game = &managers.addComponent<GameManager>();
        ui = &managers.addComponent<UIManager>();
        levels = &managers.addComponent<LevelManager>();
        characters = &managers.addComponent<CharacterManager>();
        managers.addComponent<LeaderBoard>();
        for (int i = 0; i < 10; ++i) {
            // Names count from 1 but the list from 0: LevelButton1 is Level[0] and LevelButton10
            // is Level[9].
            SceneObject& button = scene.create("LevelButton" + std::to_string(i + 1), &managers);
            scene.create("Avata", &button);
            levels->Level.push_back(&button);
        }
        levels->cupGot = &scene.create("Cup", &managers);
        // Starts inactive, so finding it active later shows that something switched it on during
        // the test.
        levels->cupGot->setActive(false);
        levels->LevelComplete = &scene.create("LevelComplete", &managers);
        levels->LevelComplete->setActive(false);
    }

    /// A 1x1 collider object; arrow and jump tiles carry a sprite renderer.
    SceneObject& tile(std::string name, Vec3 position, std::string layer = "Default",
                      std::string tag = "Untagged", float angle = 0, bool trigger = true,
                      SceneObject* parent = nullptr) {
        SceneObject& o = engine.scene().create(std::move(name), parent);
        o.transform().setPosition(position);
        o.transform().setRotation(Quat::fromEulerZ(angle));
        // `layer` is not moved, unlike `name` and `tag`, because the sprite check below still
        // reads it.
        o.setLayer(layer);
        o.setTag(std::move(tag));
        if (layer == "Number" || layer == "Jump") o.addComponent<SpriteRenderer>().setSprite("Arrow");
        o.addComponent<BoxCollider>().setTrigger(trigger);
        return o;
    }

    /// Places the test character; its start runs in the next frame.
    PlayerController& spawn(Vec3 position = {}) {
        SceneObject* root =
            engine.instantiate(engine.resources().loadTemplate("Prefabs/TestCharacter"), position);
        EXPECT_NE(root, nullptr);
        return *root->getComponent<PlayerController>();
    }

    // Only registers the press; the test must step a frame itself for the game to act on it.
    void tap() { engine.input().pressTap(); }
    /// Runs frames until `done` holds (checked after each), at most `limit`; returns the frames run.
    int framesUntil(const std::function<bool()>& done, int limit = 600) {
        // A frame runs before the first check, so the result is at least 1 even if `done` already
        // held. The default limit of 600 frames is 10 seconds at 60 frames a second; reaching the
        // limit gives -1.
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (done()) return i;
        }
        return -1;
    }

    std::vector<std::string> soundsPlayed() {
        std::vector<std::string> names;
        // Adding 0.5 before the cast rounds to the nearest percent: a clip "Click" at volume 0.756
        // gives 76.1 and so "Click@76", where plain truncation would give 75.
        for (const auto& p : audio(engine).silent()->plays())
            names.push_back(p.clip + "@" + std::to_string(static_cast<int>(p.volume * 100 + 0.5f)));
        return names;
    }

    // These pointers are filled by the constructor and own nothing; they are usable only while
    // their objects stay in the scene.
    FrameProbe* probe = nullptr;
    FollowCamera* follow = nullptr;
    RotationCamera* rotation = nullptr;
    ChangeColorCamera* colors = nullptr;
    SoundManager* soundManager = nullptr;
    ScoreManager* score = nullptr;
    GameManager* game = nullptr;
    UIManager* ui = nullptr;
    LevelManager* levels = nullptr;
    CharacterManager* characters = nullptr;
};

}  // namespace engine::test
