// The monkey player's invariants, on the real game scene: a sound game passes, and each kind of broken state
// is caught by name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/monkey.hpp"
#include "autoplay/sound_state.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widgets.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/sound.hpp"
#include "scenes/ui_build.hpp"
#include "support/game_scene.hpp"
#include "support/label_fit.hpp"

namespace engine {

// Google Test finds this by argument-dependent lookup when it prints a failed comparison, so it
// has to stay in `ad`, outside the unnamed namespace below.
void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.line();
}

namespace {

// Tests call check.begin() once their scene is running and then step through checkFrames(), so
// that each frame is looked at.
class SoundStateTest : public test::GameTest {
  protected:
    /// Checks after each of `count` frames; the first fault.
    std::optional<Fault> checkFrames(int count) {
        // Stops at the first fault, which leaves the engine at the frame that showed it.
        for (int i = 0; i < count; ++i) {
            frames(1);
            if (auto fault = check.check(engine)) return fault;
        }
        return std::nullopt;
    }
    /// A plain panel in a canvas of its own over `rect` (canvas pixels).
    void coverWith(Rect rect) {
        // The high sort order puts the panel above the game's own canvases. It has an image but no
        // button, so it can only be in the way.
        SceneObject& layer = engine.scene().create("Cover");
        layer.addComponent<Canvas>().sortOrder = 1000;
        SceneObject& panel = engine.scene().create("Panel", &layer);
        panel.addComponent<RectTransform>().placeTopLeft(rect);
        panel.addComponent<Image>();
    }

    // It gets no fonts; the label test builds a second check that has them.
    SoundStateCheck check{nullptr};
};

/// Sets the runner racing aside just before each frame is drawn and back before the physics or the game
/// could move it by it: the game keeps it where it was, but the drawing carries it on at that speed.
class Jolt : public EngineSystem {
  public:
    void endFrame() override {
        if (Rigidbody* body = runnerBody()) {
            kept_ = body->velocity();
            body->setVelocity({kept_.x + 3000, kept_.y});
            racing_ = true;
        }
    }
    void beforeUpdate() override { calm(); }
    void calm() {
        if (Rigidbody* body = runnerBody(); body && racing_) body->setVelocity(kept_);
        racing_ = false;
    }

  private:
    static Rigidbody* runnerBody() {
        PlayerController* player = PlayerController::_instance.get();
        return player ? player->object().getComponent<Rigidbody>() : nullptr;
    }
    Vec2 kept_;
    bool racing_ = false;
};
/// The Jolt's brake in the physics steps, before the body is stepped.
class JoltBrake : public Component {
  public:
    void fixedUpdate() override {
        if (jolt) jolt->calm();
    }
    Jolt* jolt = nullptr;
};

struct BrokenState {
    const char* fault;
    std::function<void(Engine&)> breakIt;
};
const BrokenState kBrokenStates[] = {
    {"two-runners",
     [](Engine& e) {
         // Adds a second character to the one the level already has. UIManager::_instance has to
         // exist, so this works only once a level is loaded.
         e.instantiate(e.resources().loadTemplate("Prefabs/Character/0"), UIManager::_instance->pos);
     }},
    {"time-stopped", [](Engine& e) { e.time().setTimeScale(0); }},
    // The assist saved on while the game runs at full speed.
    {"time-scale", [](Engine& e) { e.settings().setInt(progress::kAssist, 1); }},
    {"no-character-chosen", [](Engine& e) { e.settings().setInt(progress::choosed(0), 0); }},
    {"choice-count", [](Engine& e) { e.settings().setInt(progress::kCheck, 2); }},
    {"progress-lost", [](Engine& e) { e.settings().setInt(progress::kValueMaxLevel, 3); }},
    {"complete-without-count",
     [](Engine& e) {
         e.settings().setString(progress::itemsLevel(2), "True");
         e.settings().setInt(progress::itemsCountLevel(2), 1);
     }},
    {"negative-count", [](Engine& e) { e.settings().setInt(progress::kDiamondTotal, -200); }},
    {"level-past-last",
     [](Engine&) { UIManager::_instance->levelText->setText("<size=22>Level</size>\n145/144"); }},
    {"error-logged", [](Engine&) { log().error("a resource is missing"); }},
    {"finished-but-next-locked",
     [](Engine& e) {
         // Level 7, the highest open one, booked as finished while level 8 stays locked.
         e.settings().setString(progress::itemsLevel(7), "False");
     }},
    {"sound-held-while-off",
     [](Engine& e) {
         SoundManager& sound = *e.scene().find("SoundManager")->getComponent<SoundManager>();
         sound.DiamondSound();
         const int voice = sound._audioSource->voice();
         sound.OnOfFBX();
         // A play the back end keeps for the resume, as a plain pause would.
         audio(e).backend().play(voice, *sound._diamonSound, 1, "SoundManager");
     }},
    // The entry zoom stopped in its first second, the view left at the game-over close-up.
    {"entry-view",
     [](Engine& e) {
         ChangeColorCamera& colors = *ChangeColorCamera::_instance.get();
         colors.zoomIn = false;
         colors.timeZoomIn = 0.1f;
         mainCamera(e)->setSize(3.0f);
     }},
    {"runner-drawn-off-screen",
     [](Engine& e) {
         Jolt& jolt = e.addSystem(std::make_unique<Jolt>());
         PlayerController::_instance->object().addComponent<JoltBrake>().jolt = &jolt;
         // The next frame is drawn a good part of a step past the physics state.
         e.setPhysicsPhase(0.01);
     }},
};

class BrokenStateTest : public SoundStateTest, public ::testing::WithParamInterface<BrokenState> {};

TEST_P(BrokenStateTest, IsCaughtByName) {
    enterQuietLevel();
    check.begin(engine);
    // Five sound frames first prove that the fault found afterwards comes from the change and not
    // from the level itself. One frame then has to be enough to catch it.
    ASSERT_EQ(checkFrames(5), std::nullopt);
    GetParam().breakIt(engine);
    const std::optional<Fault> fault = checkFrames(1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->name, GetParam().fault) << fault->line();
}

INSTANTIATE_TEST_SUITE_P(SoundState, BrokenStateTest, ::testing::ValuesIn(kBrokenStates),
                         [](const auto& info) {
                             std::string name = info.param.fault;
                             // Test names may not contain dashes, so "two-runners" becomes
                             // "tworunners". Two faults that differ only in dashes would clash.
                             std::erase(name, '-');
                             return name;
                         });

// A level entered from the map with the last run's points, or a new run that starts with them, is caught
// at once; points earned in the run are not.
TEST_F(SoundStateTest, AScoreCarriedIntoANewRunIsCaught) {
    enterQuietLevel();
    check.begin(engine);
    ScoreManager::_instance->AddScore(130);
    ASSERT_EQ(checkFrames(5), std::nullopt) << "points of the run itself";
    LevelManager::_instance->LoadMapLevel();
    ASSERT_EQ(checkFrames(5), std::nullopt);
    pressLevel(7);
    ScoreManager::_instance->AddScore(130);  // as if the entry kept the old score
    const std::optional<Fault> fault = check.check(engine);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->name, "score-carried-over") << fault->line();
}

