// The play feedback in the real game scene: each cue shows on its event and goes away, reduce motion
// leaves out the shake and the flash, and the music follows the sound switch and the colour scheme.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/flow/music.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

// Drives real play, by autoplay, by taps or by letting the character fall, and inspects the
// objects that the cues switch on and off under the two Feedback nodes. Tests wait for an event
// with runUntil, check the cue in that same frame, then run past its duration and check that it is
// gone. Durations and particle counts come from the loaded tuning, so most expectations follow the
// effects file. Later tests cover the music's choice and volume, and how the tuning text is
// parsed.
class FeedbackTest : public GameTest {
  protected:
    Feedback& feedback() { return *Feedback::_instance.get(); }

    /// Level 1 from the map, help already seen, character 0 chosen.
    void enterLevel1() {
        // Saved before startGame, so the scene starts up with these values in the store.
        engine.settings().setInt(progress::kHelpPanel, 1);
        engine.settings().setInt(progress::kCheck, 1);
        engine.settings().setInt(progress::choosed(0), 1);
        startGame();
        pressLevel(1);
        run(0.3f);
        ASSERT_NE(PlayerController::_instance.get(), nullptr);
    }
    /// Runs frames until `done` holds, at most `limit`; false when it never did.
    template <class Done>
    bool runUntil(Done done, int limit = 60 * 60) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last frame. The default limit of 3600 frames is a minute at 60
        // frames a second.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Only active direct children count; a cue that is switched off but still in the scene is left
    // out.
    std::vector<SceneObject*> shown(const std::string& name) {
        std::vector<SceneObject*> out;
        for (SceneObject* child : object("Feedback").children())
            if (child->name() == name && child->activeSelf()) out.push_back(child);
        return out;
    }
    SceneObject* shownBadge() {
        for (SceneObject* child : object("LevelCanvas/Feedback").children())
            if (child->name().starts_with("Points") && child->activeSelf()) return child;
        return nullptr;
    }
    // Takes the null that shownBadge gives when no badge is up and returns an empty text, so a
    // wait can compare the text on every frame.
    std::string badgeText(SceneObject* badge) {
        return badge ? badge->child("Text")->getComponent<Text>()->text() : "";
    }
    bool flashShown() { return object("LevelCanvas/Feedback/Flash").activeSelf(); }
    bool toastShown() { return object("LevelCanvas/Feedback/Toast").activeSelf(); }
};

TEST_F(FeedbackTest, AnArrowTapPopsTheTileFloatsItsPointsAndSquashesTheCharacterThenAllGo) {
    enterLevel1();
    autoplay(engine).setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return shownBadge() != nullptr; })) << "no tap cue in a minute of play";

    EXPECT_EQ(badgeText(shownBadge()), "+40");
    const std::vector<SceneObject*> pops = shown("Pop");
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->getComponent<SpriteRenderer>()->sprite()->name, "GreenArrow");
    SpriteRenderer* look = PlayerController::_instance->object().getComponent<SpriteRenderer>();
    // The squash must be in the renderer's draw scale only. The transform's scale has to stay 1,
    // or the body would change size along with the picture.
    EXPECT_NE(look->drawScale(), (Vec2{1, 1})) << "the character is not squashed on the turn";
    EXPECT_EQ(PlayerController::_instance->transform().lossyScale().x, 1.0f) << "the squash moved the body";

    // The pop and the squash are checked at this moment too, so both have to end no later than the
    // points badge does.
    run(feedback().tuning().scoreSeconds + 0.05f);
    EXPECT_EQ(shownBadge(), nullptr);
    EXPECT_TRUE(shown("Pop").empty());
    EXPECT_EQ(look->drawScale(), (Vec2{1, 1}));
}

