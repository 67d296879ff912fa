/*
 * Checks the engine's audio by running a headless engine in fixed steps of 1/64 s and reading what
 * its silent back end recorded. The AudioTest fixture builds a fresh assets folder and engine for
 * a test. A test then finds clips by name, hands them to sources on scene objects, steps frames
 * and compares plays, cuts and log lines. The log is shared by the whole process, so the fixture
 * empties it before building the engine, and tests that count errors rely on that. The last test
 * stands outside the fixture and looks at how two reasons for pausing combine.
 */
#include "engine/audio.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "support/wav_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Exact in binary, so clip lengths count out to the frame: 0.5 s is 32 frames.
constexpr float kFrame = 1.0f / 64;

// Must be called while a test is running, SetUp included, because current_test_info() is null
// otherwise. In a parameterised test both parts contain a slash, as in
// "Clips/WavHeaderTest-LengthComesFromTheHeaderOrTheClipIsRefused/Mono16".
std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "-" + info->name();
}

// The silent back end's record in a form that compares and prints well.
std::vector<std::string> playsOf(const SilentAudio& silent) {
    std::vector<std::string> out;
    char volume[16];
    for (const auto& p : silent.plays()) {
        // Volumes are rounded to two decimals here, so a play at full volume reads "Half 1.00
        // Player/Voice". Tests that need the exact value ask silent().volume() instead.
        std::snprintf(volume, sizeof volume, "%.2f", p.volume);
        out.push_back(p.clip + " " + volume + " " + p.source);
    }
    return out;
}

// Cuts have no volume, so an entry is just clip and source path, such as "Half Player/Voice". A
// sound that runs to its end is not a cut and leaves no entry.
std::vector<std::string> cutsOf(const SilentAudio& silent) {
    std::vector<std::string> out;
    for (const auto& c : silent.cuts()) out.push_back(c.clip + " " + c.source);
    return out;
}

// A headless engine over a temp assets folder holding "Half" (0.5 s) and "Quarter" (0.25 s).
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log().setEcho(false);
        // Lines left by an earlier test would upset the error counts and the checks for an empty
        // log.
        log().clear();
        assets_ = test::freshTempDir(currentTestName());
        // These two calls also leave the "sounds" folder in place, which tests rely on when they
        // copy or write further files into it.
        test::writeSound(assets_, "Half");
        // 2000 frames at the default rate of 8000 Hz make 0.25 s.
        test::writeSound(assets_, "Quarter", {.frames = 2000});
        Engine::Options options;
        options.assetsDir = assets_;
        options.gameFramesPerSecond = 64;  // as the frames here: every time exact in binary
        engine_ = std::make_unique<Engine>(options);
    }
    void TearDown() override {
        // The engine goes first, while the assets folder it was given still exists.
        engine_.reset();
        log().setEcho(true);
        // With an error code remove_all reports failure instead of throwing, so a leftover temp
        // folder does not fail the test.
        std::error_code ec;
        fs::remove_all(assets_, ec);
    }

    // Steps the engine by count/64 seconds: 16 frames are a quarter second, and 32 are the whole
    // of "Half".
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_->frame(kFrame);
    }
    // A source on "Player/<name>", so records show a real object path.
    AudioSource& source(const std::string& name = "Voice") {
        // The first call creates "Player" and later ones hang their objects under the same parent,
        // so several sources in one test share it.
        SceneObject* player = engine_->scene().findPath("Player");
        if (!player) player = &engine_->scene().create("Player");
        return engine_->scene().create(name, player).addComponent<AudioSource>();
    }
    // Null when the clip is missing or refused. Files are looked up on request, so a test may add
    // sounds after SetUp has built the engine.
    const AudioClip* clip(std::string_view name) { return audio(*engine_).clip(name); }
    // Asks for the current back end each time, so it follows a replacement. The result is
    // dereferenced at once, so the back end in use must be a SilentAudio.
    SilentAudio& silent() { return *audio(*engine_).silent(); }

    fs::path assets_;
    std::unique_ptr<Engine> engine_;
};

