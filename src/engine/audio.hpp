#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"

namespace engine {

class ComponentRegistry;

/// What a WAV file's header says about its sound.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;      // frames per second
    int bitsPerSample = 0;   // per channel sample
    int blockAlign = 0;      // bytes per frame
    uint32_t dataBytes = 0;  // whole frames present in the file
    bool truncated = false;  // the data chunk claims more bytes than the file holds
    /// Length in seconds.
    double seconds() const { return static_cast<double>(dataBytes) / blockAlign / sampleRate; }
};

/// Reads the header of the WAV file at `file` (PCM or float samples). Nothing, with the reason in `why`,
/// when the file is missing or not a WAV we can play.
std::optional<WavFormat> readWavFormat(const std::filesystem::path& file, std::string& why);

/// Reads the headers of the Ogg Vorbis file at `file`: channels and rate from its first page, the length from
/// the sample position of its last page (given as 16-bit frames). Nothing, with the reason in `why`, when
/// the file is missing or not Ogg Vorbis.
std::optional<WavFormat> readOggVorbisFormat(const std::filesystem::path& file, std::string& why);

/// A sound by name: the WAV file `<assets>/sounds/NAME.wav`, or `NAME.ogg` (Ogg Vorbis) where there is no
/// WAV (the browser version's content carries the smaller Ogg files), and its length. Owned by the
/// AudioLibrary; pointers stay valid for the engine's lifetime.
struct AudioClip {
    std::string name;
    std::filesystem::path file;
    float length = 0;  // seconds
    WavFormat format;
};

/// Finds clips by name, reading each WAV header once. Main thread only.
class AudioLibrary {
  public:
    explicit AudioLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// The clip named `name`, or nullptr with an error line (once per name) when it is missing or unreadable.
    const AudioClip* find(std::string_view name);
    const std::filesystem::path& folder() const { return folder_; }
    /// The highest rate and the most channels among the folder's sounds (each header read once a process),
    /// or nothing when none reads: a device opened so plays their samples as they are, without widening
    /// every decoded sound to a richer format.
    std::optional<WavFormat> widestFormat() const;

  private:
    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;  // nullptr: known to be missing
};

/// Where sounds are made. Voices are small numbers handed out by the AudioSystem, one per source; a voice
/// plays one sound at a time, and a new sound on a voice cuts the one before. This base keeps the global
/// pause rules for every back end: while paused, sounding voices stand still and a new play is held (it
/// cuts the voice's sound at once and starts from the beginning on resume; a stop drops it). A held play
/// counts as playing. Main thread only.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    /// Loads `clip` so it can play at once; false when it cannot be played.
    virtual bool load(const AudioClip& clip) = 0;
    /// Says `clip` may be played: a back end that decodes sounds may do it now or in the frames to come (a
    /// play before then loads it at once). The default loads it now.
    virtual void prepare(const AudioClip& clip) { load(clip); }
    /// Plays `clip` (which must outlive the sound, as library clips do) from the start on `voice` at `volume`
    /// (0..1, clamped); `source` names who plays it.
    void play(int voice, const AudioClip& clip, float volume, std::string_view source);
    /// Stops what `voice` plays or holds.
    void stop(int voice);
    /// Changes the volume (0..1, clamped) of what `voice` plays or holds.
    void setVolume(int voice, float volume);
    /// True while `voice` sounds, stands paused, or holds a play for the resume.
    bool isPlaying(int voice) const;
    void pauseAll();
    /// Lets paused voices go on, then starts the held plays in the order they were asked for.
    void resumeAll();
    bool paused() const { return paused_; }
    /// Lets `realSeconds` of unscaled time pass, for back ends that keep their own clock; called every frame.
    virtual void advance(float /*realSeconds*/) {}

  protected:
    // The device side, never called while paused except stopVoice and setVoiceVolume.
    virtual void startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) = 0;
    virtual void stopVoice(int voice) = 0;
    virtual void setVoiceVolume(int voice, float volume) = 0;
    virtual bool voicePlaying(int voice) const = 0;
    virtual void pauseVoices() = 0;
    virtual void resumeVoices() = 0;

  private:
    struct HeldPlay {
        int voice;
        const AudioClip* clip;
        float volume;
        std::string source;
    };
    void dropHeld(int voice);

    std::vector<HeldPlay> held_;
    bool paused_ = false;
};

/// The back end of headless runs: makes no sound, but keeps time like a device (unscaled, standing still
/// while paused) and records every play and every cut so tests can read what the game did.
class SilentAudio : public AudioBackend {
  public:
    struct Play {
        std::string clip;
        float volume;
        std::string source;  // path of the object that played it
    };
    /// A sound stopped before its end, by a new sound on its voice or by a stop.
    struct Cut {
        std::string clip;
        std::string source;
    };