TEST_F(FeedbackTest, AJumpTapLiftsTheCharacterWithAPuffThatGoes) {
    engine.settings().setInt(progress::kValueMaxLevel, 3);  // level 3 has the first jumps
    engine.settings().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(3);
    run(0.3f);
    ASSERT_NE(PlayerController::_instance.get(), nullptr);
    PlayerController& player = *PlayerController::_instance.get();
    autoplay(engine).setEnabled(true);
    // Waits for the jump tile first, so that the particles awaited next come from the jump. The
    // collider may be null between tiles, hence the check before it is used.
    ASSERT_TRUE(runUntil([&] {
        const Collider* ahead = player.MoveMent.collider.get();
        return ahead && ahead->object().layerName() == "Jump";
    })) << "no jump tile ahead in a minute of level 3";
    ASSERT_TRUE(runUntil([&] { return feedback().particles().live() > 0; }, 120)) << "no lift on the jump";
    // An exact count, which holds only if no other burst is live in the frame of the jump.
    EXPECT_EQ(feedback().particles().live(), feedback().tuning().lift.count);
    EXPECT_EQ(shown("Pop").size(), 1u) << "the jump tile pops";
    // Taller and narrower than 1, the stretch of a lift.
    const Vec2 stretch = player.object().getComponent<SpriteRenderer>()->drawScale();
    EXPECT_GT(stretch.y, 1.0f);
    EXPECT_LT(stretch.x, 1.0f);
    run(0.6f);
    EXPECT_EQ(feedback().particles().live(), 0);
    EXPECT_TRUE(shown("Pop").empty());
}

TEST_F(FeedbackTest, AGroundTapGivesAMutedCueAndTheNextArrowFloatsPlusZero) {
    enterLevel1();
    autoplay(engine).setEnabled(true);  // it never taps on ground
    PlayerController& player = *PlayerController::_instance.get();
    // Also waits until no particle is live, so the exact count after the tap is the muted cue's
    // alone.
    ASSERT_TRUE(runUntil([&] {
        const Collider* ahead = player.MoveMent.collider.get();
        return ahead && ahead->object().layerName() == "Ground" && feedback().particles().live() == 0;
    }));
    // The test makes this tap itself; the one frame after it lets the game read the input and
    // start the cue.
    engine.input().pressTap();
    frames(1);
    EXPECT_EQ(feedback().particles().live(), feedback().tuning().muted.count);
    run(0.5f);
    EXPECT_EQ(feedback().particles().live(), 0);

    // Autoplay is still on and taps the next arrow. The limit of 600 frames is ten seconds.
    ASSERT_TRUE(runUntil([&] { return badgeText(shownBadge()) == "+0"; }, 60 * 10))
        << "the arrow after a ground tap does not float +0";
}

TEST_F(FeedbackTest, AFallBurstsInTheCharactersColoursShakesAndFlashesThenSettles) {
    enterLevel1();
    const std::array<Color, 2> colours = feedback().tuning().characterColors.at(0);
    // Nobody taps here, so the character runs on until it falls; the instance turning null is the
    // sign of it.
    ASSERT_TRUE(runUntil([&] { return PlayerController::_instance.get() == nullptr; })) << "never fell";

    // Leaves room for up to five particles of the burst to be missing in the frame where the fall
    // is noticed.
    EXPECT_GE(feedback().particles().live(), feedback().tuning().fall.count - 5);
    int inColour = 0, all = 0;
    for (SceneObject* particle : shown("Particle")) {
        Color c = particle->getComponent<SpriteRenderer>()->color();
        // Sets the alpha aside, so that a fading particle still matches its tuning colour.
        c.a = 1;
        inColour += c == colours[0] || c == colours[1];
        ++all;
    }
    EXPECT_EQ(inColour, all) << "a particle not in character 0's colours";
    EXPECT_TRUE(flashShown());
    EXPECT_GT(feedback().shakeLeft(), 0);

    Camera* camera = mainCamera(engine);
    // Records the view before each of 15 frames, a quarter of a second. These positions can be
    // judged only later, once the settled one is known.
    std::vector<Vec3> during;
    for (int i = 0; i < 15; ++i) {
        during.push_back(camera->transform().position());
        frames(1);
    }
    SceneObject* marker = ChangeColorCamera::_instance->scaleObj.get();  // the latest death marker
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getComponent<SpriteRenderer>()->color().a, 0.0f) << "the marker waits for the burst";
    // With the 15 frames above this makes about 0.45 seconds since the fall, by which time flash
    // and shake must both be over.
    run(0.2f);
    EXPECT_FALSE(flashShown());
    EXPECT_EQ(feedback().shakeLeft(), 0);
    const Vec3 settled = camera->transform().position();
    int off = 0;
    // Each recorded position must lie within the shake amplitude of the settled view on both axes,
    // and at least 10 of the 15 must differ from it. The first rule bounds the shake, the second
    // proves there was one.
    for (const Vec3& p : during) {
        off += p != settled;
        EXPECT_LE(std::abs(p.x - settled.x), feedback().tuning().shakeAmplitude);
        EXPECT_LE(std::abs(p.y - settled.y), feedback().tuning().shakeAmplitude);
    }
    EXPECT_GE(off, 10) << "the view does not shake";
    run(1.0f);
    EXPECT_EQ(marker->getComponent<SpriteRenderer>()->color().a, 1.0f) << "then it shows";
    EXPECT_EQ(camera->transform().position(), settled) << "the view moves on after the shake";
    // The shake's offsets are not carried on (noise has no pace): nothing of them is left in the drawing.
    EXPECT_EQ(engine.motion().drawnPosition(camera->object()), settled);
    EXPECT_EQ(feedback().particles().live(), 0);
}

