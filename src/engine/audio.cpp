/*
 * Reads sound file headers into clips and plays those clips through a replaceable back end. A name
 * passes through AudioLibrary::find, which learns format and length from the headers alone and
 * keeps the outcome, failure included. An AudioSource takes a voice number from the AudioSystem at
 * its first play, then sends clip, volume and voice to AudioBackend, whose public calls clamp the
 * volume and apply the pause rules before they reach the virtual device calls. AudioSystem folds
 * the game's pause and the window's suspension into the back end's single paused state, and its
 * endFrame moves the back end's clock.
 */
#include "engine/audio.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/file_cache.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "engine/templates.hpp"

namespace engine {

namespace {

// The test is written as a negation because every comparison with NaN is false, so NaN lands on 0
// instead of passing through. For example, -0.2 gives 0 and 1.5 gives 1.
float clampVolume(float volume) {
    if (!(volume > 0)) return 0;  // also NaN
    return volume > 1 ? 1 : volume;
}

// Builds the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters: 0x44 0xAC becomes 0xAC44, which is 44100.
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Opens a sound file for its header and tells its size; false (with `why`) when either fails.
bool openSized(const std::filesystem::path& file, std::ifstream& in, uintmax_t& size, std::string& why) {
    // The error_code overload keeps a missing file from throwing, so it is reported through `why`
    // like a failed open. Both callers need the size to bound their reads.
    std::error_code ec;
    size = std::filesystem::file_size(file, ec);
    in.open(file, std::ios::binary);
    if (ec || !in) {
        why = "cannot open the file";
        return false;
    }
    return true;
}

}  // namespace

// ---- WAV headers ----

std::optional<WavFormat> readWavFormat(const std::filesystem::path& file, std::string& why) {
    uintmax_t fileSize = 0;
    std::ifstream in;
    if (!openSized(file, in, fileSize, why)) return std::nullopt;
    // Only bytes 0 to 3 and 8 to 11 are compared. The size field between them is ignored, since
    // the chunk walk is bounded by the real file size.
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(riff.data()) + 8, 4) != "WAVE") {
        why = "not a RIFF WAVE file";
        return std::nullopt;
    }

    WavFormat format;
    uint16_t tag = 0;
    bool haveFormat = false;
    bool haveData = false;
    // The first chunk header follows the 12-byte RIFF header. Offsets are kept in uintmax_t, so
    // adding a 32-bit chunk size to one does not wrap at 4 GiB.
    uintmax_t at = riff.size();
    // Walk the chunks: the format may come after other chunks ("LIST", "fact"), and each odd-sized chunk
    // is followed by a pad byte.
    while (!(haveFormat && haveData) && at + 8 <= fileSize) {
        std::array<unsigned char, 8> header{};
        // Seeks to an absolute offset each round, because reading a format chunk leaves the stream
        // somewhere inside that chunk.
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) break;
        const std::string_view id(reinterpret_cast<const char*>(header.data()), 4);
        const uint32_t size = le32(header.data() + 4);
        const uintmax_t body = at + 8;
        if (id == "fmt ") {
            std::array<unsigned char, 40> fmt{};
            // Reads at most 40 bytes of the chunk; the rest of a longer one is skipped by the step
            // at the end of the loop. The size test below comes before the read, so a chunk under
            // 16 bytes is refused without reading its fields.
            const size_t wanted = std::min<size_t>(size, fmt.size());
            if (size < 16 ||
                !in.read(reinterpret_cast<char*>(fmt.data()), static_cast<std::streamsize>(wanted))) {
                why = "the format chunk is too short";
                return std::nullopt;
            }
            tag = le16(fmt.data());
            format.channels = le16(fmt.data() + 2);
            // The cap of 2^30 keeps the unsigned header value positive once it is stored in an
            // int.
            format.sampleRate = static_cast<int>(std::min<uint32_t>(le32(fmt.data() + 4), 1u << 30));
            format.blockAlign = le16(fmt.data() + 12);
            format.bitsPerSample = le16(fmt.data() + 14);
            // The extensible header names the real sample format in its first two sub-format bytes.
            if (tag == kFormatExtensible && wanted >= 26) tag = le16(fmt.data() + 24);
            haveFormat = true;
        } else if (id == "data") {
            // A file cut short keeps the samples it still has, whole frames only (rounded below).
            format.dataBytes = static_cast<uint32_t>(std::min<uintmax_t>(size, fileSize - body));
            // If the header claims 1000 bytes and 600 remain, dataBytes is 600 and this is true.
            // The comparison comes before the rounding to whole frames, so a leftover partial
            // frame alone does not mark a file as truncated.
            format.truncated = format.dataBytes < size;
            haveData = true;
        }
        // A 5-byte chunk at offset 12 puts the next header at 12 + 8 + 5 + 1 = 26. Without the pad
        // byte, every later chunk id would be read one byte too early.
        at = body + size + (size & 1u);
    }

    if (!haveFormat) {
        why = "no format chunk";
        return std::nullopt;
    }
    if (!haveData) {
        why = "no data chunk";
        return std::nullopt;
    }
    if (tag != kFormatPcm && tag != kFormatFloat) {
        why = "sample format " + std::to_string(tag) + " is not PCM or float";
        return std::nullopt;
    }
    if (format.channels == 0 || format.sampleRate == 0) {
        why = "no channels or no sample rate";
        return std::nullopt;
    }
    const int bits = format.bitsPerSample;
    const bool bitsOk = tag == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                          : (bits == 32 || bits == 64);
    if (!bitsOk) {
        why = std::to_string(bits) + "-bit samples are not supported";
        return std::nullopt;
    }
    // Stereo 16-bit must give 2 * 16 / 8 = 4. Channels and bits are known to be nonzero here, so a
    // match also proves blockAlign is nonzero, which the remainder below and WavFormat::seconds()
    // need as divisors.
    if (format.blockAlign != format.channels * bits / 8) {
        why = "the frame size " + std::to_string(format.blockAlign) + " does not fit " +
              std::to_string(format.channels) + " channels of " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
    // Drops a trailing partial frame: 1003 bytes of 4-byte frames become 1000.
    format.dataBytes -= format.dataBytes % static_cast<uint32_t>(format.blockAlign);
    return format;
}

