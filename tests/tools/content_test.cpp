// The committed pictures and sounds: every name the game asks for is there, in a form the engine reads, and
// the generators in tools/ still make exactly the committed bytes.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "content/art.hpp"
#include "content/sound.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The build supplies this folder as a macro. The tests compare what is committed below it, in
// sprites/, sounds/ and icons/, with what the generators make now; freshly generated files go to a
// TempDir instead.
const fs::path kAssets = ARROWDASH_ASSETS_DIR;

// Both ends are included: numbered("Music", 8, 9) gives "Music8" and "Music9". A `from` above `to`
// gives an empty list.
std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

// Lets the name lists below be joined in one expression. At least one operand must already be a
// vector, as a bare brace list cannot stand beside an operator; hence the explicit
// std::vector<std::string>{...} there.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pictures placed in the world, where one tile is 64 pixels.
const std::vector<std::string> kWorldSprites =
    std::vector<std::string>{"Ground",   "ArrowUp",    "GreenArrow", "JumpTile",   "Diamond",
                             "Hazard",   "StartPiece", "Finish",     "ColorTile",  "DeathMarker",
                             "StopTile", "Trigger",    "Snail",      "Background", "BackgroundSnail"} +
    numbered("Character", 0, 19) + numbered("Polygon", 0, 6);

// Kept apart from the world pictures because the scale differs: these are expected at 100 pixels
// per unit, not 64.
const std::vector<std::string> kUiSprites =
    std::vector<std::string>{"SnailFace",    "Button",      "ButtonRound",     "LevelButton", "Lock",
                             "Key",          "Cup",         "Panel",           "Avata",       "IconSoundOn",
                             "IconSoundOff", "IconBack",    "IconPlay",        "IconRetry",   "IconMap",
                             "IconSnail",    "IconShop",    "IconLeaderboard", "IconShare",   "IconNext",
                             "IconPrev",     "IconHelpTap", "Title",           "Chosen"} +
    numbered("Face", 0, 19);

// Effects only. Music has its own list because its limits differ: an effect lasts at most 0.8 s
// and must peak above 0.3, while a loop lasts 3.2 s and may not peak above 0.5.
const std::vector<std::string> kSounds =
    std::vector<std::string>{"TouchClick",  "JumpBirdRed1", "JumpBirdRed2", "JumpBirdRed3", "Diamond",
                             "ButtonClick", "BirdRedDead",  "GameOverShow", "LevelUp",      "ZoomMap",
                             "HelpDialog",  "SnailGot",     "FinishWin",    "HeroUnlock"} +
    numbered("Snail", 0, 3) + numbered("Jump", 1, 4) + numbered("Dead", 0, 19) + numbered("Voice", 0, 59);
// The music loops, one per painted colour scheme.
const std::vector<std::string> kMusic = numbered("Music", 0, 6) + numbered("Music", 8, 9);

// Binary mode keeps the bytes untranslated, which the exact comparisons need. A file that cannot
// be opened gives an empty string, not an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ---- Pictures ----