TEST_F(FeedbackTest, TheBurstTakesTheColoursOfTheCharacterByItsNumber) {
    enterLevel1();
    const FeedbackTuning& t = feedback().tuning();
    // The number is read from the object's name: "3" gives character 3 and "12(Clone)" gives 12. A
    // name without a number, or with other text after it as in "3x", falls back to the snail
    // colours.
    const std::pair<const char*, std::array<Color, 2>> cases[] = {
        {"3", t.characterColors.at(3)},
        {"12(Clone)", t.characterColors.at(12)},  // the copy an in-level swap makes
        {"OcSen", t.snailColors},
        {"3x", t.snailColors},
    };
    for (const auto& [name, colours] : cases) {
        SCOPED_TRACE(name);
        // Empties the pool, so the particles inspected below belong to this case's fall and not to
        // the one before.
        feedback().particles().clear();
        SceneObject& character = engine.scene().create(name);
        feedback().fall(character);
        for (SceneObject* particle : shown("Particle")) {
            Color c = particle->getComponent<SpriteRenderer>()->color();
            c.a = 1;
            EXPECT_TRUE(c == colours[0] || c == colours[1]);
        }
    }
}

TEST_F(FeedbackTest, ReduceMotionLeavesOutShakeAndFlashAndIsSaved) {
    engine.settings().setInt(progress::kHelpPanel, 1);
    startGame();
    MenuScripts& menu = *MenuScripts::_instance.get();
    menu.BackToMenu();
    // Each menu step gets 0.6 seconds before the next one is asked for.
    run(0.6f);
    menu.NextToOptions();
    run(0.6f);
    Button* button = object("MapCanvas/OpitionsMenu/ReduceMotion").getComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->press());
    // Both sides are checked: the flag the running cues use and the value saved for the next
    // scene.
    EXPECT_TRUE(feedback().reduceMotion());
    EXPECT_EQ(engine.settings().getInt(progress::kReduceMotion), 1);
    EXPECT_EQ(object("MapCanvas/OpitionsMenu/ReduceMotion/Text").getComponent<Text>()->text(),
              "Reduce motion: on");

    menu.BackToMenuFromOptionos();
    run(0.6f);
    menu.BackToLevelPanel();
    run(0.6f);
    pressLevel(1);
    run(0.3f);
    ASSERT_NE(PlayerController::_instance.get(), nullptr);
    ASSERT_TRUE(runUntil([&] { return PlayerController::_instance.get() == nullptr; }));
    // Proves that the fall did set off its cues, so the missing flash and shake come from the
    // switch and not from a fall that went unnoticed.
    EXPECT_GT(feedback().particles().live(), 0) << "the burst is no motion of the view: it stays";
    EXPECT_FALSE(flashShown());
    EXPECT_EQ(feedback().shakeLeft(), 0);

    // A new scene reads the switch back.
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    EXPECT_TRUE(feedback().reduceMotion());
    EXPECT_EQ(object("MapCanvas/OpitionsMenu/ReduceMotion/Text").getComponent<Text>()->text(),
              "Reduce motion: on");
    // Switching back saves a 0 instead of removing the key.
    feedback().toggleReduceMotion();
    EXPECT_EQ(engine.settings().getInt(progress::kReduceMotion), 0);
}

