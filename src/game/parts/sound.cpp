/*
 * Plays the game's clips through one AudioSource and keeps the on/off switch for sound. The
 * actions registered in awake lead to methods that, apart from the random snail voice and the
 * switch itself, end in playPlayerSound, where a new clip cuts the one before. The dialog
 * component takes the same path through the scene's manager, and the label reads the manager's
 * switch on each update. The manager's start fetches the source and applies the saved switch;
 * until then the switch reads as off.
 */
#include "game/parts/sound.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {}  // namespace

void SoundManager::awake() {
    defineAction("OnOfFBX", [this] { OnOfFBX(); });
    defineAction("OcSenSound", [this] { OcSenSound(); });
    defineAction("OcSenGot", [this] { OcSenGot(); });
    defineAction("ZoomMapOverPanel", [this] { ZoomMapOverPanel(); });
    // The handler takes no argument, so the volume is fixed here at 1, as it is for LevelUp below.
    defineAction("TouchClick", [this] { TouchClick(1); });
    defineAction("Jump1", [this] { Jump1(); });
    defineAction("Jump2", [this] { Jump2(); });
    defineAction("Jump3", [this] { Jump3(); });
    defineAction("BirdDead", [this] { BirdDead(); });
    defineAction("HelpDialogSound", [this] { HelpDialogSound(); });
    defineAction("ButtonClick", [this] { ButtonClick(); });
    defineAction("DiamondSound", [this] { DiamondSound(); });
    defineAction("GameOverShow", [this] { GameOverShow(); });
    defineAction("LevelUp", [this] { LevelUp(1); });
}

void SoundManager::start() {
    _audioSource = object().getComponent<AudioSource>();
    if (!_audioSource) log().error("SoundManager: its object '" + object().path() + "' has no AudioSource");
    // A store without this key gives 1, so sound is on until the player first turns it off.
    sound = engine().settings().getFloat(progress::kVolum, 1.0f);
    // Only 0 is off: any other value (the game writes 1) reads as on, so the button faces, the options'
    // caption and the sound itself always agree.
    applySwitch(sound != 0.0f);
}

// Saves nothing, so start can apply the stored value without writing it back; OnOfFBX stores the
// change itself.
void SoundManager::applySwitch(bool on) {
    isEnableMusic = on;
    audio(engine()).setSoundOff(!on);
    show(soundOff, on);
    show(soundOn, !on);
}

void SoundManager::OnOfFBX() {
    const bool on = !isEnableMusic;
    applySwitch(on);
    engine().settings().setFloat(progress::kVolum, on ? 1.0f : 0.0f);
}

void SoundManager::OcSenSound() {
    // The last clip is left out of the draw, so at least two are needed: with five clips the bound
    // is 4 and the pick is 0 to 3.
    if (Snail.size() < 2 || !_audioSource) return;
    const int i = engine().random().range(0, static_cast<int>(Snail.size()) - 1);
    // Using clip and play() leaves the source's volume as it was, so after Jump1 the voice is
    // heard at 0.7.
    _audioSource->clip = Snail[static_cast<size_t>(i)];
    _audioSource->play();
}

void SoundManager::OcSenGot() {
    // The index is fixed at 4, so the list must hold exactly five clips for this to be the last
    // one, which OcSenSound leaves out.
    if (Snail.size() < 5) return;
    playPlayerSound(Snail[4], 1);
}

void SoundManager::ZoomMapOverPanel() {
    playPlayerSound(_zoomMAp, 1);
}
void SoundManager::TouchClick(float volum) {
    playPlayerSound(touchClick, volum);
}
void SoundManager::Jump1() {
    playPlayerSound(jumpBirdRed1, 0.7f);
}
void SoundManager::Jump2() {
    playPlayerSound(jumpBirdRed2, 0.7f);
}
void SoundManager::Jump3() {
    playPlayerSound(jumpBirdRed3, 0.7f);
}
void SoundManager::BirdDead() {
    playPlayerSound(_birdRedDead, 0.8f);
}
void SoundManager::HelpDialogSound() {
    playPlayerSound(helpDialog, 1);
}
void SoundManager::ButtonClick() {
    playPlayerSound(_buttonClick, 1);
}
void SoundManager::DiamondSound() {
    playPlayerSound(_diamonSound, 1);
}
void SoundManager::GameOverShow() {
    playPlayerSound(GameOverShowClip, 0.8f);
}
// `level` is the volume of the clip, not the number of a level.
void SoundManager::LevelUp(float level) {
    playPlayerSound(_levelUp, level);
}

void SoundManager::playPlayerSound(const AudioClip* audioClip, float volume) {
    if (!_audioSource) return;
    // Stopping comes first so that the old clip is not heard at the new volume, which stays on the
    // source after this clip ends.
    _audioSource->stop();
    _audioSource->setVolume(volume);
    _audioSource->playOneShot(audioClip);
}

void SoundDialogBox::awake() {
    defineAction("TouchClick", [this] { TouchClick(); });
    defineAction("DiaLogSoundBox", [this] { DiaLogSoundBox(); });
    defineAction("SnailGot", [this] { SnailGot(); });
}

void SoundDialogBox::TouchClick() {
    if (SoundManager* manager = soundManager()) manager->playPlayerSound(manager->touchClick, 1);
}

void SoundDialogBox::DiaLogSoundBox() {
    if (SoundManager* manager = soundManager()) manager->playPlayerSound(manager->helpDialog, 1);
}

void SoundDialogBox::SnailGot() {
    // Goes through OcSenGot rather than playPlayerSound, so its check on the number of snail clips
    // applies here too.
    if (SoundManager* manager = soundManager()) manager->OcSenGot();
}

void SoundStateLabel::update() {
    SoundManager* manager = soundManager();
    Text* text = label.get();
    if (!manager || !text) return;
    const std::string& wanted = manager->soundEnabled() ? onText : offText;
    // The text is set only when it differs. A caption taken before the manager's start has run
    // corrects itself on a later update.
    if (text->text() != wanted) text->setText(wanted);
}

}  // namespace engine