// ---- Ogg Vorbis headers ----

std::optional<WavFormat> readOggVorbisFormat(const std::filesystem::path& file, std::string& why) {
    uintmax_t fileSize = 0;
    std::ifstream in;
    if (!openSized(file, in, fileSize, why)) return std::nullopt;
    // The first page holds the identification header alone: 27 bytes of page header, one segment length,
    // then the packet "\x01vorbis", version (4), channels (1), rate (4).
    std::array<unsigned char, 28 + 16> first{};
    if (!in.read(reinterpret_cast<char*>(first.data()), first.size()) ||
        std::string_view(reinterpret_cast<const char*>(first.data()), 4) != "OggS" || first[26] != 1 ||
        first[28] != 1 || std::string_view(reinterpret_cast<const char*>(first.data()) + 29, 6) != "vorbis") {
        why = "not an Ogg Vorbis file";
        return std::nullopt;
    }
    // Identifies this logical stream, so that the search from the end can skip pages that belong
    // to another one.
    const uint32_t serial = le32(first.data() + 14);
    WavFormat format;
    // The packet starts at byte 28: type at 28, "vorbis" at 29 to 34, version at 35 to 38,
    // channels at 39 and rate at 40 to 43. The version is not checked.
    format.channels = first[39];
    format.sampleRate = static_cast<int>(std::min<uint32_t>(le32(first.data() + 40), 1u << 30));
    if (format.channels == 0 || format.sampleRate == 0) {
        why = "no channels or no sample rate";
        return std::nullopt;
    }
    // The last page of the stream carries the position of its last sample: the length. Pages are at most
    // 65307 bytes, so the last one starts within that distance of the end.
    const uintmax_t tailSize = std::min<uintmax_t>(fileSize, 65307 + 27);
    std::string tail(static_cast<size_t>(tailSize), '\0');
    in.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    if (!in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) {
        why = "cannot read the end of the file";
        return std::nullopt;
    }
    // Searches backwards, so the first page to pass the checks is the latest one. "OggS" can also
    // turn up by chance inside packet data, which the checks below mostly weed out. A match at 0
    // must end the loop explicitly: at - 1 would wrap to npos and restart the search from the end.
    for (size_t at = tail.rfind("OggS"); at != std::string::npos;
         at = at == 0 ? std::string::npos : tail.rfind("OggS", at - 1)) {
        // A match too near the end to hold a full 27-byte page header would make the field reads
        // run past the buffer.
        if (at + 27 > tail.size()) continue;
        const auto* page = reinterpret_cast<const unsigned char*>(tail.data()) + at;
        if (le32(page + 14) != serial) continue;
        const uint64_t samples =
            static_cast<uint64_t>(le32(page + 6)) | static_cast<uint64_t>(le32(page + 10)) << 32;
        if (samples == ~uint64_t{0}) continue;  // a page on which no packet ends
        // The file stores no sample width, so 16 bits is assumed and dataBytes is the decoded
        // size, not bytes in the file. A mono stream of 44100 samples at 44100 Hz gets 88200
        // bytes, and seconds() gives 88200 / 2 / 44100 = 1.
        format.bitsPerSample = 16;
        format.blockAlign = format.channels * 2;
        // Capping the frame count before multiplying keeps the product within 2^31, so the cast to
        // 32 bits loses nothing. For stereo the cap is 2^31 / 4 = 536870912 frames.
        format.dataBytes = static_cast<uint32_t>(std::min<uint64_t>(samples, (1u << 31) / format.blockAlign) *
                                                 static_cast<uint64_t>(format.blockAlign));
        return format;
    }
    why = "no last page with a sample position";
    return std::nullopt;
}