// The cover lies exactly over the Back button. Ten covered frames are tolerated and the fault has
// to come within the next ten, so a cover that passes quickly is not reported.
TEST_F(SoundStateTest, ACoveredButtonIsAFaultOnlyOnceTheCoverStays) {
    enterQuietLevel();
    check.begin(engine);
    coverWith(object("LevelCanvas/Back").getComponent<RectTransform>()->worldRect());
    EXPECT_EQ(checkFrames(10), std::nullopt);
    const std::optional<Fault> fault = checkFrames(10);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->name, "button-covered");
    EXPECT_NE(fault->details.find("LevelCanvas/Back"), std::string::npos) << fault->details;
    // A full-screen layer covers on purpose.
    engine.scene().destroyImmediate(engine.scene().find("Cover"));
    // Thirty frames are more than the twenty that sufficed for the small cover, so it is the size
    // of this one that excuses it and not the time.
    coverWith({0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight});
    EXPECT_EQ(checkFrames(30), std::nullopt);
}

/// The input of one frame, given the erase dialog's Erase button's centre.
using FrameInput = std::function<void(Input&, Vec2 erase)>;

/// One command of the monkey's: its script line (`%X %Y` the Erase button's centre, `%RX %RY` where a drag
/// from it is let go) and the input it gives the game, frame by frame.
struct EraseCommand {
    const char* line;
    std::vector<FrameInput> frames;
};

/// A way a player answers Erase on the erase question, a command at a time.
struct EraseAnswer {
    const char* name;
    std::vector<EraseCommand> commands;
};

/// Where a drag from Erase is let go: off the button.
constexpr Vec2 letGo(Vec2 erase) {
    return {erase.x - 200, erase.y + 140};
}

const EraseAnswer kEraseAnswers[] = {
    {"tap",
     {{"tap %X %Y",
       {[](Input& in, Vec2 at) { in.pressPointer(at); },
        [](Input& in, Vec2 at) { in.releasePointer(at); }}}}},
    // Buttons take the press as the pointer goes down, so a drag that starts on Erase erases too.
    {"drag_off_the_button",
     {{"drag %X %Y %RX %RY 11",
       {[](Input& in, Vec2 at) { in.pressPointer(at); },
        [](Input& in, Vec2 at) { in.movePointer(letGo(at)); },
        [](Input& in, Vec2 at) { in.releasePointer(letGo(at)); }}}}},
    // The focus starts on Keep; the pad or the keys move it to Erase and press it there.
    {"pad",
     {{"gamepad press dpright", {[](Input& in, Vec2) { in.pressButton(GamepadButton::DpadRight); }}},
      {"gamepad press a", {[](Input& in, Vec2) { in.pressButton(GamepadButton::South); }}}}},
    {"keys",
     {{"key right", {[](Input& in, Vec2) { in.pressKey("right"); }}},
      {"key return", {[](Input& in, Vec2) { in.pressKey("return"); }}}}},
};