// ---- Clips and their lengths ----

struct WavCase {
    // Serves as sound name, file name and test name at once, so it must be unique and hold only
    // letters, digits and underscores, as GoogleTest demands of test names.
    const char* label;
    test::WavShape shape;
    double seconds;          // < 0: the clip must be refused
    const char* logExpects;  // a fragment of the log line, or "" for none
};

// Takes the engine and temp folder from AudioTest and adds one WavCase per run, so every row
// starts with its own engine and an empty log.
class WavHeaderTest : public AudioTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavHeaderTest, LengthComesFromTheHeaderOrTheClipIsRefused) {
    const WavCase& c = GetParam();
    test::writeSound(assets_, c.label, c.shape);
    const AudioClip* found = clip(c.label);
    if (c.seconds < 0) {
        EXPECT_EQ(found, nullptr);
        // Exactly one error: a refusal must neither pass unnoticed nor be reported twice.
        EXPECT_EQ(log().count(LogLevel::Error), 1u);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_DOUBLE_EQ(found->length, c.seconds);
        EXPECT_EQ(found->name, c.label);
    }
    // Checked apart from the length, because a clip can load and still be logged: "CutShort"
    // expects both 0.25 s and a log line.
    if (*c.logExpects) {
        EXPECT_TRUE(log().contains(c.logExpects)) << "log lacks: " << c.logExpects;
        EXPECT_TRUE(log().contains(std::string("sound '") + c.label + "'"));
    } else {
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(log().lines().empty()) << log().lines().front().text;
    }
}

// The expected length is frames divided by rate: 11025 / 11025 = 1.0 s for "Stereo8" and 4000 /
// 16000 = 0.25 s for "Float32". Rows that leave a field out take the default shape, 16-bit mono at
// 8000 Hz with 2 bytes to a frame, which is why a block align of 4 is wrong in "FrameSizeWrong". A
// row with -1 seconds must name the reason for the refusal in its log fragment, so that it cannot
// pass by failing for some other cause.
INSTANTIATE_TEST_SUITE_P(
    Clips, WavHeaderTest,
    ::testing::Values(
        WavCase{"Mono16", {}, 0.5, ""},
        WavCase{"Stereo8", {.channels = 2, .rate = 11025, .bits = 8, .frames = 11025}, 1.0, ""},
        WavCase{"Float32", {.tag = 3, .channels = 2, .rate = 16000, .bits = 32, .frames = 4000}, 0.25, ""},
        WavCase{"Extensible", {.rate = 8000, .frames = 2000, .extensible = true}, 0.25, ""},
        WavCase{"ChunkBeforeFormat", {.frames = 6000, .listChunkFirst = true}, 0.75, ""},
        // Claims 8000 bytes of samples but holds 4000: whole frames of what is there count.
        WavCase{"CutShort", {.frames = 2000, .declaredDataBytes = 8000}, 0.25, "cut short"},
        WavCase{"NoData", {.withData = false}, -1, "no data chunk"},
        WavCase{"NoFormat", {.withFormat = false}, -1, "no format chunk"},
        WavCase{"Adpcm",
                {.tag = 2, .bits = 4, .blockAlign = 256, .frames = 10},
                -1,
                "sample format 2 is not PCM or float"},
        WavCase{"NoChannels", {.channels = 0, .blockAlign = 2}, -1, "no channels"},
        WavCase{"FrameSizeWrong", {.blockAlign = 4}, -1, "frame size 4"},
        WavCase{"TwelveBit", {.bits = 12, .blockAlign = 2}, -1, "12-bit"}),
    [](const auto& info) { return std::string(info.param.label); });