// ---- AudioLibrary ----

const AudioClip* AudioLibrary::find(std::string_view name) {
    // A stored nullptr counts as a hit too, so a name that failed once is neither looked up on
    // disk nor logged again, even if the file appears later.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::unique_ptr<AudioClip> clip;
    std::string why;
    if (!Resources::isSafePath(name, &why) || name.find('/') != std::string_view::npos) {
        if (why.empty()) why = "a sound name has no folders";
        log().error("sound '" + printable(name) + "' refused: " + why);
    } else {
        std::filesystem::path file = folder_ / (std::string(name) + ".wav");
        // One look at the WAV's place tells both whether it is there and whether it changed.
        bool noWav = false;
        std::optional<WavFormat> format = readOncePerVersion<WavFormat>(file, why, readWavFormat, &noWav);
        if (noWav) {
            if (std::filesystem::path ogg = folder_ / (std::string(name) + ".ogg");
                std::filesystem::exists(ogg)) {
                // From here on `file` names the Ogg file, so the clip and the log lines point at
                // what was really read.
                file = std::move(ogg);
                format = readOggVorbisFormat(file, why);
            } else {
                // With neither file present, this read is made for its failure: it fills `why`
                // with the reason for the error line below.
                format = readWavFormat(file, why);
            }
        }
        if (format) {
            if (format->truncated)
                log().warning("sound '" + std::string(name) + "' (" + file.string() +
                              "): the file is cut short; it plays what is left");
            clip = std::make_unique<AudioClip>(
                AudioClip{std::string(name), file, static_cast<float>(format->seconds()), *format});
        } else {
            log().error("sound '" + std::string(name) + "' not loaded (" + file.string() + "): " + why);
        }
    }
    // The raw pointer is taken before the move. It stays valid because only ownership moves into
    // the map, not the clip itself.
    const AudioClip* result = clip.get();
    clips_.emplace(std::string(name), std::move(clip));
    return result;
}

// Skips the nullptr entries that find() stores for failed names.
std::vector<const AudioClip*> AudioLibrary::found() const {
    std::vector<const AudioClip*> clips;
    for (const auto& [name, clip] : clips_)
        if (clip) clips.push_back(clip.get());
    return clips;
}

