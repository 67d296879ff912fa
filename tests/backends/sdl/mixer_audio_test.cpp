#include "backends/sdl/mixer_audio.hpp"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "support/wav_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A real SDL_mixer device on a named SDL audio driver. The clip lasts long enough (20 s) that the mixing
// thread, which runs against the wall clock, never finishes it while a test looks; nothing here depends on
// how far it got.
class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log().setEcho(false);
        log().clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        assets_ = test::freshTempDir(std::string("mixer-") + info->name());
        test::writeSound(assets_, "Long", {.rate = 8000, .frames = 8000 * 20});
        std::string why;
        auto format = readWavFormat(assets_ / "sounds" / "Long.wav", why);
        ASSERT_TRUE(format) << why;
        clip_ = AudioClip{"Long", assets_ / "sounds" / "Long.wav", static_cast<float>(format->seconds()),
                          *format};
    }
    void TearDown() override {
        log().setEcho(true);
        unsetenv("SDL_AUDIODRIVER");
        std::error_code ec;
        fs::remove_all(assets_, ec);
    }
    static void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

    fs::path assets_;
    AudioClip clip_;
};

TEST_F(MixerAudioTest, DummyDevicePlaysStopsAndSetsVolume) {
    useDriver("dummy");
    auto mixer = openMixerAudio();
    ASSERT_NE(mixer, nullptr) << (log().lines().empty() ? "" : log().lines().back().text);
    EXPECT_TRUE(log().contains("audio: sound device open (dummy)"));
    EXPECT_EQ(openMixerAudio(), nullptr) << "one device at a time";
    EXPECT_TRUE(log().contains("already open"));

    ASSERT_TRUE(mixer->load(clip_));
    // Voice 0 and one far past the mixer's first eight channels.
    for (int voice : {0, 40}) {
        SCOPED_TRACE(voice);
        mixer->play(voice, clip_, 0.5f, "Player/Voice");
        EXPECT_TRUE(mixer->isPlaying(voice));
        EXPECT_EQ(Mix_Playing(voice), 1);
        EXPECT_EQ(Mix_Volume(voice, -1), MIX_MAX_VOLUME / 2);
        mixer->setVolume(voice, 0);
        EXPECT_EQ(Mix_Volume(voice, -1), 0);
        mixer->stop(voice);
        EXPECT_FALSE(mixer->isPlaying(voice));
        EXPECT_EQ(Mix_Playing(voice), 0);
    }
}

// Playing on a paused channel would unpause it, and a free channel is not paused at all: while paused, new
// plays wait off the device until the resume.
TEST_F(MixerAudioTest, PauseHoldsDeviceChannelsAndNewPlays) {
    useDriver("dummy");
    auto mixer = openMixerAudio();
    ASSERT_NE(mixer, nullptr);
    mixer->play(1, clip_, 1, "A");
    mixer->play(2, clip_, 1, "B");
    mixer->pauseAll();
    EXPECT_EQ(Mix_Paused(1), 1);
    EXPECT_EQ(Mix_Paused(2), 1);

    mixer->play(2, clip_, 0.25f, "B");  // a new sound on a paused, busy channel
    mixer->play(3, clip_, 1, "C");      // a new sound on a free channel
    EXPECT_EQ(Mix_Playing(2), 0) << "the old sound is cut, the new one waits";
    EXPECT_EQ(Mix_Playing(3), 0);
    EXPECT_TRUE(mixer->isPlaying(2));
    EXPECT_TRUE(mixer->isPlaying(3));
    EXPECT_EQ(Mix_Paused(1), 1);

    mixer->resumeAll();
    for (int channel : {1, 2, 3}) {
        EXPECT_EQ(Mix_Playing(channel), 1) << channel;
        EXPECT_EQ(Mix_Paused(channel), 0) << channel;
    }
    EXPECT_EQ(Mix_Volume(2, -1), MIX_MAX_VOLUME / 4);
}

