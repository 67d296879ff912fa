#pragma once

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

struct AudioClip;
class AudioSource;
class Text;

/// Plays every game sound, one at a time, on its object's audio source, and keeps the sound switch ("Volum").
class SoundManager : public SoundBase {
  public:
    Ref<AudioSource> _audioSource;
    const AudioClip* touchClick = nullptr;
    const AudioClip* jumpBirdRed1 = nullptr;
    const AudioClip* jumpBirdRed2 = nullptr;
    const AudioClip* jumpBirdRed3 = nullptr;
    const AudioClip* _diamonSound = nullptr;  // the diamond pick-up
    const AudioClip* _buttonClick = nullptr;
    const AudioClip* _birdRedDead = nullptr;
    const AudioClip* GameOverShowClip = nullptr;
    const AudioClip* _levelUp = nullptr;
    const AudioClip* _zoomMAp = nullptr;  // the map zoom
    const AudioClip* helpDialog = nullptr;
    /// The snail's voice clips, then the snail-got clip last.
    std::vector<const AudioClip*> Snail;
    /// Button face shown while sound is on (pressing it turns sound off), and the one shown while it is off.
    Ref<SceneObject> soundOff;
    Ref<SceneObject> soundOn;

    void awake() override;
    void start() override;

    /// The sound button: switches sound off or on and saves the switch (not flushed). Off stops every sound;
    /// effects asked for while it is off are dropped.
    void OnOfFBX();
    /// Plays a random snail voice clip (never the last, snail-got clip) at the last volume, without a cut.
    /// ("Oc sen" is Vietnamese for snail.)
    void OcSenSound();
    /// Plays the snail-got clip: a snail was earned.
    void OcSenGot();
    void ZoomMapOverPanel();
    void TouchClick(float volum);
    void Jump1();
    void Jump2();
    void Jump3();
    void BirdDead();
    void HelpDialogSound();
    void ButtonClick();
    void DiamondSound();
    void GameOverShow();
    void LevelUp(float sound);
    /// Cuts whatever the source plays, sets its volume and plays `audioClip` once. Volume 0 silences.
    void playPlayerSound(const AudioClip* audioClip, float volume);

    bool soundEnabled() const { return isEnableMusic; }

  private:
    /// Sound on or off: the switch, the audio (off drops effects) and the button's faces.
    void applySwitch(bool on);

    float sound = 1;
    bool isEnableMusic = false;
};

/// For buttons and dialogs: plays their clips through the scene's sound manager.
class SoundDialogBox : public SoundBase {
  public:
    void awake() override;
    void TouchClick();
    void DiaLogSoundBox();
    void SnailGot();
};

/// Captions a sound button with the switch's state, following the scene's SoundManager every frame it is
/// shown (the button itself only flips the switch).
class SoundStateLabel : public SoundBase {
  public:
    Ref<Text> label;
    std::string onText = "Sound: on";
    std::string offText = "Sound: off";

    void start() override { update(); }
    void update() override;
};

}  // namespace engine