// Rate and channels are maximised separately and may come from different files: 48000 Hz mono and
// 22050 Hz stereo give 48000 Hz with 2 channels. The other fields are those of whichever readable
// file came first, so they describe no common format.
std::optional<WavFormat> AudioLibrary::widestFormat() const {
    std::optional<WavFormat> widest;
    std::error_code ec;
    // With the error_code, a folder that cannot be opened yields an empty range and so an empty
    // result.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::filesystem::path& file = entry.path();
        std::string why;
        std::optional<WavFormat> format;
        if (file.extension() == ".wav")
            format = readOncePerVersion<WavFormat>(file, why, readWavFormat);
        else if (file.extension() == ".ogg")
            format = readOggVorbisFormat(file, why);
        if (!format) continue;
        if (!widest) widest = format;
        widest->sampleRate = std::max(widest->sampleRate, format->sampleRate);
        widest->channels = std::max(widest->channels, format->channels);
    }
    return widest;
}

// ---- AudioBackend ----

void AudioBackend::dropHeld(int voice) {
    // play() calls this before it holds anything, so a voice has at most one held play.
    std::erase_if(held_, [voice](const HeldPlay& h) { return h.voice == voice; });
}

// The old held play is dropped before the pause check, so of several plays asked for on one voice
// during a pause only the last survives, queued at the position of that last request.
void AudioBackend::play(int voice, const AudioClip& clip, float volume, std::string_view source) {
    volume = clampVolume(volume);
    dropHeld(voice);
    if (paused_) {
        // Playing on a paused device channel would unpause it: cut now, start on resume.
        if (voicePlaying(voice)) stopVoice(voice);
        held_.push_back({voice, &clip, volume, std::string(source)});
        return;
    }
    startVoice(voice, clip, volume, source);
}

void AudioBackend::stop(int voice) {
    dropHeld(voice);
    if (voicePlaying(voice)) stopVoice(voice);
}

// Held plays are updated as well, so a change made during the pause is heard when the sound
// starts.
void AudioBackend::setVolume(int voice, float volume) {
    volume = clampVolume(volume);
    for (HeldPlay& h : held_)
        if (h.voice == voice) h.volume = volume;
    if (voicePlaying(voice)) setVoiceVolume(voice, volume);
}

bool AudioBackend::isPlaying(int voice) const {
    return voicePlaying(voice) ||
           std::any_of(held_.begin(), held_.end(), [voice](const HeldPlay& h) { return h.voice == voice; });
}

void AudioBackend::pauseAll() {
    if (paused_) return;
    paused_ = true;
    pauseVoices();
}

void AudioBackend::resumeAll() {
    if (!paused_) return;
    // The flag is cleared and the voices resumed before any held play starts, because startVoice
    // must not be called while paused. The exchange empties held_ before the loop, so calls that
    // change held_ cannot disturb the iteration.
    paused_ = false;
    resumeVoices();
    for (const HeldPlay& h : std::exchange(held_, {})) startVoice(h.voice, *h.clip, h.volume, h.source);
}

// ---- SilentAudio ----

void SilentAudio::startVoice(int voice, const AudioClip& clip, float volume, std::string_view source) {
    // advance() removes sounds that have run out, so an entry still here was interrupted and is
    // recorded as a cut.
    if (auto it = voices_.find(voice); it != voices_.end())
        cuts_.push_back({it->second.clip, it->second.source});
    voices_[voice] = {clip.name, std::string(source), clip.length, volume};
    plays_.push_back({clip.name, volume, std::string(source)});
}

// Records a cut only if the voice still has a sound; stopping a finished or unknown voice leaves
// no trace.
void SilentAudio::stopVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    cuts_.push_back({it->second.clip, it->second.source});
    voices_.erase(it);
}

