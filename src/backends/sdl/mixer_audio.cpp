#include "backends/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"

namespace engine {

namespace {

// SDL_mixer keeps one device and one set of channels for the whole process.
bool deviceOpen = false;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioBackend> openMixerAudio() {
    if (deviceOpen) {
        log().error("audio: the sound device is already open");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log().error(std::string("audio: no sound device: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log().error(std::string("audio: cannot open the sound device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    deviceOpen = true;
    std::unique_ptr<MixerAudio> backend(new MixerAudio());
    backend->channels_ = Mix_AllocateChannels(-1);
    const char* driver = SDL_GetCurrentAudioDriver();
    log().info(std::string("audio: sound device open (") + (driver ? driver : "unknown driver") + ")");
    return backend;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

bool MixerAudio::load(const AudioClip& clip) {
    const std::string file = clip.file.string();
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second != nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk)
        log().error("sound '" + clip.name + "' (" + file + "): SDL_mixer cannot read it: " + Mix_GetError());
    chunks_.emplace(file, chunk);
    return chunk != nullptr;
}

void MixerAudio::prepare(const AudioClip& clip) {
    if (!chunks_.contains(clip.file.string())) queued_.push_back(&clip);
}

void MixerAudio::advance(float) {
    while (!queued_.empty()) {
        const AudioClip* clip = queued_.front();
        queued_.pop_front();
        if (chunks_.contains(clip->file.string())) continue;
        load(*clip);
        return;
    }
}

bool MixerAudio::reserve(int voice) {
    if (voice < 0) return false;
    if (voice < channels_) return true;
    // Grow in steps so that many sources do not reallocate the mixer's channels one by one.
    channels_ = Mix_AllocateChannels(std::max(voice + 1, channels_ * 2));
    return voice < channels_;
}

void MixerAudio::startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) {
    if (!load(clip)) return;
    if (!reserve(voice)) {
        log().error("audio: no mixer channel for " + std::string(source));
        return;
    }
    Mix_Volume(voice, mixerVolume(volume));
    // Playing on a busy channel halts its sound first: the cut of a new sound on one source.
    if (Mix_PlayChannel(voice, chunks_[clip.file.string()], 0) < 0)
        log().error("audio: '" + clip.name + "' for " + std::string(source) +
                    " did not play: " + Mix_GetError());
}

void MixerAudio::stopVoice(int voice) {
    if (voice >= 0 && voice < channels_) Mix_HaltChannel(voice);
}

void MixerAudio::setVoiceVolume(int voice, float volume) {
    if (voice >= 0 && voice < channels_) Mix_Volume(voice, mixerVolume(volume));
}

bool MixerAudio::voicePlaying(int voice) const {
    return voice >= 0 && voice < channels_ && Mix_Playing(voice) != 0;
}

void MixerAudio::pauseVoices() {
    Mix_Pause(-1);
}

void MixerAudio::resumeVoices() {
    Mix_Resume(-1);
}

AudioSystem& openDeviceAudio(Engine& engine) {
    AudioSystem& system = audio(engine);
    if (dynamic_cast<MixerAudio*>(&system.backend())) return system;
    if (auto device = openMixerAudio()) {
        system.replaceBackend(std::move(device));
    } else {
        log().warning("audio: the game plays silently");
    }
    return system;
}

}  // namespace engine