    bool load(const AudioClip& /*clip*/) override { return true; }
    void advance(float realSeconds) override;

    /// Every sound started, in order (a play held by the pause appears when it starts).
    const std::vector<Play>& plays() const { return plays_; }
    const std::vector<Cut>& cuts() const { return cuts_; }
    void clearRecord();
    /// The volume `voice` sounds at, or 0 when it is silent.
    float volume(int voice) const;

  protected:
    void startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) override;
    void stopVoice(int voice) override;
    void setVoiceVolume(int voice, float volume) override;
    bool voicePlaying(int voice) const override { return voices_.contains(voice); }
    void pauseVoices() override {}
    void resumeVoices() override {}

  private:
    struct Voice {
        std::string clip;
        std::string source;
        double remaining;  // seconds
        float volume;
    };
    std::map<int, Voice> voices_;
    std::vector<Play> plays_;
    std::vector<Cut> cuts_;
};

/// The engine's audio: the clip library, the back end, voices for sources and the one global pause.
/// Created by `audio(engine)`; lives as long as the engine.
class AudioSystem : public EngineSystem {
  public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);

    AudioLibrary& clips() { return library_; }
    /// The clip named `name`, prepared in the back end; nullptr with an error line when missing. A clip the
    /// device cannot read still comes back (its plays are silent, with an error line from the back end).
    const AudioClip* clip(std::string_view name);
    AudioBackend& backend() { return *backend_; }
    /// The back end as the silent one, or nullptr when a device plays.
    SilentAudio* silent() { return dynamic_cast<SilentAudio*>(backend_.get()); }
    /// Swaps the back end; what the old one played stops, the pause carries over.
    void replaceBackend(std::unique_ptr<AudioBackend> backend);

    /// Pauses or resumes every sound (see AudioBackend for what happens to plays while paused).
    void setPaused(bool paused);
    /// The game's own pause (the sound switch), whatever the window does.
    bool paused() const { return paused_; }
    /// The sound switch: off stops every sound and pauses the device, and plays asked for while it is off
    /// are dropped rather than held, so switching back on brings back only what is asked for from then on.
    void setSoundOff(bool off);
    bool soundOff() const { return soundOff_; }
    /// Holds every sound while the window is away, on top of the game's pause; main thread only.
    void setSuspended(bool suspended);

    /// A free voice for a new source; give it back with closeVoice.
    int openVoice();
    /// Stops `voice` and frees it for another source.
    void closeVoice(int voice);

    /// Advances the back end's clock by the frame's unscaled time.
    void endFrame() override;

  private:
    Engine& engine_;
    AudioLibrary library_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<bool> voicesInUse_;
    bool paused_ = false;
    bool suspended_ = false;
    bool soundOff_ = false;
    void applyPause();
};

/// The audio system of `engine`, created on first use with SilentAudio unless a back end was installed.
AudioSystem& audio(Engine& engine);
/// Makes `backend` the engine's audio back end (nullptr keeps it silent, with an error line). Best called
/// before anything plays: sounds of a replaced back end stop.
void installAudioBackend(Engine& engine, std::unique_ptr<AudioBackend> backend);

/// Plays clips on its own voice. A new sound on a source cuts the one before; disabling or destroying the
/// source stops its sound.
class AudioSource final : public Component {
  public:
    /// The clip `play` plays; owned by the AudioLibrary.
    const AudioClip* clip = nullptr;

    /// 0..1 (clamped); a change applies to the sound now playing. 0 plays silently.
    float volume() const { return volume_; }
    void setVolume(float volume);

    /// Plays `clip` from the start at the source's volume, cutting what this source played.
    void play();
    /// Plays `sound` at volume × `volumeScale`, cutting what this source played.
    void playOneShot(const AudioClip* sound, float volumeScale = 1);
    void stop();
    /// True while this source's sound plays (or waits for the global pause to end).
    bool isPlaying() const;
    /// The back end voice this source plays on; -1 until its first play.
    int voice() const { return voice_; }

    void onDisable() override { stop(); }
    void onDestroy() override;
    void describe(nlohmann::json& node) const override;

  private:
    void startPlaying(const AudioClip* sound, float scale);

    float volume_ = 1;
    float scale_ = 1;  // the one-shot scale of the sound now playing
    int voice_ = -1;   // taken on the first play
};

/// Registers "AudioSource" ({"clip": "name", "volume": 1}).
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace engine