TEST_F(FeedbackTest, AFinishBurstsAndToastsTheLevelWithItsDiamondsAndGoes) {
    enterLevel1();
    autoplay(engine).setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return toastShown(); })) << "level 1 was not finished in a minute";
    const std::string text = object("LevelCanvas/Feedback/Toast/Text").getComponent<Text>()->text();
    // The same number is expected on both sides of the slash, so the text matches only when
    // autoplay took every diamond.
    const int total = PlayerController::_instance->CountItems;
    EXPECT_EQ(text,
              "Level 1 complete \u2014 diamonds " + std::to_string(total) + "/" + std::to_string(total));
    EXPECT_TRUE(object("LevelCanvas/Feedback/Toast/Key").activeSelf()) << "every diamond: the key shows";
    // At least the finish burst: particles of an earlier cue may still be live.
    EXPECT_GE(feedback().particles().live(), feedback().tuning().finish.count);
    run(feedback().tuning().toastSeconds + 0.05f);
    EXPECT_FALSE(toastShown());
}

TEST_F(FeedbackTest, TheToastShowsTheKeyOnlyWithEveryDiamond) {
    enterLevel1();
    struct Case {
        int taken, total;
        bool key;
        const char* text;
    };
    // In the last case taken equals total and still no key is due, so comparing the two numbers is
    // not enough: a level without diamonds earns no key.
    const Case cases[] = {
        {2, 5, false, "Level 3 complete \u2014 diamonds 2/5"},
        {5, 5, true, "Level 3 complete \u2014 diamonds 5/5"},
        {0, 0, false, "Level 3 complete \u2014 diamonds 0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Called directly with level 3 while level 1 is loaded, so the text must come from the
        // arguments. The calls follow each other without a wait, so each toast has to replace the
        // one still showing.
        feedback().finish(PlayerController::_instance->object(), 3, c.taken, c.total);
        EXPECT_EQ(object("LevelCanvas/Feedback/Toast/Text").getComponent<Text>()->text(), c.text);
        EXPECT_EQ(object("LevelCanvas/Feedback/Toast/Key").activeSelf(), c.key);
    }
}

TEST_F(FeedbackTest, ThePoolNeverGrowsAndAPauseStandsTheCuesStill) {
    enterLevel1();
    // Counted before the bursts: if a burst made new objects when the pool ran short, the count
    // would rise.
    const size_t objects = engine.scene().objectCount();
    ParticlePool& pool = feedback().particles();
    SceneObject& character = PlayerController::_instance->object();
    // Ten falls in one frame ask for more particles than the pool holds; the live count must stop
    // at the capacity.
    for (int i = 0; i < 10; ++i) feedback().fall(character);
    EXPECT_EQ(pool.live(), pool.capacity());
    EXPECT_EQ(engine.scene().objectCount(), objects);

    engine.time().setTimeScale(0);
    // Read after the pause begins and compared exactly after a second, so a flash timer running on
    // unscaled time would be caught.
    const float flash = feedback().flashLeft();
    run(1.0f);
    EXPECT_EQ(feedback().flashLeft(), flash);
    EXPECT_EQ(pool.live(), pool.capacity());
    engine.time().setTimeScale(1);
    run(1.5f);
    EXPECT_EQ(pool.live(), 0);
    EXPECT_FALSE(flashShown());
}

// ---- Music ----

class MusicTest : public GameTest {
  protected:
    MusicPlayer& music() { return *object("Music").getComponent<MusicPlayer>(); }
    // Returns an empty name when nothing plays, so silence can be compared like any clip name.
    std::string playing() {
        const AudioClip* clip = music().playing();
        return clip ? clip->name : "";
    }
};

TEST_F(MusicTest, FollowsTheSoundSwitchAndTheSchemeUnderTheEffects) {
    startGame();
    frames(1);
    EXPECT_EQ(playing(), "Music9") << "the map's loop";
    EXPECT_LT(object("Music").getComponent<AudioSource>()->volume(), 0.7f);

    SoundManager& sound = *object("SoundManager").getComponent<SoundManager>();
    // The same call switches the sound off and on again: the first must stop the loop, the second
    // must bring back the one for the current scheme.
    sound.OnOfFBX();
    frames(1);
    EXPECT_EQ(playing(), "");
    sound.OnOfFBX();
    frames(1);
    EXPECT_EQ(playing(), "Music9");

    // Scheme 0 comes last on purpose for what follows: the effect below is checked against
    // "Music0".
    for (const int scheme : {2, 5, 0}) {
        ChangeColorCamera::_instance->SwitchColor(scheme);
        frames(1);
        EXPECT_EQ(playing(), "Music" + std::to_string(scheme));
    }
    // An effect on the sound manager's source leaves the music playing, lower while it sounds.
    AudioSource& source = *object("Music").getComponent<AudioSource>();
    // The volume before the effect is the reference. It must drop while the effect sounds and be
    // back at exactly this value a second later.
    const float full = source.volume();
    sound.GameOverShow();
    frames(1);
    EXPECT_EQ(playing(), "Music0");
    EXPECT_LT(source.volume(), full);
    run(1.0f);
    EXPECT_EQ(source.volume(), full);
}

TEST_F(MusicTest, StartsItsLoopAgainWhenItRunsOut) {
    startGame();
    frames(1);
    const AudioClip* loop = music().playing();
    ASSERT_NE(loop, nullptr);
    // The loop starts at 0, 1 and 2 lengths, so stopping at 2.5 lengths gives three recorded
    // plays, with the third still running.
    run(loop->length * 2.5f);
    EXPECT_EQ(music().playing(), loop);
    int plays = 0;
    for (const SilentAudio::Play& p : audio(engine).silent()->plays()) plays += p.clip == loop->name;
    EXPECT_EQ(plays, 3);
}

// ---- The tuning file ----

TEST(FeedbackTuningTest, ReadsItsFieldsAndKeepsTheDefaultForEachBrokenOne) {
    // Keeps the errors provoked below out of the test output. The loop uses only EXPECT checks, so
    // the line that turns the echo on again is reached even when a case fails.
    log().setEcho(false);
    struct Case {
        const char* text;
        float popSeconds;
        int fallCount;
        const char* logged;  // part of the error line, or "" for none
    };
    // The fallback values are taken from a default object, so the table stays right when a default
    // changes.
    const FeedbackTuning defaults;
    // A wrong type, a value out of range or text that is no JSON must each leave the default in
    // place and log the field's path. For example, a count of 9000 is refused and fall.count keeps
    // its default.
    const Case cases[] = {
        {R"({"popSeconds": 0.5, "fall": {"count": 12}})", 0.5f, 12, ""},
        {R"({"popSeconds": "fast"})", defaults.popSeconds, defaults.fall.count, "test.json.popSeconds"},
        {R"({"popSeconds": -1, "fall": {"count": 9000}})", defaults.popSeconds, defaults.fall.count,
         "test.json.fall.count"},
        {R"({"fall": [1, 2]})", defaults.popSeconds, defaults.fall.count, "test.json.fall must be an object"},
        {R"({"characterColors": [[1, 0, 0]]})", defaults.popSeconds, defaults.fall.count, "characterColors"},
        {"{ not json", defaults.popSeconds, defaults.fall.count, "test.json: not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, a line logged by an earlier case could satisfy this one.
        log().clear();
        const FeedbackTuning t = FeedbackTuning::parse(c.text, "test.json");
        EXPECT_EQ(t.popSeconds, c.popSeconds);
        EXPECT_EQ(t.fall.count, c.fallCount);
        bool found = false;
        for (const LogLine& line : log().lines()) found |= line.text.find(c.logged) != std::string::npos;
        // Searching for an empty text succeeds in any line, so the cases that expect no error
        // check for an empty log instead of using found.
        if (*c.logged) {
            EXPECT_TRUE(found);
        } else {
            EXPECT_TRUE(log().lines().empty());
        }
    }
    log().setEcho(true);
}

TEST_F(GameTest, TheShippedEffectsFileReadsCleanAndColoursEveryCharacter) {
    const FeedbackTuning t = FeedbackTuning::load(engine.resources());
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty log.
    EXPECT_TRUE(log().lines().empty()) << log().lines().front().text;
    EXPECT_EQ(t.characterColors.size(), static_cast<size_t>(progress::kCharacterCount));
}

}  // namespace
}  // namespace engine::test
