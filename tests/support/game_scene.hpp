#pragma once

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"

namespace engine::test {

/// The real game scene "LevelGame" with the shipped assets, plus the small levels of tests/fixtures/game laid
/// over them, in a headless engine with an in-memory store.
class GameTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    GameTest() : GameTest(options()) {}
    /// The same with other engine options (a data folder on disk, say).
    explicit GameTest(Engine::Options engineOptions) : engine(std::move(engineOptions)) {
        log().setEcho(false);
        log().clear();
        installDesktopServices(engine);
        registerGame(engine);
    }
    ~GameTest() override { log().setEcho(true); }

    static Engine::Options options() {
        Engine::Options o;
        o.resourceOverlay = ARROWDASH_TEST_FIXTURES "/game";
        return o;
    }

    /// Loads the scene and runs its first frame (the before-first-frame calls).
    void startGame() {
        ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
        frames(1);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.frame(kFrame);
    }
    /// Runs frames until `seconds` of real time have passed (game time follows the time scale).
    void run(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    SceneObject& object(const std::string& path) {
        SceneObject* found = engine.scene().findPath(path);
        if (!found) ADD_FAILURE() << "no object at " << path;
        return found ? *found : engine.scene().create("missing");
    }
    /// The level button of level `number` on the map.
    SceneObject& levelButton(int number) { return *LevelManager::_instance->Level.at(number - 1).get(); }
    /// Presses level `number`'s button the way a tap on it does.
    void pressLevel(int number) {
        Button* button = levelButton(number).child("ButtonLevel")->getComponent<Button>();
        ASSERT_NE(button, nullptr);
        button->press();
    }
    /// Whether some log line contains `text`.
    static bool logged(std::string_view text) {
        for (const LogLine& line : log().lines()) {
            if (line.text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    /// Enters the fixture level 7, which has no hazards (the only deaths are the ones a test calls for), with
    /// the help panel already seen and character 0 chosen; `prepare` may write more entries before the start.
    template <class Prepare>
    void enterQuietLevel(Prepare prepare) {
        SettingsStore& settings = engine.settings();
        settings.setInt(progress::kHelpPanel, 1);
        settings.setInt(progress::kValueMaxLevel, 7);
        settings.setInt(progress::kCheck, 1);
        settings.setInt(progress::choosed(0), 1);
        prepare(settings);
        startGame();
        pressLevel(7);
        run(0.3f);
    }
    void enterQuietLevel() {
        enterQuietLevel([](SettingsStore&) {});
    }
    int countTagged(const std::string& tag) {
        return static_cast<int>(engine.scene().findAllWithTag(tag).size());
    }

    Engine engine;
};

}  // namespace engine::test
