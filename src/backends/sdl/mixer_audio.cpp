#include "backends/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <string>

#include "engine/log.hpp"
#ifndef __EMSCRIPTEN__
#include "engine/shared_library.hpp"
#endif

namespace engine {

namespace {

// SDL_mixer keeps one device and one set of channels for the whole process.
bool deviceOpen = false;

// The SDL_mixer calls the back end makes. On the desktop the library is opened at run time, on a thread of
// its own (preloadMixerLibrary), rather than linked: loading it and the dozens of codec libraries it brings
// then happens while the main thread goes on drawing, not before the program's first line. The browser's
// build links it.
struct Mixer {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    std::string problem;  // why it cannot be used; empty when it can
};

Mixer loadMixer() {
    Mixer m;
#ifdef __EMSCRIPTEN__
    m = {&Mix_OpenAudio,   &Mix_CloseAudio, &Mix_AllocateChannels,
         &Mix_LoadWAV_RW,  &Mix_FreeChunk,  &Mix_PlayChannelTimed,
         &Mix_HaltChannel, &Mix_Volume,     &Mix_Playing,
         &Mix_Pause,       &Mix_Resume,     {}};
#else
    SharedLibrary library("libSDL2_mixer-2.0.so.0");
    library.bind(m.openAudio, "Mix_OpenAudio");
    library.bind(m.closeAudio, "Mix_CloseAudio");
    library.bind(m.allocateChannels, "Mix_AllocateChannels");
    library.bind(m.loadWavRw, "Mix_LoadWAV_RW");
    library.bind(m.freeChunk, "Mix_FreeChunk");
    library.bind(m.playChannelTimed, "Mix_PlayChannelTimed");
    library.bind(m.haltChannel, "Mix_HaltChannel");
    library.bind(m.volume, "Mix_Volume");
    library.bind(m.playing, "Mix_Playing");
    library.bind(m.pause, "Mix_Pause");
    library.bind(m.resume, "Mix_Resume");
    m.problem = library.problem();
#endif
    return m;
}

std::shared_future<Mixer>& mixerLoad() {
    static std::shared_future<Mixer> load;
    return load;
}

// The library, waiting for the thread that opens it when it is still at work. Main thread only.
const Mixer& mixer() {
    std::shared_future<Mixer>& load = mixerLoad();
    if (!load.valid()) load = std::async(std::launch::deferred, loadMixer).share();
    return load.get();
}

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

// The device's buffer holds about 23 ms at any rate (1024 frames at 44.1 kHz): the delay from a play to
// the speaker stays what it is at the default rate.
constexpr double kBufferSeconds = 1024.0 / 44100;

int bufferFrames(int rate) {
    int frames = 256;
    while (frames * 2 <= rate * kBufferSeconds + 0.5) frames *= 2;
    return frames;
}

}  // namespace

void preloadMixerLibrary() {
    std::shared_future<Mixer>& load = mixerLoad();
#ifdef __EMSCRIPTEN__
    if (!load.valid()) load = std::async(std::launch::deferred, loadMixer).share();
#else
    if (!load.valid()) load = std::async(std::launch::async, loadMixer).share();
#endif
}

bool mixerLibraryReady() {
    const std::shared_future<Mixer>& load = mixerLoad();
    return !load.valid() || load.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

MixerFormat mixerFormatFor(const std::optional<WavFormat>& widest) {
    if (!widest || widest->sampleRate <= 0 || widest->channels <= 0) return {};
    return {std::clamp(widest->sampleRate, 8000, 192000), std::clamp(widest->channels, 1, 2)};
}

std::unique_ptr<AudioBackend> openMixerAudio(const MixerFormat& format) {
    if (deviceOpen) {
        log().error("audio: the sound device is already open");
        return nullptr;
    }
    const Mixer& mix = mixer();
    if (!mix.problem.empty()) {
        log().error("audio: " + mix.problem);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log().error(std::string("audio: no sound device: ") + SDL_GetError());
        return nullptr;
    }
    if (mix.openAudio(format.rate, MIX_DEFAULT_FORMAT, format.channels, bufferFrames(format.rate)) != 0) {
        log().error(std::string("audio: cannot open the sound device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    deviceOpen = true;
    std::unique_ptr<MixerAudio> backend(new MixerAudio());
    backend->channels_ = mix.allocateChannels(-1);
    const char* driver = SDL_GetCurrentAudioDriver();
    log().info(std::string("audio: sound device open (") + (driver ? driver : "unknown driver") + ")");
    return backend;
}

MixerAudio::~MixerAudio() {
    const Mixer& mix = mixer();
    mix.haltChannel(-1);
    for (auto& [file, chunk] : chunks_)
        if (chunk) mix.freeChunk(chunk);
    mix.closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

bool MixerAudio::load(const AudioClip& clip) {
    const std::string file = clip.file.string();
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second != nullptr;
    Mix_Chunk* chunk = mixer().loadWavRw(SDL_RWFromFile(file.c_str(), "rb"), /*freesrc=*/1);
    if (!chunk)
        log().error("sound '" + clip.name + "' (" + file + "): SDL_mixer cannot read it: " + Mix_GetError());
    chunks_.emplace(file, chunk);
    return chunk != nullptr;
}

void MixerAudio::prepare(const AudioClip& clip) {
    // A WAV's samples are read as they are in a twentieth of a millisecond: it waits for its first play, and
    // a sound never played takes no memory. Ogg Vorbis (the browser's content) takes a decoder's work, so
    // it is decoded ahead, one a frame.
    if (clip.file.extension() == ".ogg" && !chunks_.contains(clip.file.string())) queued_.push_back(&clip);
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
    channels_ = mixer().allocateChannels(std::max(voice + 1, channels_ * 2));
    return voice < channels_;
}

void MixerAudio::startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) {
    if (!load(clip)) return;
    if (!reserve(voice)) {
        log().error("audio: no mixer channel for " + std::string(source));
        return;
    }
    const Mixer& mix = mixer();
    mix.volume(voice, mixerVolume(volume));
    // Playing on a busy channel halts its sound first: the cut of a new sound on one source.
    if (mix.playChannelTimed(voice, chunks_[clip.file.string()], 0, -1) < 0)
        log().error("audio: '" + clip.name + "' for " + std::string(source) +
                    " did not play: " + Mix_GetError());
}

void MixerAudio::stopVoice(int voice) {
    if (voice >= 0 && voice < channels_) mixer().haltChannel(voice);
}

void MixerAudio::setVoiceVolume(int voice, float volume) {
    if (voice >= 0 && voice < channels_) mixer().volume(voice, mixerVolume(volume));
}

bool MixerAudio::voicePlaying(int voice) const {
    return voice >= 0 && voice < channels_ && mixer().playing(voice) != 0;
}

void MixerAudio::pauseVoices() {
    mixer().pause(-1);
}

void MixerAudio::resumeVoices() {
    mixer().resume(-1);
}

AudioSystem& openDeviceAudio(Engine& engine) {
    AudioSystem& system = audio(engine);
    if (dynamic_cast<MixerAudio*>(&system.backend())) return system;
    if (auto device = openMixerAudio(mixerFormatFor(system.clips().widestFormat()))) {
        system.replaceBackend(std::move(device));
    } else {
        log().warning("audio: the game plays silently");
    }
    return system;
}

}  // namespace engine