void SilentAudio::setVoiceVolume(int voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

float SilentAudio::volume(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

void SilentAudio::advance(float realSeconds) {
    // pauseVoices() does nothing in this back end; this return is what makes paused sounds stand
    // still.
    if (paused()) return;
    // A sound ends (and is no cut) once its whole length has gone by.
    for (auto it = voices_.begin(); it != voices_.end();) {
        it->second.remaining -= realSeconds;
        // The small tolerance ends a sound whose remainder is only rounding left from repeated
        // subtraction. A 0.5 s clip advanced by 0.25 s twice is erased on the second call. erase()
        // returns the next iterator, so the loop has no step of its own.
        it = it->second.remaining <= 1e-9 ? voices_.erase(it) : std::next(it);
    }
}

void SilentAudio::clearRecord() {
    plays_.clear();
    cuts_.clear();
}

// ---- AudioSystem ----

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), library_(engine.options().assetsDir / "sounds"), backend_(std::move(backend)) {
    // Together with the null check in replaceBackend, this keeps backend_ non-null, which the
    // other methods rely on when they dereference it.
    if (!backend_) backend_ = std::make_unique<SilentAudio>();
}

// prepare() runs on every successful lookup, not just the first, so a back end must accept the
// same clip repeatedly.
const AudioClip* AudioSystem::clip(std::string_view name) {
    const AudioClip* found = library_.find(name);
    if (found) backend_->prepare(*found);
    return found;
}

// voicesInUse_ is left alone, so sources keep their voice numbers on the new back end. The pause
// is carried over before the clips are prepared, and every clip found so far is announced again
// because the new back end has not seen them.
void AudioSystem::replaceBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    backend_ = std::move(backend);
    if (paused_ || suspended_) backend_->pauseAll();
    for (const AudioClip* found : library_.found()) backend_->prepare(*found);
}

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    applyPause();
}

// Stopping each open voice also drops its held play, which would otherwise start when the sound is
// switched on. The switch shares paused_ with setPaused, so switching on also ends a pause set
// there, while a window suspension stays in force.
void AudioSystem::setSoundOff(bool off) {
    soundOff_ = off;
    if (off) {
        for (size_t voice = 0; voice < voicesInUse_.size(); ++voice)
            if (voicesInUse_[voice]) backend_->stop(static_cast<int>(voice));
    }
    setPaused(off);
}

void AudioSystem::setSuspended(bool suspended) {
    suspended_ = suspended;
    applyPause();
}

// Either reason alone holds the sound: when the window returns while the game is paused, `hold`
// stays true and nothing resumes.
void AudioSystem::applyPause() {
    const bool hold = paused_ || suspended_;
    if (hold == backend_->paused()) return;
    if (hold)
        backend_->pauseAll();
    else
        backend_->resumeAll();
}

// Hands out the lowest free number, so closed voices are reused before the list grows: with {true,
// false, true} in use it returns 1.
int AudioSystem::openVoice() {
    auto it = std::find(voicesInUse_.begin(), voicesInUse_.end(), false);
    if (it != voicesInUse_.end()) {
        *it = true;
        return static_cast<int>(it - voicesInUse_.begin());
    }
    voicesInUse_.push_back(true);
    return static_cast<int>(voicesInUse_.size()) - 1;
}

void AudioSystem::closeVoice(int voice) {
    if (voice < 0 || voice >= static_cast<int>(voicesInUse_.size())) return;
    // Stopped before it is freed, so the next source given this number does not inherit a sound or
    // a held play.
    backend_->stop(voice);
    voicesInUse_[static_cast<size_t>(voice)] = false;
}

// Unscaled time is used so that slowing or freezing game time does not stretch sounds.
void AudioSystem::endFrame() {
    backend_->advance(engine_.time().unscaledDeltaTime());
}

AudioSystem& audio(Engine& engine) {
    if (AudioSystem* existing = engine.system<AudioSystem>()) return *existing;
    return engine.addSystem(std::make_unique<AudioSystem>(engine, std::make_unique<SilentAudio>()));
}

void installAudioBackend(Engine& engine, std::unique_ptr<AudioBackend> backend) {
    if (!backend) {
        log().error("audio: no back end given; sounds stay silent");
        backend = std::make_unique<SilentAudio>();
    }
    // An existing system is kept and only its back end swapped, so references to it and the voices
    // given to sources remain valid.
    if (AudioSystem* existing = engine.system<AudioSystem>()) {
        existing->replaceBackend(std::move(backend));
        return;
    }
    engine.addSystem(std::make_unique<AudioSystem>(engine, std::move(backend)));
}

