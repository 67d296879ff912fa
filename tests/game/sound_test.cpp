#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/ui/text.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class SoundTest : public GameTest {
  protected:
    SoundManager& sound() { return *engine.scene().find("SoundManager")->getComponent<SoundManager>(); }
    bool faceOnShown() { return sound().soundOff->activeSelf(); }
    bool faceOffShown() { return sound().soundOn->activeSelf(); }
};

TEST_F(SoundTest, SwitchIsOnAtFirstStartAndEachPressFlipsAndSavesIt) {
    startGame();
    EXPECT_FALSE(audio(engine).paused());
    EXPECT_TRUE(faceOnShown());
    EXPECT_FALSE(faceOffShown());
    EXPECT_FALSE(engine.settings().hasKey(progress::kVolum));

    sound().soundOff->getComponent<Button>()->press();
    EXPECT_TRUE(audio(engine).paused());
    EXPECT_EQ(engine.settings().getFloat(progress::kVolum, -1), 0.0f);
    EXPECT_FALSE(faceOnShown());
    EXPECT_TRUE(faceOffShown());

    sound().soundOn->getComponent<Button>()->press();
    EXPECT_FALSE(audio(engine).paused());
    EXPECT_EQ(engine.settings().getFloat(progress::kVolum, -1), 1.0f);
    EXPECT_TRUE(faceOnShown());
}

TEST_F(SoundTest, SavedOffStartsSilentAndOnePressTurnsSoundOn) {
    engine.settings().setFloat(progress::kVolum, 0.0f);
    startGame();
    EXPECT_TRUE(audio(engine).paused());
    EXPECT_TRUE(faceOffShown());
    EXPECT_FALSE(faceOnShown());
    sound().OnOfFBX();
    EXPECT_FALSE(audio(engine).paused());
    EXPECT_EQ(engine.settings().getFloat(progress::kVolum), 1.0f);
}

// Only 0 means off: any other saved value (the game writes none, an old or edited save may hold one) reads
// as on everywhere, the map's button face and the options' caption alike, and the first press turns it off.
TEST_F(SoundTest, AnyOtherSavedValueReadsAsOnEverywhere) {
    for (const float saved : {0.5f, 2.0f, -1.0f}) {
        SCOPED_TRACE(saved);
        engine.settings().setFloat(progress::kVolum, saved);
        startGame();
        EXPECT_TRUE(sound().soundEnabled());
        EXPECT_FALSE(audio(engine).paused());
        EXPECT_TRUE(faceOnShown());
        EXPECT_FALSE(faceOffShown());
        EXPECT_EQ(object("MapCanvas/OpitionsMenu/Sound/Text").getComponent<Text>()->text(), "Sound: on");
        sound().OnOfFBX();
        EXPECT_FALSE(sound().soundEnabled());
        EXPECT_EQ(engine.settings().getFloat(progress::kVolum), 0.0f);
    }
}

/// Every sound the silent back end started, by clip name.
std::vector<std::string> clipsPlayed(AudioSystem& audio) {
    std::vector<std::string> names;
    for (const SilentAudio::Play& play : audio.silent()->plays()) names.push_back(play.clip);
    return names;
}

// With the sound off, effects are dropped, not kept for later: switching the sound on half a minute after
// an unlock jingle, a voice and a click were asked for brings back the music alone. An effect that was
// sounding when the sound went off does not come back either.
TEST_F(SoundTest, EffectsAskedForWhileTheSoundIsOffAreDropped) {
    startGame();
    AudioSystem& audio = engine::audio(engine);
    if (!audio.clip("HeroUnlock")) GTEST_SKIP() << "the shipped sounds are not generated yet";
    SoundManager& manager = sound();
    manager.DiamondSound();
    manager.OnOfFBX();
    ASSERT_FALSE(manager.soundEnabled());
    EXPECT_FALSE(manager._audioSource->isPlaying()) << "the sound in progress is kept for the switch";

    auto& roster = *engine.scene().find("Managers/CharacterManager")->getComponent<AudioSource>();
    roster.clip = audio.clip("HeroUnlock");
    roster.play();
    manager.ButtonClick();
    manager.OcSenSound();
    run(30);
    for (const AudioSource* source : {&roster, manager._audioSource.get()})
        EXPECT_FALSE(source->isPlaying()) << source->object().path() << " holds a sound for later";

    audio.silent()->clearRecord();
    manager.OnOfFBX();
    run(0.5f);
    for (const std::string& clip : clipsPlayed(audio))
        EXPECT_EQ(clip.rfind("Music", 0), 0u) << clip << " was asked for while the sound was off";
    EXPECT_FALSE(clipsPlayed(audio).empty()) << "the music comes back";
    manager.ButtonClick();
    EXPECT_TRUE(manager._audioSource->isPlaying()) << "effects play again once the sound is on";
}

TEST_F(SoundTest, EachSoundCutsThePreviousOneAndVolumeZeroSilences) {
    startGame();
    AudioSystem& audio = engine::audio(engine);
    const AudioClip* clip = audio.clip("TouchClick");
    if (!clip) GTEST_SKIP() << "the shipped sounds are not generated yet";
    SoundManager& manager = sound();
    manager.DiamondSound();
    manager.Jump1();
    EXPECT_FLOAT_EQ(manager._audioSource->volume(), 0.7f);
    EXPECT_TRUE(manager._audioSource->isPlaying());
    manager.TouchClick(0);
    EXPECT_FLOAT_EQ(manager._audioSource->volume(), 0.0f);
    ASSERT_NE(audio.silent(), nullptr);
    EXPECT_GE(audio.silent()->cuts().size(), 2u);
}

TEST_F(SoundTest, SnailVoiceNeverDrawsTheLastClip) {
    startGame();
    SoundManager& manager = sound();
    ASSERT_EQ(manager.Snail.size(), 5u);
    if (!manager.Snail[0]) GTEST_SKIP() << "the shipped sounds are not generated yet";
    for (int i = 0; i < 200; ++i) {
        manager.OcSenSound();
        ASSERT_NE(manager._audioSource->clip, manager.Snail[4]);
    }
}

}  // namespace
}  // namespace engine::test