// The browser version's content carries Ogg Vorbis in place of WAV; the length comes from the last page.
TEST_F(AudioTest, OggVorbisWhereNoWavIsAndTheWavWinsWhereBothAre) {
    const fs::path tone = fs::path(ARROWDASH_TEST_FIXTURES) / "ogg" / "Tone.ogg";  // 16537 frames at 22050 Hz
    fs::copy_file(tone, assets_ / "sounds" / "Tone.ogg");
    const AudioClip* ogg = clip("Tone");
    ASSERT_NE(ogg, nullptr);
    // About 0.74998 s, which has no exact binary form, hence a tolerance in place of the exact
    // comparison used for WAV.
    EXPECT_NEAR(ogg->length, 16537.0 / 22050, 1e-6);
    EXPECT_EQ(ogg->file.extension(), ".ogg");
    EXPECT_EQ(ogg->format.channels, 1);
    EXPECT_EQ(ogg->format.sampleRate, 22050);

    // The Ogg copy would last about 0.75 s, so a length of 0.5 s below shows that the WAV was the
    // file read, not merely the one named.
    fs::copy_file(tone, assets_ / "sounds" / "Half.ogg");
    const AudioClip* wav = clip("Half");
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->file.extension(), ".wav");
    EXPECT_DOUBLE_EQ(wav->length, 0.5);

    // Starts with the Ogg page marker, so a check of the first four bytes alone would let it
    // through.
    test::writeFile(assets_ / "sounds" / "Words.ogg", "OggS but nothing after it that a player could use");
    EXPECT_EQ(clip("Words"), nullptr);
    EXPECT_TRUE(log().contains("not an Ogg Vorbis file"));
    // Counts over the whole test, so it also shows that finding "Tone" and "Half" logged no error.
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
}

TEST_F(AudioTest, TextFileIsNoWav) {
    test::writeFile(assets_ / "sounds" / "Notes.wav", "just some words, no header at all");
    EXPECT_EQ(clip("Notes"), nullptr);
    EXPECT_TRUE(log().contains("sound 'Notes' not loaded"));
    EXPECT_TRUE(log().contains("not a RIFF WAVE file"));
}

TEST_F(AudioTest, MissingOrUnsafeNamesLogOncePerName) {
    // The two names with folders point at a file that exists: "sounds/Half" from the assets
    // folder, and "../sounds/Half" from the sounds folder. They must therefore be turned down for
    // their form, not because nothing was found.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Nope", "sound 'Nope' not loaded"},
        {"../sounds/Half", "refused: the path contains '..'"},
        {"sounds/Half", "refused: a sound name has no folders"},
        {"", "refused: the path is empty"},
    };
    for (const auto& [name, fragment] : cases) {
        SCOPED_TRACE(name);
        // Each name starts from an empty log, so the counts below belong to it alone.
        log().clear();
        EXPECT_EQ(audio(*engine_).clips().find(name), nullptr);
        EXPECT_TRUE(log().contains(fragment));
        EXPECT_EQ(log().count(LogLevel::Error), 1u);
        // The second find must remember the failure. Without that, code asking for a missing sound
        // every frame would flood the log.
        EXPECT_EQ(audio(*engine_).clips().find(name), nullptr);
        EXPECT_EQ(log().count(LogLevel::Error), 1u) << "a second ask logs again";
    }
    const AudioClip* half = clip("Half");
    ASSERT_NE(half, nullptr);
    // The same pointer comes back for a repeated request, which lets sources hold and compare
    // clips by address.
    EXPECT_EQ(clip("Half"), half);
}

// ---- Sources ----

TEST_F(AudioTest, NewSoundOnOneSourceCutsThePreviousOne) {
    AudioSource& voice = source("Voice");
    AudioSource& other = source("Other");
    voice.clip = clip("Half");
    other.clip = clip("Half");
    voice.play();
    other.play();
    // Four frames are 1/16 s, shorter than both clips, so any sound that stops in this test was
    // cut and did not run out.
    frames(4);
    voice.playOneShot(clip("Quarter"));
    frames(4);
    // The one-shot left the clip field alone, so this plays "Half" again and cuts "Quarter".
    voice.play();

    EXPECT_EQ(playsOf(silent()),
              (std::vector<std::string>{"Half 1.00 Player/Voice", "Half 1.00 Player/Other",
                                        "Quarter 1.00 Player/Voice", "Half 1.00 Player/Voice"}));
    // Only the source's own sounds are cut; the other source plays on.
    EXPECT_EQ(cutsOf(silent()), (std::vector<std::string>{"Half Player/Voice", "Quarter Player/Voice"}));
    EXPECT_TRUE(other.isPlaying());
    EXPECT_TRUE(voice.isPlaying());
}