struct Pixels {
    // Both stay 0 when the picture did not decode.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The rows are packed without padding, four bytes a pixel, so in a picture 64 wide the pixel
    // (2, 1) starts at byte (1 * 64 + 2) * 4 = 264. Index 3 of the result is the alpha. There is
    // no bounds check.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Decodes a committed PNG to RGBA bytes; empty when it does not decode.
Pixels decode(const std::string& name) {
    Pixels out;
    SDL_Surface* loaded = IMG_Load((kAssets / "sprites" / (name + ".png")).string().c_str());
    if (!loaded) return out;
    // RGBA32 names the byte order in memory, so red, green, blue, alpha come in that order
    // whatever the machine's endianness or the PNG's own format.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a surface of its own, so the loaded one goes before the check below and
    // is released even when the conversion failed.
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    // Copied row by row because SDL may pad each row: `pitch` can be more than width * 4, and one
    // big copy would shift the rows after the first.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(out.width) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

class CommittedSprites : public ::testing::Test {
  protected:
    // Silences the log while a test runs; the destructor turns the echo back on, also after a
    // failed ASSERT, since gtest still destroys the fixture.
    CommittedSprites() { log().setEcho(false); }
    ~CommittedSprites() override { log().setEcho(true); }
    SpriteLibrary library{kAssets / "sprites"};
};

TEST_F(CommittedSprites, EveryRequiredPictureLoadsWithItsScaleAndDecodesAtItsHeaderSize) {
    for (const auto& [names, ppu] : {std::pair{kWorldSprites, 64.0f}, std::pair{kUiSprites, 100.0f}}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const Sprite* sprite = library.find(name);
            // The last log line is added as the likely reason. This must be an ASSERT because the
            // lines below dereference the sprite.
            ASSERT_NE(sprite, nullptr) << (log().lines().empty() ? "" : log().lines().back().text);
            if (name.starts_with("Background"))
                EXPECT_LT(sprite->pixelsPerUnit, ppu) << "backgrounds are stretched over the whole view";
            else
                EXPECT_EQ(sprite->pixelsPerUnit, ppu);
            // Decodes the file separately from the library, so the size the library reports is
            // checked against the real pixels. A picture that does not decode comes out 0 by 0.
            const Pixels pixels = decode(name);
            EXPECT_EQ(pixels.width, sprite->width);
            EXPECT_EQ(pixels.height, sprite->height);
        }
    }
}

TEST_F(CommittedSprites, FolderHoldsExactlyTheGeneratedPicturesAndTheirSettings) {
    std::set<std::string> files, expected{"sprites.json"};
    for (const auto& entry : fs::directory_iterator(kAssets / "sprites"))
        files.insert(entry.path().filename());
    for (const auto& recipe : content::spriteCatalogue()) expected.insert(recipe.name + ".png");
    // Comparing whole sets catches both directions: a recipe whose file is missing and a file that
    // no recipe makes any more.
    EXPECT_EQ(files, expected) << "stale or missing files: run make_art";
    EXPECT_TRUE(readBytes(kAssets / "sprites" / "sprites.json") == content::spriteSettingsJson())
        << "run make_art";
}

// World pictures must fit their tile and read at the size the game shows them.
TEST_F(CommittedSprites, RunnersAreAboutTwoThirdsOfATileAndAllLookDifferent) {
    std::vector<Pixels> runners, faces;
    for (int k = 0; k < 20; ++k) {
        runners.push_back(decode("Character" + std::to_string(k)));
        faces.push_back(decode("Face" + std::to_string(k)));
        const Pixels& p = runners.back();
        ASSERT_EQ(p.width, 64);
        // Starts inverted so that the first solid pixel sets both ends. A picture with none gives
        // (-1 - 64 + 1) / 64 = -1 and fails the lower bound.
        int left = p.width, right = -1;
        // Finds the outermost columns with a pixel more than half opaque, so faint edges do not
        // widen the runner. Columns 11 to 52 give 42 / 64 = 0.66 of a tile.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y)[3] > 128) left = std::min(left, x), right = std::max(right, x);
        const float units = static_cast<float>(right - left + 1) / 64;
        EXPECT_GT(units, 0.55f) << "Character" << k;
        EXPECT_LT(units, 0.95f) << "Character" << k;
    }
    // Mean difference per byte, alpha included, from 0 (same) to 1. The limit of 0.03 is about 7.7
    // steps of 255 averaged over the whole picture, empty surroundings too. `b` is indexed by the
    // size of `a`, so it must be at least as large.
    auto difference = [](const Pixels& a, const Pixels& b) {
        double sum = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int{a.rgba[i]} - int{b.rgba[i]});
        return sum / static_cast<double>(a.rgba.size()) / 255;
    };
    for (int i = 0; i < 20; ++i)
        for (int j = i + 1; j < 20; ++j) {
            EXPECT_GT(difference(runners[i], runners[j]), 0.03) << "Character" << i << " and " << j;
            EXPECT_GT(difference(faces[i], faces[j]), 0.03) << "Face" << i << " and " << j;
        }
}

// Pictures the game colours by tinting must be white or nearly so, or the tint comes out muddy.
TEST_F(CommittedSprites, TintedPicturesAreNearlyWhite) {
    for (const std::string name :
         {"ColorTile", "Button", "ButtonRound", "LevelButton", "Panel", "IconPlay"}) {
        const Pixels p = decode(name);
        double light = 0, weight = 0;
        // Each pixel's brightness counts by its alpha, so the colour hidden in transparent pixels
        // does not matter. One opaque white pixel and one black pixel of alpha 51 give 1 / 1.2 =
        // 0.83, just too dark.
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            const double a = p.rgba[i + 3] / 255.0;
            light += a * (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2]) / (3 * 255.0);
            weight += a;
        }
        // Guards the division below: a picture that is missing or wholly transparent has no
        // weight.
        ASSERT_GT(weight, 0) << name;
        EXPECT_GT(light / weight, 0.85) << name;
    }
}

TEST_F(CommittedSprites, DecorationsAreSeeThroughAndTheTriggerIsInvisible) {
    for (const std::string& name :
         numbered("Polygon", 0, 6) + std::vector<std::string>{"Background", "BackgroundSnail", "Trigger"}) {
        const Pixels p = decode(name);
        int most = 0;
        // Starts at 3 and steps by 4, so it reads just the alpha bytes. The limit of 1 below means
        // the trigger's alpha must be 0 everywhere.
        for (size_t i = 3; i < p.rgba.size(); i += 4) most = std::max(most, int{p.rgba[i]});
        EXPECT_LT(most, name == "Trigger" ? 1 : 192) << name;
    }
}

