/*
 * Keeps one looping track in step with the camera's colour scheme by comparing, on each update,
 * what should play with what the audio source is doing. No state is kept between updates beyond
 * the source itself, so sound switched off or a changed scheme takes effect on the next one.
 */
#include "game/flow/music.hpp"

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/change_color_camera.hpp"

namespace engine {

void MusicPlayer::start() {
    source_ = object().getComponent<AudioSource>();
    if (!source_) log().error("MusicPlayer: its object '" + object().path() + "' has no AudioSource");
}

const AudioClip* MusicPlayer::playing() const {
    AudioSource* source = source_.get();
    return source && source->isPlaying() ? source->clip : nullptr;
}

void MusicPlayer::update() {
    AudioSource* source = source_.get();
    if (!source) return;
    SoundManager* sound = soundManager();
    const bool on = sound && sound->soundEnabled();
    const ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    const int scheme = colors ? colors->scheme() : 9;
    // Without a camera component the index is 9, which needs at least ten loops; an index outside
    // the list gives null and so silence.
    const AudioClip* loop = scheme >= 0 && scheme < static_cast<int>(loops.size()) ? loops[scheme] : nullptr;
    if (!on || !loop) {
        if (source->isPlaying()) source->stop();
        return;
    }
    // The sound manager cannot be null here, since a missing one made the check above return.
    const AudioSource* effects = sound->_audioSource.get();
    const float level = effects && effects->isPlaying() && effects->volume() > 0 ? volume * duck : volume;
    if (source->clip != loop || !source->isPlaying()) {
        // A new scheme starts its loop from the top; the same loop starts again when it has run out.
        source->clip = loop;
        source->setVolume(level);
        source->play();
    } else if (source->volume() != level) {
        source->setVolume(level);
    }
}

}  // namespace engine