// ---- AudioSource ----

void AudioSource::setVolume(float volume) {
    volume_ = clampVolume(volume);
    // Before the first play there is no voice, so the volume is only stored; startPlaying()
    // applies it later.
    if (voice_ < 0) return;
    if (AudioSystem* system = engine().system<AudioSystem>())
        system->backend().setVolume(voice_, volume_ * scale_);
}

void AudioSource::play() {
    if (!clip) {
        log().warning("audio: " + object().path() + " has no clip to play");
        return;
    }
    startPlaying(clip, 1);
}

void AudioSource::playOneShot(const AudioClip* sound, float volumeScale) {
    if (!sound) {
        log().warning("audio: " + object().path() + " was given no clip to play");
        return;
    }
    // Negative scales become 0, but scales above 1 are kept: at source volume 0.5, a scale of 2
    // plays at 1. The back end clamps the product.
    startPlaying(sound, volumeScale < 0 ? 0 : volumeScale);
}

// Both play calls end here. An inactive source is refused before a voice is taken, since its
// onDisable() has already run and would not stop a sound started now.
void AudioSource::startPlaying(const AudioClip* sound, float scale) {
    if (!isActiveAndEnabled()) {
        log().warning("audio: " + object().path() + " is inactive; '" + sound->name + "' not played");
        return;
    }
    AudioSystem& system = audio(engine());
    if (system.soundOff()) {
        // Nothing waits for the sound to come back on: the play is dropped (and cuts this source, as any
        // new sound does).
        stop();
        return;
    }
    // The voice is taken once and kept across stops and disabling until onDestroy(), so each new
    // play cuts this source's own previous sound.
    if (voice_ < 0) voice_ = system.openVoice();
    // Remembered so that a later setVolume() keeps the one-shot's proportion: with scale 0.5,
    // setting the volume to 0.8 gives 0.4.
    scale_ = scale;
    system.backend().play(voice_, *sound, volume_ * scale_, object().path());
}

// Looks the system up without creating it, unlike audio(), and keeps the voice for the next play.
void AudioSource::stop() {
    if (voice_ < 0) return;
    if (AudioSystem* system = engine().system<AudioSystem>()) system->backend().stop(voice_);
}

bool AudioSource::isPlaying() const {
    if (voice_ < 0) return false;
    AudioSystem* system = engine().system<AudioSystem>();
    return system && system->backend().isPlaying(voice_);
}

void AudioSource::onDestroy() {
    if (voice_ < 0) return;
    if (AudioSystem* system = engine().system<AudioSystem>()) system->closeVoice(voice_);
    // Resetting to -1 makes later calls return early, so this source cannot touch a voice that may
    // already belong to another.
    voice_ = -1;
}

// Reports the source's own volume without the one-shot scale, and a null clip when none is set.
void AudioSource::describe(nlohmann::json& node) const {
    node["audio"] = {{"clip", clip ? nlohmann::json(clip->name) : nlohmann::json(nullptr)},
                     {"volume", volume_},
                     {"playing", isPlaying()}};
}

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource", [](AudioSource& source, const FieldReader& fields) {
        if (fields.has("clip")) {
            const std::string name = fields.string("clip");
            if (!name.empty()) {
                // Going through AudioSystem::clip rather than the library also prepares the sound,
                // so loading can begin before the first play. An empty name leaves the source
                // without a clip and without an error.
                source.clip = audio(fields.engine()).clip(name);
                if (!source.clip) fields.error("field 'clip': no sound named '" + printable(name) + "'");
            }
        }
        const float volume = fields.number("volume", 1);
        // Only reports the range error; the clamping is done by setVolume() below, so 1.5 logs an
        // error and the source still loads with volume 1.
        if (volume < 0 || volume > 1) fields.error("field 'volume' must be within 0..1; clamped");
        source.setVolume(volume);
    });
}

}  // namespace engine