// ---- Sounds ----

// The 16-bit samples of a WAV file, as fractions of full scale.
std::vector<float> samplesOf(const fs::path& file) {
    const std::string bytes = readBytes(file);
    std::vector<float> out;
    // The first 12 bytes are "RIFF", the size and "WAVE"; the chunks follow. The loop goes on only
    // while a whole 8-byte chunk header is left, and a file without a "data" chunk gives no
    // samples.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        // Goes through uint8_t because char may be signed: 0xFF would otherwise widen to
        // 0xFFFFFFFF and spoil the values put together by shifting.
        const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
        const uint32_t size = u(at + 4) | (u(at + 5) << 8) | (u(at + 6) << 16) | (u(at + 7) << 24);
        if (bytes.compare(at, 4, "data") == 0) {
            // Stops at the declared size or the end of the file, whichever comes first, and leaves
            // out an odd last byte. The bytes 00 80 make 0x8000, which as int16_t is -32768, so
            // -1.0.
            for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
                out.push_back(static_cast<float>(static_cast<int16_t>(u(i) | (u(i + 1) << 8))) / 32768.0f);
            break;
        }
        // Chunks are padded to an even length and the pad byte is not in `size`: a chunk of 3
        // bytes moves on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    return out;
}

TEST(CommittedSounds, EveryRequiredClipIsShortMonoPcmAtTheGameRate) {
    log().setEcho(false);
    AudioLibrary library(kAssets / "sounds");
    for (const std::string& name : kSounds) {
        SCOPED_TRACE(name);
        const AudioClip* clip = library.find(name);
        ASSERT_NE(clip, nullptr) << (log().lines().empty() ? "" : log().lines().back().text);
        EXPECT_EQ(clip->format.channels, 1);
        EXPECT_EQ(clip->format.sampleRate, 22050);
        EXPECT_EQ(clip->format.bitsPerSample, 16);
        EXPECT_FALSE(clip->format.truncated);
        EXPECT_GE(clip->length, 0.05f);
        EXPECT_LE(clip->length, 0.8f);
    }
    log().setEcho(true);
}

TEST(CommittedSounds, ClipsAreAudibleUnclippedAndStartAndEndQuietly) {
    for (const std::string& name : kSounds) {
        const std::vector<float> s = samplesOf(kAssets / "sounds" / (name + ".wav"));
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LT(peak, 0.95f) << name;
        // A clip that starts or ends far from zero makes an audible click. The limit is about 327
        // of 32768 steps.
        EXPECT_LT(std::fabs(s.front()), 0.01f) << name;
        EXPECT_LT(std::fabs(s.back()), 0.01f) << name;
    }
}

TEST(CommittedSounds, MusicLoopsAreSoftEvenLoopsOfModestSize) {
    uintmax_t bytes = 0;
    for (const std::string& name : kMusic) {
        SCOPED_TRACE(name);
        const fs::path file = kAssets / "sounds" / (name + ".wav");
        const std::vector<float> s = samplesOf(file);
        ASSERT_FALSE(s.empty());
        bytes += fs::file_size(file);
        // At 22050 samples a second, 3.2 s is 70560 samples, or 0.4 s a beat. The tolerance is
        // about 220 samples.
        EXPECT_NEAR(static_cast<float>(s.size()) / 22050.0f, 3.2f, 0.01f) << "a loop of eight beats";
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 0.5f) << "music is softer than the effects";
        // The end runs straight into the start when the loop repeats, so both must be near zero or
        // the seam clicks.
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
    // Nine loops of 70560 two-byte samples take about 1.27 million bytes. A tenth of the same
    // length would go over the limit.
    EXPECT_LT(bytes, 1'400'000u);
}

TEST(CommittedSounds, EachRunnerHasItsOwnFallAndVoices) {
    // Holds whole files. Falls and voices share the one set, so a fall may not repeat a voice
    // either.
    std::set<std::string> seen;
    for (const std::string& name : numbered("Dead", 0, 19) + numbered("Voice", 0, 59))
        EXPECT_TRUE(seen.insert(readBytes(kAssets / "sounds" / (name + ".wav"))).second)
            << name << " repeats another clip";
}

TEST(CommittedSounds, FolderHoldsExactlyTheGeneratedClips) {
    std::set<std::string> files, expected;
    for (const auto& entry : fs::directory_iterator(kAssets / "sounds"))
        files.insert(entry.path().filename());
    // The music loops lie in the same folder, so the catalogue has to list them along with the
    // effects.
    for (const auto& recipe : content::soundCatalogue()) expected.insert(recipe.name + ".wav");
    EXPECT_EQ(files, expected) << "stale or missing files: run make_sounds";
}