// Sounds run in real time: they end after their length whatever the game's time scale.
TEST_F(AudioTest, SoundEndsAfterItsLengthInRealTimeAndIsNoCut) {
    // Scale 0 freezes game time and 2.5 speeds it up, yet "Half" must last 32 real frames in each
    // round: still playing after 31, over after one more.
    for (float scale : {1.0f, 0.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        engine_->time().setTimeScale(scale);
        AudioSource& voice = source();
        voice.clip = clip("Half");
        voice.play();
        frames(31);
        EXPECT_TRUE(voice.isPlaying());
        frames(1);
        EXPECT_FALSE(voice.isPlaying());
        // The sound has already ended, so removing its source must not count as a cut either.
        engine_->scene().destroy(&voice.object());
        frames(1);
    }
    EXPECT_TRUE(silent().cuts().empty());
    EXPECT_EQ(silent().plays().size(), 3u);
}

TEST_F(AudioTest, WhatEndsASoundEarly) {
    // One way of silencing a source. The action gets the engine as well, since destroying objects
    // and loading scenes go through it.
    struct Case {
        const char* label;
        std::function<void(Engine&, AudioSource&)> act;
    };
    const std::vector<Case> cases = {
        {"stop", [](Engine&, AudioSource& s) { s.stop(); }},
        {"destroy", [](Engine& e, AudioSource& s) { e.scene().destroy(&s.object()); }},
        {"deactivate", [](Engine&, AudioSource& s) { s.object().setActive(false); }},
        {"deactivate parent", [](Engine&, AudioSource& s) { s.object().parent()->setActive(false); }},
        {"disable", [](Engine&, AudioSource& s) { s.setEnabled(false); }},
        {"scene load", [](Engine& e, AudioSource&) { e.loadScene("Empty"); }},
    };
    engine_->registerScene("Empty", [](Engine&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine_->loadSceneNow("Empty");
        // Must follow the scene load: the sound of the previous round's "Next" is still playing
        // then, and the load ends it, which would otherwise show up as a cut in this round.
        silent().clearRecord();
        AudioSource& voice = source();
        voice.clip = clip("Half");
        voice.play();
        frames(2);
        // Some actions destroy the source, after which the plain reference must not be touched.
        // The Ref tests false once the source is gone, and the voice number is read now for the
        // same reason.
        Ref<AudioSource> ref(&voice);
        const int voiceNumber = voice.voice();
        c.act(*engine_, voice);
        // Gives a requested scene load a frame to take effect before the cuts are compared.
        frames(1);
        EXPECT_EQ(cutsOf(silent()), std::vector<std::string>{"Half Player/Voice"});
        // Stopping, deactivating and disabling leave the source alive, so its own state can be
        // checked. After a destroy or a scene load the returned voice is checked further down
        // instead.
        if (ref) {
            EXPECT_FALSE(ref->isPlaying());
        }
        // A destroyed source gives its voice back (the device has only so many channels); the newcomer on
        // it starts clean, with nothing of the old sound.
        AudioSource& next = engine_->scene().create("Next").addComponent<AudioSource>();
        next.playOneShot(clip("Quarter"));
        if (!ref) {
            EXPECT_EQ(next.voice(), voiceNumber);
        }
        frames(1);
        // Still the one cut from the action: starting on a reused voice must not cut the old sound
        // a second time.
        EXPECT_EQ(silent().cuts().size(), 1u);
        EXPECT_TRUE(next.isPlaying());
    }
}

TEST_F(AudioTest, VolumeScalesAndZeroPlaysSilently) {
    AudioSource& voice = source();
    voice.clip = clip("Half");
    voice.setVolume(0);
    voice.play();
    // A muted sound still counts as playing and keeps its voice, so raising the volume later can
    // make it heard.
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(silent().volume(voice.voice()), 0.0f);

    voice.setVolume(0.5f);
    // Source volume times one-shot scale: 0.5 * 0.5 = 0.25. The next step gives 1 * 0.5 = 0.5, and
    // the last 1 * 4, limited to 1. The values before the limit are powers of two, so the floats
    // can be compared exactly.
    voice.playOneShot(clip("Quarter"), 0.5f);
    EXPECT_EQ(silent().volume(voice.voice()), 0.25f);
    voice.setVolume(1);  // applies to the sound now playing, with its one-shot scale
    EXPECT_EQ(silent().volume(voice.voice()), 0.5f);
    voice.playOneShot(clip("Quarter"), 4);  // the product stays within 0..1
    // The record keeps the volume at the start of a play: the first "Quarter" stays at 0.25
    // although it was raised to 0.5 while sounding.
    EXPECT_EQ(playsOf(silent()),
              (std::vector<std::string>{"Half 0.00 Player/Voice", "Quarter 0.25 Player/Voice",
                                        "Quarter 1.00 Player/Voice"}));

    // The setter limits what it stores, so volume() returns 1 for 3 and 0 for -1, not the number
    // given.
    for (auto [given, kept] : {std::pair{3.0f, 1.0f}, {-1.0f, 0.0f}, {0.3f, 0.3f}}) {
        voice.setVolume(given);
        EXPECT_EQ(voice.volume(), kept) << given;
    }
}

TEST_F(AudioTest, NothingToPlayWarnsAndRecordsNothing) {
    AudioSource& voice = source();
    // The order matters: the clip is still unset here, so this play and the next fail for want of
    // a clip. It is set only before the third, which then can fail only because the object is
    // inactive.
    voice.play();
    voice.playOneShot(nullptr);
    voice.clip = clip("Half");
    voice.object().setActive(false);
    voice.play();
    EXPECT_TRUE(silent().plays().empty());
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(log().contains("Player/Voice has no clip to play"));
    EXPECT_TRUE(log().contains("Player/Voice was given no clip to play"));
    EXPECT_TRUE(log().contains("Player/Voice is inactive; 'Half' not played"));
}

// ---- The global pause ----

TEST_F(AudioTest, PauseHoldsTimeOfSoundsPlaying) {
    AudioSource& voice = source();
    voice.clip = clip("Half");
    voice.play();
    frames(16);  // a quarter second played, a quarter left
    audio(*engine_).setPaused(true);
    EXPECT_TRUE(audio(*engine_).paused());
    // 200 frames are over three seconds, far more than the quarter second left, so the sound would
    // have ended if paused time counted.
    frames(200);
    EXPECT_TRUE(voice.isPlaying());
    audio(*engine_).setPaused(false);
    frames(15);
    EXPECT_TRUE(voice.isPlaying());
    frames(1);
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(silent().cuts().empty());
}

// A play asked for during the pause cuts the source's sound at once and starts, from the beginning, on
// resume; a stop before then drops it.
TEST_F(AudioTest, PlaysDuringPauseStartOnResume) {
    AudioSource& voice = source("Voice");
    AudioSource& other = source("Other");
    AudioSource& dropped = source("Dropped");
    voice.clip = clip("Half");
    voice.play();
    frames(8);
    audio(*engine_).setPaused(true);

    voice.playOneShot(clip("Quarter"), 0.5f);
    other.playOneShot(clip("Half"));
    dropped.playOneShot(clip("Half"));
    // This play was held and never sounded, so stopping it drops it without a cut. That is why the
    // list below holds only the "Half" that was really playing.
    dropped.stop();
    EXPECT_EQ(cutsOf(silent()), std::vector<std::string>{"Half Player/Voice"});
    // A held play already counts as playing, so callers need not know about the pause.
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_TRUE(other.isPlaying());
    EXPECT_FALSE(dropped.isPlaying());
    frames(100);
    EXPECT_EQ(silent().plays().size(), 1u) << "held plays must not sound while paused";

    audio(*engine_).setPaused(false);
    EXPECT_EQ(playsOf(silent()),
              (std::vector<std::string>{"Half 1.00 Player/Voice", "Quarter 0.50 Player/Voice",
                                        "Half 1.00 Player/Other"}));
    // Held sounds count from the resume: "Quarter" ends after 16 frames, and the "Half" on the
    // other source after 16 more, 32 in all.
    frames(15);
    EXPECT_TRUE(voice.isPlaying());
    frames(1);
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(other.isPlaying());
    frames(16);
    EXPECT_FALSE(other.isPlaying());
    EXPECT_EQ(silent().cuts().size(), 1u);
}

// The sound switch is no pause: off stops what sounds and drops what is asked for, so nothing from the
// silent stretch plays when it comes back on.
TEST_F(AudioTest, SoundOffStopsAndDropsInsteadOfHolding) {
    AudioSource& voice = source("Voice");
    AudioSource& other = source("Other");
    voice.clip = clip("Half");
    voice.play();
    audio(*engine_).setSoundOff(true);
    // The switch also reads as paused, but unlike setPaused it keeps nothing: the same playOneShot
    // that would be held during a pause leaves the source not playing.
    EXPECT_TRUE(audio(*engine_).paused());
    EXPECT_FALSE(voice.isPlaying());
    other.playOneShot(clip("Quarter"));
    EXPECT_FALSE(other.isPlaying());
    frames(10);
    audio(*engine_).setSoundOff(false);
    frames(1);
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_FALSE(other.isPlaying());
    EXPECT_EQ(playsOf(silent()), std::vector<std::string>{"Half 1.00 Player/Voice"});
    // A fresh request after the switch is back on must work, so the drop applies only to what was
    // asked for while it was off.
    other.playOneShot(clip("Quarter"));
    EXPECT_TRUE(other.isPlaying());
}

TEST_F(AudioTest, InstalledBackEndIsUsedAndPauseCarriesOver) {
    auto mine = std::make_unique<SilentAudio>();
    // Taken before the move, because the engine owns the back end afterwards.
    SilentAudio* raw = mine.get();
    installAudioBackend(*engine_, std::move(mine));
    EXPECT_EQ(audio(*engine_).silent(), raw);

    audio(*engine_).setPaused(true);
    // Null does not leave the engine without a back end: it logs the fact and puts in a new silent
    // one. From here on raw is only an address to compare with.
    installAudioBackend(*engine_, nullptr);
    EXPECT_TRUE(log().contains("no back end given"));
    ASSERT_NE(audio(*engine_).silent(), nullptr);
    EXPECT_NE(audio(*engine_).silent(), raw);
    // The pause was set on the old back end's watch, so it has to be kept by the audio system and
    // not be lost with the swap.
    EXPECT_TRUE(audio(*engine_).paused());
}

// A back end that notes which clips it was told may be played.
class PreparingAudio : public SilentAudio {
  public:
    // The list is borrowed, not copied, so it must outlive every prepare call. The caller can then
    // read it after giving the back end away.
    explicit PreparingAudio(std::vector<std::string>& prepared) : prepared_(prepared) {}
    void prepare(const AudioClip& clip) override { prepared_.push_back(clip.name); }

  private:
    std::vector<std::string>& prepared_;
};

// The device opens once the first frame is shown: the clips the scene found before are prepared in it, the
// missing ones not.
TEST_F(AudioTest, AReplacedBackEndPreparesTheClipsFoundBefore) {
    ASSERT_NE(clip("Half"), nullptr);
    EXPECT_EQ(clip("Missing"), nullptr);
    ASSERT_NE(clip("Quarter"), nullptr);
    std::vector<std::string> prepared;
    audio(*engine_).replaceBackend(std::make_unique<PreparingAudio>(prepared));
    EXPECT_EQ(prepared, (std::vector<std::string>{"Half", "Quarter"}));
    // The last entry was "Quarter" until now, so finding "Half" there proves a new prepare call,
    // even though the clip was already known.
    clip("Half");
    EXPECT_EQ(prepared.back(), "Half") << "a clip asked for later is prepared as before";
}

// ---- Templates ----

TEST_F(AudioTest, TemplateFieldsAndTheirErrors) {
    test::writeFile(assets_ / "resources" / "Prefabs" / "Speaker.json", R"({
        "name": "Speaker",
        "components": [{"type": "AudioSource", "clip": "Half", "volume": 0.25}],
        "children": [
            {"name": "Unknown", "components": [{"type": "AudioSource", "clip": "Nope"}]},
            {"name": "Loud", "components": [{"type": "AudioSource", "clip": "Quarter", "volume": 3}]},
            {"name": "Numbered", "components": [{"type": "AudioSource", "clip": 5, "volume": "high"}]}
        ]
    })");
    const Template* speaker = engine_->resources().loadTemplate("Prefabs/Speaker");
    ASSERT_NE(speaker, nullptr);
    SceneObject* root = engine_->instantiate(speaker, {});
    ASSERT_NE(root, nullptr);

    // What one object of the template must end up with. The path is relative to the root, and an
    // empty one means the root itself.
    struct Expect {
        const char* path;
        const char* clip;  // nullptr: none
        float volume;
        const char* error;
    };
    // A bad field is logged with its object and component, but the source is still created, with
    // no clip or with volume 1 in place of what was wrong. Only one error fits a row, so the
    // second one of "Numbered", its volume, is checked after the loop.
    const Expect expected[] = {
        {"", "Half", 0.25f, nullptr},
        {"Unknown", nullptr, 1,
         "Speaker/Unknown component 0 (AudioSource): field 'clip': no sound named 'Nope'"},
        {"Loud", "Quarter", 1, "Speaker/Loud component 0 (AudioSource): field 'volume' must be within 0..1"},
        {"Numbered", nullptr, 1, "Speaker/Numbered component 0 (AudioSource): field 'clip' must be a string"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.path);
        SceneObject* object = *e.path ? root->find(e.path) : root;
        ASSERT_NE(object, nullptr);
        auto* s = object->getComponent<AudioSource>();
        ASSERT_NE(s, nullptr);
        if (e.clip) {
            ASSERT_NE(s->clip, nullptr);
            EXPECT_EQ(s->clip->name, e.clip);
        } else {
            EXPECT_EQ(s->clip, nullptr);
        }
        EXPECT_EQ(s->volume(), e.volume);
        if (e.error) {
            EXPECT_TRUE(log().contains(std::string("Prefabs/Speaker: ") + e.error));
        }
    }
    EXPECT_TRUE(log().contains("field 'volume' must be a number"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window's suspension and the game's sound switch are two reasons to hold sound: lifting one
// must not lift the other.
TEST(AudioSuspension, FocusAndSoundSwitchPauseIndependently) {
    log().setEcho(false);
    Engine engine(Engine::Options{});
    AudioSystem& system = audio(engine);
    system.setPaused(true);
    system.setSuspended(true);
    system.setSuspended(false);
    EXPECT_TRUE(system.backend().paused()) << "the sound switch still holds sound";
    system.setPaused(false);
    EXPECT_FALSE(system.backend().paused());
    system.setSuspended(true);
    system.setPaused(false);
    EXPECT_TRUE(system.backend().paused()) << "the window is still away";
    EXPECT_FALSE(system.paused());
    // There is no fixture here to restore the echo. The checks above are all EXPECT, which carry
    // on after a failure, so this line is still reached.
    log().setEcho(true);
}

}  // namespace
}  // namespace engine