TEST_F(MixerAudioTest, UnreadableSamplesAreLoggedNotPlayed) {
    useDriver("dummy");
    auto mixer = openMixerAudio();
    ASSERT_NE(mixer, nullptr);
    test::writeFile(assets_ / "sounds" / "Broken.wav", "RIFF and then nothing a mixer could use");
    const AudioClip broken{"Broken", assets_ / "sounds" / "Broken.wav", 1, {}};
    EXPECT_FALSE(mixer->load(broken));
    EXPECT_TRUE(log().contains("sound 'Broken'"));
    mixer->play(0, broken, 1, "Player/Voice");
    EXPECT_FALSE(mixer->isPlaying(0));
    EXPECT_EQ(log().count(LogLevel::Error), 1u) << "the failure is told once";
}

// A WAV said to be playable is read when it is first played, so a sound never played takes no memory; Ogg
// Vorbis clips are decoded one a frame, not all at the start: one played before its turn is decoded then,
// and a broken one is told when its turn comes.
TEST_F(MixerAudioTest, WavsAreReadWhenFirstPlayedAndOggsDecodedOneAFrame) {
    useDriver("dummy");
    auto mixer = openMixerAudio();
    ASSERT_NE(mixer, nullptr);
    test::writeFile(assets_ / "sounds" / "Broken.wav", "RIFF and then nothing a mixer could use");
    const AudioClip brokenWav{"Broken", assets_ / "sounds" / "Broken.wav", 1, {}};
    mixer->prepare(clip_);
    mixer->prepare(brokenWav);
    for (int frame = 0; frame < 3; ++frame) mixer->advance(1 / 60.f);
    EXPECT_EQ(log().count(LogLevel::Error), 0u) << "no WAV is read before it is played";
    mixer->play(0, clip_, 1, "Player/Voice");
    EXPECT_EQ(Mix_Playing(0), 1);
    mixer->play(1, brokenWav, 1, "Player/Voice");
    EXPECT_TRUE(log().contains("sound 'Broken'")) << "a broken WAV is told when played";

    log().clear();
    const fs::path tone = fs::path(ARROWDASH_TEST_FIXTURES) / "ogg" / "Tone.ogg";
    test::writeFile(assets_ / "sounds" / "Broken.ogg", "OggS and then nothing a decoder could use");
    const AudioClip good{"Tone", tone, 0.75f, {}};
    const AudioClip brokenOgg{"BrokenOgg", assets_ / "sounds" / "Broken.ogg", 1, {}};
    mixer->prepare(good);
    mixer->prepare(brokenOgg);
    EXPECT_EQ(log().count(LogLevel::Error), 0u) << "nothing is decoded yet";
    mixer->play(2, good, 1, "Player/Voice");
    EXPECT_EQ(Mix_Playing(2), 1) << "a play does not wait for its turn";
    mixer->advance(1 / 60.f);  // the played one is skipped: the broken one's turn
    EXPECT_TRUE(log().contains("sound 'BrokenOgg'"));
    mixer->advance(1 / 60.f);
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
}

