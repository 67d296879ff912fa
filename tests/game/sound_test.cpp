#include <gtest/gtest.h>

#include "engine/audio.hpp"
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

TEST_F(SoundTest, AnOddSavedValueLeavesTheSceneAsBuiltAndTheFirstPressTurnsSoundOn) {
    engine.settings().setFloat(progress::kVolum, 0.5f);
    startGame();
    EXPECT_FALSE(sound().soundEnabled());
    sound().OnOfFBX();
    EXPECT_TRUE(sound().soundEnabled());
    EXPECT_EQ(engine.settings().getFloat(progress::kVolum), 1.0f);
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
