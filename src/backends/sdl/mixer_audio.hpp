#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.hpp"

struct Mix_Chunk;

namespace engine {

/// The rate and channels the mixer mixes at; SDL turns that into what the hardware takes.
struct MixerFormat {
    int rate = 44100;
    int channels = 2;
    bool operator==(const MixerFormat&) const = default;
};

/// The format to mix the game's sounds at: the widest of their own, else the mixer's default.
MixerFormat mixerFormatFor(const std::optional<WavFormat>& widest);

/// Sound through SDL2_mixer: voice N is mixer channel N, each clip is loaded into one cached chunk, and the
/// global pause is `Mix_Pause(-1)` with new plays held (see AudioBackend). Made by openMixerAudio; one at a
/// time; closes the device when destroyed. Main thread only.
class MixerAudio : public AudioBackend {
  public:
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// Loads the clip's samples; false, with an error line once per clip, when SDL_mixer cannot read them.
    bool load(const AudioClip& clip) override;
    /// A WAV is read when first played; an Ogg Vorbis clip is queued, and one queued clip is decoded each
    /// frame, so a start does not wait for every sound.
    void prepare(const AudioClip& clip) override;
    void advance(float realSeconds) override;

  protected:
    void startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) override;
    void stopVoice(int voice) override;
    void setVoiceVolume(int voice, float volume) override;
    bool voicePlaying(int voice) const override;
    void pauseVoices() override;
    void resumeVoices() override;

  private:
    friend std::unique_ptr<AudioBackend> openMixerAudio(const MixerFormat& format);
    MixerAudio() = default;
    /// Makes sure channel `voice` exists.
    bool reserve(int voice);

    std::map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr: the file could not be read
    std::deque<const AudioClip*> queued_;       // library clips live as long as the engine
    int channels_ = 0;
};

/// Starts opening the SDL2_mixer library on a thread of its own (on the desktop, where it is opened at run
/// time), so the frames go on while it and its codec libraries load; without it, the first opening loads
/// it. Touches no SDL state. Main thread only.
void preloadMixerLibrary();
/// True once the library is loaded (or failed to load), so opening the device does not wait for it; false
/// while the thread of preloadMixerLibrary is still at work. Main thread only.
bool mixerLibraryReady();

/// Opens the sound device through SDL2_mixer, mixing at `format`; nullptr, with an error line, when there is
/// none (or one is already open).
std::unique_ptr<AudioBackend> openMixerAudio(const MixerFormat& format = {});

/// Gives `engine` the sound device, mixing at the widest format of the game's own sounds (so each decoded
/// sound keeps its samples as they are), or keeps it silent with a log line when the device cannot be
/// opened. Returns the engine's audio system.
AudioSystem& openDeviceAudio(Engine& engine);

}  // namespace engine