// The browser's content carries Ogg Vorbis: SDL_mixer plays it; one whose headers read well but whose audio
// does not is told once and not played.
TEST_F(MixerAudioTest, OggVorbisPlaysAndABrokenOneIsToldOnce) {
    useDriver("dummy");
    auto mixer = openMixerAudio();
    ASSERT_NE(mixer, nullptr);
    const fs::path tone = fs::path(ARROWDASH_TEST_FIXTURES) / "ogg" / "Tone.ogg";
    std::string why;
    const auto format = readOggVorbisFormat(tone, why);
    ASSERT_TRUE(format) << why;
    const AudioClip good{"Tone", tone, 0.75f, *format};
    // The Ogg pages that hold the audio are gone; the first (the header) and the last (the length) remain.
    std::ifstream in(tone, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::writeFile(assets_ / "sounds" / "Gutted.ogg",
                    bytes.substr(0, 58) + std::string(2000, '\x5a') + bytes.substr(bytes.rfind("OggS")));
    const AudioClip gutted{"Gutted", assets_ / "sounds" / "Gutted.ogg", 0.75f, *format};

    mixer->play(3, good, 1, "Player/Voice");
    EXPECT_EQ(Mix_Playing(3), 1);
    EXPECT_FALSE(mixer->load(gutted));
    mixer->play(4, gutted, 1, "Player/Voice");
    EXPECT_FALSE(mixer->isPlaying(4));
    EXPECT_EQ(log().count(LogLevel::Error), 1u) << "the failure is told once";
    EXPECT_TRUE(log().contains("sound 'Gutted'"));
}

TEST_F(MixerAudioTest, SourcesPlayThroughTheDeviceInAnEngine) {
    useDriver("dummy");
    Engine::Options options;
    options.assetsDir = assets_;
    Engine engine(options);
    AudioSystem& system = openDeviceAudio(engine);
    EXPECT_EQ(system.silent(), nullptr);
    auto& source = engine.scene().create("Speaker").addComponent<AudioSource>();
    source.clip = system.clip("Long");
    ASSERT_NE(source.clip, nullptr);
    source.play();
    engine.frame(1.0f / 60);
    EXPECT_TRUE(source.isPlaying());
    system.setPaused(true);
    source.playOneShot(source.clip, 0.5f);
    EXPECT_TRUE(source.isPlaying());
    system.setPaused(false);
    const int voice = source.voice();
    EXPECT_EQ(Mix_Playing(voice), 1);
    EXPECT_EQ(Mix_Volume(voice, -1), MIX_MAX_VOLUME / 2);
    engine.scene().destroy(&source.object());
    engine.frame(1.0f / 60);
    EXPECT_EQ(Mix_Playing(voice), 0);
}

// The device mixes at the widest format among the game's own sounds, so a decoded sound keeps its samples as
// they are instead of being widened in memory to a richer rate and more channels; where none of them reads,
// it mixes at SDL_mixer's default.
TEST_F(MixerAudioTest, TheDeviceMixesAtTheFormatOfTheGamesOwnSounds) {
    useDriver("dummy");
    struct Case {
        const char* name;
        std::vector<test::WavShape> sounds;  // written beside the fixture's 8 kHz mono "Long"
        bool removeLong;
        MixerFormat mixes;
    };
    const std::vector<Case> cases = {
        {"one 8 kHz mono sound", {}, false, {8000, 1}},
        {"the highest rate", {{.rate = 22050}, {.rate = 11025}}, false, {22050, 1}},
        {"the most channels", {{.rate = 22050}, {.channels = 2, .rate = 11025}}, false, {22050, 2}},
        {"no readable sound", {{.withFormat = false}}, true, MixerFormat{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path assets = test::freshTempDir(std::string("mixer-format-") + c.name);
        for (size_t i = 0; i < c.sounds.size(); ++i)
            test::writeSound(assets, "S" + std::to_string(i), c.sounds[i]);
        if (!c.removeLong) test::writeSound(assets, "Long", {.rate = 8000, .frames = 8000 * 20});
        Engine::Options options;
        options.assetsDir = assets;
        {
            Engine engine(options);
            AudioSystem& system = openDeviceAudio(engine);
            ASSERT_EQ(system.silent(), nullptr);
            int rate = 0, channels = 0;
            Uint16 format = 0;
            ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
            EXPECT_EQ((MixerFormat{rate, channels}), c.mixes) << rate << " Hz, " << channels << " channels";
            if (!c.sounds.empty() && !c.removeLong) {
                // The first sound played as it is: its samples take the bytes of the file's data.
                const AudioClip* clip = system.clip("S0");
                ASSERT_NE(clip, nullptr);
                system.backend().play(0, *clip, 1, "Speaker");
                ASSERT_NE(Mix_GetChunk(0), nullptr);
                const double widened = static_cast<double>(c.mixes.rate) / c.sounds[0].rate *
                                       c.mixes.channels / c.sounds[0].channels;
                EXPECT_NEAR(Mix_GetChunk(0)->alen, clip->format.dataBytes * widened, 64);
            }
        }
        fs::remove_all(assets);
    }
}

TEST_F(MixerAudioTest, MissingDriverFallsBackToSilence) {
    useDriver("nosuchdriver");
    EXPECT_EQ(openMixerAudio(), nullptr);
    EXPECT_TRUE(log().contains("audio: no sound device"));

    Engine::Options options;
    options.assetsDir = assets_;
    Engine engine(options);
    AudioSystem& system = openDeviceAudio(engine);
    ASSERT_NE(system.silent(), nullptr);
    EXPECT_TRUE(log().contains("audio: the game plays silently"));
    auto& source = engine.scene().create("Speaker").addComponent<AudioSource>();
    source.playOneShot(system.clip("Long"));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(system.silent()->plays().size(), 1u);
}

}  // namespace
}  // namespace engine