class ErasePressTest : public SoundStateTest, public ::testing::WithParamInterface<EraseAnswer> {
  protected:
    /// Runs `command` as the monkey does: the check is told its line, then each of its frames is checked.
    void run(const EraseCommand& command, Vec2 erase) {
        std::string line = command.line;
        const Vec2 end = letGo(erase);
        for (const auto& [mark, value] : {std::pair{"%RX", end.x}, std::pair{"%RY", end.y},
                                          std::pair{"%X", erase.x}, std::pair{"%Y", erase.y}})
            if (const size_t where = line.find(mark); where != std::string::npos)
                line.replace(where, std::string_view(mark).size(), std::to_string(value));
        check.beforeCommand(engine, line);
        for (const FrameInput& give : command.frames) {
            give(engine.input(), erase);
            ASSERT_EQ(checkFrames(1), std::nullopt) << line;
        }
    }
};

TEST_P(ErasePressTest, OnlyTheConfirmedEraseMayTakeProgressBack) {
    enterQuietLevel();
    check.begin(engine);
    // A asks first; the question stops game time on purpose.
    check.beforeCommand(engine, "key a");
    engine.input().pressKey("a");
    ASSERT_EQ(checkFrames(1), std::nullopt);
    SceneObject& erase = object("EraseCanvas/ErasePanel/Card/Erase");
    ASSERT_TRUE(erase.activeInHierarchy());
    const Rect at = RectTransform::rectOf(erase);
    for (const EraseCommand& command : GetParam().commands) {
        run(command, {at.x + at.w / 2, at.y + at.h / 2});
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(engine.settings().hasKey(progress::kHelpPanel)) << "no erase";
    // Any other command must keep the progress.
    check.beforeCommand(engine, "frames 1");
    EXPECT_EQ(checkFrames(5), std::nullopt);
    engine.settings().setInt(progress::kValueMaxLevel, 4);
    EXPECT_EQ(checkFrames(1), std::nullopt);
    engine.settings().setInt(progress::kValueMaxLevel, 2);
    const std::optional<Fault> fault = checkFrames(1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->details, "ValueMaxLevel went from 4 to 2");
}

INSTANTIATE_TEST_SUITE_P(SoundState, ErasePressTest, ::testing::ValuesIn(kEraseAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Keep answered with the pad, or A pressed with the question already up, is no erase: progress that goes
// back in the same command is lost.
TEST_F(SoundStateTest, KeepOrASecondAIsNoErase) {
    enterQuietLevel();
    engine.settings().setInt(progress::kValueMaxLevel, 6);
    check.begin(engine);
    check.beforeCommand(engine, "key a");
    engine.input().pressKey("a");
    ASSERT_EQ(checkFrames(1), std::nullopt);
    check.beforeCommand(engine, "key a");
    engine.input().pressKey("a");
    engine.settings().setInt(progress::kValueMaxLevel, 5);
    std::optional<Fault> fault = checkFrames(1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->details, "ValueMaxLevel went from 6 to 5");
    engine.settings().setInt(progress::kValueMaxLevel, 6);
    check.beforeCommand(engine, "gamepad press a");
    engine.input().pressButton(GamepadButton::South);
    frames(1);
    ASSERT_FALSE(EraseDialog::_instance->isOpen()) << "Keep was not answered";
    engine.settings().setInt(progress::kValueMaxLevel, 4);
    fault = check.check(engine);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->details, "ValueMaxLevel went from 6 to 4");
}

TEST_F(SoundStateTest, ALabelWiderThanItsRectIsCaught) {
    test::LabelFitCheck fit(engine);
    // Its own check, because measuring text needs the fonts that `fit` supplies.
    SoundStateCheck measured(&fit.fonts());
    startGame();
    measured.begin(engine);
    UiBuild ui(engine);
    Text& label =
        ui.label(ui.canvas("Labels", 40), "Caption", {100, 100, 300, 60}, "Short", 40, {1, 1, 1, 1});
    frames(1);
    EXPECT_EQ(measured.check(engine), std::nullopt);
    label.setText("A caption far too long for the box it has been given");
    frames(1);
    EXPECT_EQ(measured.check(engine), std::nullopt) << "not yet: a panel may be popping up";
    // No check runs during these frames, so the tolerance depends on how long the label has been
    // too wide and not on how often the check was called.
    frames(15);
    const std::optional<Fault> fault = measured.check(engine);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->name, "label-overflow");
    EXPECT_NE(fault->details.find("Labels/Caption"), std::string::npos) << fault->details;
}

TEST_F(SoundStateTest, RandomProgressIsSound) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Goes back to the menu first, so the store is not replaced under the level of the
        // previous seed.
        engine.loadSceneNow("Menu");
        ASSERT_EQ(engine.settings().replaceWith(randomProgress(engine, seed)), std::nullopt);
        startGame();
        // Begins anew for each seed; otherwise a seed with less progress than the one before would
        // look like progress lost.
        check.begin(engine);
        const std::optional<Fault> fault = checkFrames(3);
        // The message is evaluated only when the comparison fails, and then `fault` holds a value.
        EXPECT_EQ(fault, std::nullopt) << fault->line();
    }
}

}  // namespace
}  // namespace engine