// ---- The generators ----

TEST(ContentGenerators, RemakeTheCommittedBytes) {
    test::TempDir dir;
    for (const std::string name :
         {"Ground", "Diamond", "Character11", "Face3", "IconRetry", "Polygon4", "Title"}) {
        // A sample of the recipes is remade here. The files are compared, not the pixels, so a
        // change in how the PNG is encoded also fails.
        const content::SpriteRecipe* recipe = content::findSprite(name);
        ASSERT_NE(recipe, nullptr) << name;
        std::string why;
        const fs::path file = dir.path() / (name + ".png");
        ASSERT_TRUE(content::savePng(content::render(*recipe), file, why)) << why;
        EXPECT_TRUE(readBytes(file) == readBytes(kAssets / "sprites" / (name + ".png")))
            << name << ": run make_art";
    }
    for (const std::string name :
         {"TouchClick", "Diamond", "Snail2", "Jump4", "Dead13", "Voice41", "HeroUnlock"}) {
        // Sounds need no temporary file, as their WAV bytes are built in memory.
        const content::SoundRecipe* recipe = content::findSound(name);
        ASSERT_NE(recipe, nullptr) << name;
        EXPECT_TRUE(content::wavBytes(content::synthesize(*recipe)) ==
                    readBytes(kAssets / "sounds" / (name + ".wav")))
            << name << ": run make_sounds";
    }
}

TEST(ContentGenerators, RemakeTheCommittedIconsAtEveryDesktopSize) {
    test::TempDir dir;
    std::set<fs::path> expected, found;
    for (int size : content::iconSizes()) {
        const fs::path committed = kAssets / content::iconPath(size);
        expected.insert(committed);
        SDL_Surface* icon = IMG_Load(committed.string().c_str());
        ASSERT_NE(icon, nullptr) << committed << ": run make_art";
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        SDL_FreeSurface(icon);
        std::string why;
        const fs::path file = dir.path() / ("icon" + std::to_string(size) + ".png");
        ASSERT_TRUE(content::savePng(content::renderIcon(size), file, why)) << why;
        EXPECT_TRUE(readBytes(file) == readBytes(committed)) << committed << ": run make_art";
    }
    // Searches the subfolders and keeps full paths. Both sets hold paths built from kAssets, so
    // they compare equal only when spelled the same way.
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / "icons"))
        if (entry.is_regular_file()) found.insert(entry.path());
    EXPECT_EQ(found, expected) << "stale or missing icons: run make_art";
}

// `status` is the exit code, or -1 when the command did not exit normally; `err` is what was
// written to stderr.
struct ProgramRun {
    int status;
    std::string err;
};

// `args` goes into the shell line unquoted, so it can hold several arguments or none. Each run
// overwrites stderr.txt in `dir`, so one folder serves several runs.
ProgramRun run(const std::string& program, const std::string& args, const test::TempDir& dir) {
    const fs::path errFile = dir.path() / "stderr.txt";
    const std::string command = program + " " + args + " >/dev/null 2>" + errFile.string();
    // This is a wait status, not the exit code, so it has to be taken apart with the macros below.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(errFile)};
}

TEST(ContentGenerators, RefuseFoldersTheyCannotWriteAndBadArguments) {
    test::TempDir dir;
    // No folder can be made below a plain file, whatever rights the user running the test has,
    // which makes the failure dependable.
    std::ofstream(dir.path() / "plain-file") << "not a folder";
    const std::string blocked = (dir.path() / "plain-file" / "assets").string();
    for (const std::string program : {ARROWDASH_MAKE_ART, ARROWDASH_MAKE_SOUNDS}) {
        SCOPED_TRACE(program);
        const ProgramRun bad = run(program, blocked, dir);
        EXPECT_EQ(bad.status, 1);
        EXPECT_NE(bad.err.find("cannot make the folder"), std::string::npos) << bad.err;
        // No arguments at all: wrong usage exits with 2, while a folder that cannot be made exits
        // with 1.
        const ProgramRun usage = run(program, "", dir);
        EXPECT_EQ(usage.status, 2);
        EXPECT_NE(usage.err.find("usage:"), std::string::npos) << usage.err;
    }
}

TEST(ContentGenerators, WriteAWholeSetIntoAFreshFolder) {
    test::TempDir dir;
    // Neither "new" nor "assets" exists yet, so the program has to make the parent folders too.
    const fs::path out = dir.path() / "new" / "assets";
    // An ASSERT, because the directory iterator below throws when the sounds folder was not made.
    ASSERT_EQ(run(ARROWDASH_MAKE_SOUNDS, out.string() + " --quiet", dir).status, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "sounds"), fs::directory_iterator{}),
              static_cast<long>(content::soundCatalogue().size()));
}

}  // namespace
}  // namespace engine
