/*
 * Synthesises the game's effects, voices and music loops from arithmetic and saves them as WAV
 * files. Each sound function makes a silent Buffer of fixed length and layers notes, noise or
 * vowels into it by addition, so raw levels can pass 1 and are settled only later.
 * buildCatalogue() pairs names with these functions without running them; synthesize() runs one,
 * scales it to its peak, fades the ends and converts to 16 bits. writeSounds() takes each recipe
 * through that step and wavBytes() into a file. No state passes between sounds and noise seeds are
 * fixed, so rendering a recipe again repeats it.
 */
#include "content/sound.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>

namespace engine::content {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(kSampleRate);

using Buffer = std::vector<float>;
using Curve = std::function<float(float t)>;  // a value over time, t in seconds from the note's start

// Rounds to the nearest sample, so 0.06 s gives 1323. The generators below truncate their own
// counts and may stop a sample earlier.
Buffer silence(float seconds) {
    return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f);
}

enum class Wave { Sine, Triangle, Soft, Organ, Bell };

// `phase` is in radians and may grow past one turn. Triangle starts at its crest (p = 0 gives 1, p
// = 0.5 gives -1) while the others start at zero, so it relies on the envelope's attack to begin
// quietly.
float waveAt(Wave wave, float phase) {
    switch (wave) {
        case Wave::Triangle: {
            const float p = phase / kTwoPi - std::floor(phase / kTwoPi);
            return 4 * std::fabs(p - 0.5f) - 1;
        }
        // Dividing by tanh(2.5) brings the flattened sine's crest back to exactly 1.
        case Wave::Soft:
            return std::tanh(2.5f * std::sin(phase)) / std::tanh(2.5f);
        // The weights add up to 1.5, but the three harmonics never crest together, so dividing by
        // 1.3 still keeps the result within ±1.
        case Wave::Organ:
            return (std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase)) / 1.3f;
        // Only the fundamental comes from here; tone() adds the strike, which fades with time and
        // so needs `t`.
        case Wave::Bell:
            return std::sin(phase);
        case Wave::Sine:
            break;
    }
    return std::sin(phase);
}

/// Attack, exponential decay and a short release before the end.
struct Envelope {
    float attack = 0.005f;
    // The huge default keeps exp(-t / decay) at practically 1, so the note holds its level until
    // the release. Callers that set all three fields pass 1e9f for the same effect.
    float decay = 1e9f;  // time constant, seconds
    float release = 0.02f;
    // Multiplies a linear fade-in, the decay and a linear fade-out that reaches zero at `length`.
    // With {0.002, 0.03, 0.02} and a length of 0.09, t = 0.08 gives 1 * 0.069 * 0.5, about 0.035.
    float at(float t, float length) const {
        const float in = std::min(1.0f, t / attack);
        const float out = std::clamp((length - t) / release, 0.0f, 1.0f);
        return in * std::exp(-t / decay) * out;
    }
};

Curve fixed(float hz) {
    return [=](float) { return hz; };
}
/// From `a` to `b` over `seconds` along an exponential (even in pitch) path, then holding `b`.
Curve glide(float a, float b, float seconds) {
    // Both pitches must be above zero, as the path is a power of their ratio. Halfway through
    // glide(1900, 1300, 0.04f) the value is about 1572, the geometric mean, not 1600.
    return [=](float t) { return a * std::pow(b / a, std::min(t / seconds, 1.0f)); };
}
// Vibrato: `rate` is in cycles per second and `depth` is a fraction of the pitch, so 0.05 swings
// it 5% each way and 0 leaves `base` unchanged. The returned curve holds its own copy of `base`,
// so temporaries can be nested.
Curve wobble(Curve base, float rate, float depth) {
    return [=](float t) { return base(t) * (1 + depth * std::sin(kTwoPi * rate * t)); };
}

// Mixes one note into `out`, with `start` and `length` in seconds; whatever runs past the end of
// the buffer is dropped. Phase is accumulated sample by sample because the pitch may move:
// computing it as frequency times `t` would bend a glide away from its curve.
void tone(Buffer& out, float start, float length, const Curve& hz, Wave wave, Envelope env, float gain = 1) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    float phase = 0, partial = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = hz(t);
        phase += kTwoPi * f / kRate;
        float v = waveAt(wave, phase);
        if (wave == Wave::Bell) {
            // An inharmonic partial that dies away first gives the strike of a small bell.
            partial += kTwoPi * f * 2.76f / kRate;
            v += 0.4f * std::exp(-t / 0.05f) * std::sin(partial);
        }
        out[first + i] += gain * env.at(t, length) * v;
    }
}

/// A small deterministic noise source.
class Noise {
  public:
    // Zero is replaced because the shifts and XORs in next() would map it to zero for ever.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    // One xorshift step. The 32-bit state divided by 2^31, less 1, lands between about -1 and 1.
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

  private:
    uint32_t state_;
};

/// A state-variable filter; band() after each step gives the band-pass output.
class Filter {
  public:
    void step(float in, float hz, float damping) {
        // Capping `hz` at a sixth of the sample rate, 3675 Hz, keeps `f` at or below 1, where the
        // recursion stays stable for the dampings used here. Higher centres act as 3675, as with
        // the 5000 in heroUnlock().
        const float f = 2 * std::sin(std::numbers::pi_v<float> * std::min(hz, kRate / 6) / kRate);
        // low_ must move first, so that `high` is taken from its new value. Using the old one
        // would make the recursion grow whenever `f` exceeds `damping`.
        low_ += f * band_;
        const float high = in - low_ - damping * band_;
        band_ += f * high;
    }
    float band() const { return band_; }
    float low() const { return low_; }

  private:
    float low_ = 0, band_ = 0;
};

/// Band-passed noise whose centre follows `hz`.
void hiss(Buffer& out, float start, float length, const Curve& hz, Envelope env, float gain, uint32_t seed,
          float damping = 0.6f) {
    // Generator and filter start afresh on each call, so a seed gives the same grain every time
    // and no ringing carries over from another sound.
    Noise noise(seed);
    Filter filter;
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        filter.step(noise.next(), hz(t), damping);
        out[first + i] += gain * env.at(t, length) * filter.band();
    }
}

// Centre frequencies of the two formants, in Hz.
struct Vowel {
    float f1, f2;
};
// snailVoice() and voice() pick rows modulo 5 and dead() uses row 3 directly, so adding, removing
// or reordering rows changes those sounds and the modulus must follow the size.
constexpr Vowel kVowels[] = {{800, 1200}, {500, 1850}, {320, 2300}, {520, 900}, {360, 750}};

/// A voiced syllable: a band-limited buzz at pitch `hz` shaped by the two formants of `vowel`.
void syllable(Buffer& out, float start, float length, const Curve& hz, Vowel vowel, Envelope env,
              float gain) {
    Filter one, two;
    float phase = 0;
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = hz(t);
        phase += kTwoPi * f / kRate;
        // Drops 64 whole turns at a time. Each harmonic multiplies the phase by an integer, so the
        // waveform does not jump, and the float stays small enough to keep its precision.
        if (phase > kTwoPi * 64) phase -= kTwoPi * 64;
        // Keeps the harmonics at or below 7350 Hz, a third of the sample rate, so that they do not
        // alias: a pitch of 500 Hz gets 14, while 200 Hz would allow 36 and is held to 24. At
        // least one remains for very high pitches.
        const int harmonics = std::clamp(static_cast<int>(kRate / 3 / f), 1, 24);
        float buzz = 0;
        for (int n = 1; n <= harmonics; ++n)
            buzz += std::sin(static_cast<float>(n) * phase) / static_cast<float>(n);
        one.step(buzz, vowel.f1, 0.35f);
        two.step(buzz, vowel.f2, 0.3f);
        // The second formant is weaker than the first, and a little of the unfiltered buzz is kept
        // under both.
        const float v = one.band() + 0.6f * two.band() + 0.15f * buzz;
        out[first + i] += gain * env.at(t, length) * v;
    }
}

// Equal temperament, where 12 steps double the frequency: 12 gives 880 Hz and -2 gives about 392
// Hz.
float note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// ---- The sounds ----

Buffer touchClick() {
    Buffer b = silence(0.06f);
    // The braces are attack, decay and release in seconds. Here the decay alone has brought the
    // tone to about 1.5% when the release begins at 0.05 s.
    tone(b, 0, 0.06f, glide(1900, 1300, 0.04f), Wave::Sine, {0.001f, 0.012f, 0.01f});
    hiss(b, 0, 0.01f, fixed(3000), {0.0005f, 0.003f, 0.004f}, 0.6f, 11);
    return b;
}

Buffer buttonClick() {
    Buffer b = silence(0.09f);
    tone(b, 0, 0.09f, glide(1050, 620, 0.05f), Wave::Sine, {0.002f, 0.03f, 0.02f});
    // Runs exactly an octave above the first layer throughout, with half its decay time, so it
    // brightens mainly the onset.
    tone(b, 0, 0.09f, glide(2100, 1240, 0.05f), Wave::Triangle, {0.002f, 0.015f, 0.02f}, 0.2f);
    return b;
}

// `pitch` scales both ends of the glide, so the rise spans the same interval in every variant.
Buffer birdJump(float pitch) {
    Buffer b = silence(0.22f);
    tone(b, 0, 0.22f, wobble(glide(430 * pitch, 980 * pitch, 0.16f), 18, 0.02f), Wave::Organ,
         {0.006f, 0.12f, 0.05f});
    return b;
}

Buffer diamond() {
    Buffer b = silence(0.32f);
    tone(b, 0, 0.2f, fixed(note(19)), Wave::Bell, {0.002f, 0.08f, 0.04f}, 0.8f);
    // Start plus length equals the buffer's 0.32 s. A note reaching further would lose its release
    // to the bounds check in tone().
    tone(b, 0.06f, 0.26f, fixed(note(26)), Wave::Bell, {0.002f, 0.1f, 0.06f}, 0.9f);
    return b;
}

Buffer birdDead() {
    Buffer b = silence(0.5f);
    tone(b, 0, 0.5f, wobble(glide(720, 170, 0.45f), 11, 0.05f), Wave::Soft, {0.004f, 0.25f, 0.08f}, 0.7f);
    hiss(b, 0, 0.12f, glide(2500, 600, 0.12f), {0.002f, 0.04f, 0.04f}, 0.8f, 23);
    return b;
}

Buffer gameOverShow() {
    Buffer b = silence(0.72f);
    const int notes[] = {-2, -5, -9};  // G4, E4, C4
    for (int i = 0; i < 3; ++i) {
        // Notes start 0.17 s apart but last 0.22 s, so they overlap slightly; the last runs from
        // 0.34 to the buffer's end at 0.72.
        const float at = 0.17f * static_cast<float>(i), len = i == 2 ? 0.38f : 0.22f;
        tone(b, at, len, fixed(note(notes[i])), Wave::Triangle, {0.01f, 0.2f, 0.08f}, 0.7f);
        tone(b, at, len, fixed(note(notes[i]) * 2), Wave::Sine, {0.01f, 0.1f, 0.08f}, 0.15f);
    }
    return b;
}

Buffer levelUp() {
    Buffer b = silence(0.8f);
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        // The last note fills what is left, 0.47 s. It alone gets vibrato, since a depth of 0
        // keeps the others steady.
        const float at = 0.11f * static_cast<float>(i), len = i == 3 ? 0.8f - at : 0.2f;
        tone(b, at, len, wobble(fixed(note(notes[i])), 5.5f, i == 3 ? 0.006f : 0), Wave::Organ,
             {0.006f, i == 3 ? 0.25f : 0.12f, 0.08f}, 0.6f);
    }
    return b;
}

Buffer zoomMap() {
    Buffer b = silence(0.42f);
    // Half a sine period: the centre climbs from 400 to 2600 Hz at 0.21 s and returns to 400.
    auto sweep = [](float t) {
        return 400 + 2200 * std::sin(std::numbers::pi_v<float> * std::min(t / 0.42f, 1.0f));
    };
    hiss(b, 0, 0.42f, sweep, {0.15f, 1e9f, 0.2f}, 1.0f, 31, 0.9f);
    tone(
        b, 0, 0.42f, [](float t) { return 180 + 240 * t / 0.42f; }, Wave::Sine, {0.15f, 1e9f, 0.2f}, 0.15f);
    return b;
}

Buffer helpDialog() {
    Buffer b = silence(0.4f);
    tone(b, 0, 0.25f, fixed(note(12)), Wave::Bell, {0.003f, 0.1f, 0.05f}, 0.7f);
    tone(b, 0.09f, 0.31f, fixed(note(19)), Wave::Bell, {0.003f, 0.12f, 0.06f}, 0.7f);
    return b;
}

Buffer snailVoice(int k) {
    const float length = 0.34f + 0.05f * static_cast<float>(k);
    Buffer b = silence(length);
    const float base = 150 + 14 * static_cast<float>(k);
    // Even clips rise and odd ones fall. The glide spans the whole clip but the first syllable
    // lasts 55% of it, so the end pitch is not reached.
    const Curve pitch = k % 2 == 0 ? wobble(glide(base, base * 1.25f, length), 4.5f, 0.05f)
                                   : wobble(glide(base * 1.2f, base * 0.9f, length), 5.5f, 0.06f);
    syllable(b, 0, length * 0.55f, pitch, kVowels[(3 + k) % 5], {0.03f, 1e9f, 0.05f}, 0.8f);
    // Starts at 45% of the clip while the first syllable ends at 55%, so the two blend. Clip 3
    // ends on a rise, the others on a fall.
    syllable(b, length * 0.45f, length * 0.55f,
             glide(base * 1.1f, base * (k == 3 ? 1.5f : 0.85f), length * 0.5f), kVowels[(4 + k) % 5],
             {0.03f, 1e9f, 0.08f}, 0.8f);
    return b;
}

Buffer snailGot() {
    Buffer b = silence(0.55f);
    const int notes[] = {7, 12, 19};  // E5 A5 E6
    for (int i = 0; i < 3; ++i) {
        // Each later note is shorter by its delay, so all three ring out together at 0.55 s.
        const float at = 0.09f * static_cast<float>(i);
        tone(b, at, 0.55f - at, fixed(note(notes[i])), Wave::Bell, {0.003f, 0.14f, 0.06f}, 0.6f);
    }
    return b;
}

Buffer jump(int k) {
    switch (k) {
        case 1: {
            Buffer b = silence(0.2f);
            tone(b, 0, 0.2f, glide(300, 720, 0.15f), Wave::Sine, {0.004f, 0.1f, 0.04f});
            return b;
        }
        case 2: {
            Buffer b = silence(0.24f);
            tone(b, 0, 0.1f, glide(360, 620, 0.08f), Wave::Triangle, {0.003f, 0.06f, 0.02f}, 0.8f);
            tone(b, 0.1f, 0.14f, glide(460, 820, 0.1f), Wave::Triangle, {0.003f, 0.07f, 0.03f}, 0.8f);
            return b;
        }
        case 3: {
            Buffer b = silence(0.3f);
            tone(b, 0, 0.3f, wobble(glide(300, 900, 0.25f), 22, 0.04f), Wave::Organ, {0.004f, 0.14f, 0.06f});
            return b;
        }
        default: {
            Buffer b = silence(0.32f);
            hiss(b, 0, 0.32f, glide(500, 2600, 0.28f), {0.04f, 0.12f, 0.08f}, 0.9f, 41, 0.8f);
            tone(b, 0, 0.32f, glide(250, 520, 0.25f), Wave::Sine, {0.01f, 0.12f, 0.08f}, 0.6f);
            return b;
        }
    }
}

// Each runner falls with its own voice: pitch, timbre, wobble and a puff of noise differ.
Buffer dead(int k) {
    const float length = 0.4f + 0.025f * static_cast<float>(k % 6);
    Buffer b = silence(length);
    // 7 and 20 share no factor, so k = 0..19 gives twenty different pitches from 380 to 969 Hz,
    // with neighbours well apart: 380, 597, 814, then 411.
    const float top = 380 + 31 * static_cast<float>((k * 7) % 20);
    const Wave waves[] = {Wave::Soft, Wave::Triangle, Wave::Organ, Wave::Sine};
    const Curve pitch =
        wobble(glide(top, top / (2.2f + 0.1f * static_cast<float>(k % 5)), length * 0.9f),
               7 + 2.5f * static_cast<float>(k % 5), 0.03f + 0.01f * static_cast<float>(k % 3));
    tone(b, 0, length, pitch, waves[k % 4], {0.004f, length * 0.5f, 0.08f}, 0.7f);
    if (k % 3 != 1)
        hiss(b, 0, 0.1f, glide(3000, 700, 0.1f), {0.002f, 0.035f, 0.04f},
             0.5f + 0.1f * static_cast<float>(k % 4), 100 + static_cast<uint32_t>(k));
    if (k % 4 == 3)  // a little "oh" under the fall
        syllable(b, 0.02f, length * 0.6f, glide(top * 0.6f, top * 0.35f, length * 0.6f), kVowels[3],
                 {0.01f, 1e9f, 0.06f}, 0.4f);
    return b;
}

Buffer finishWin() {
    Buffer b = silence(0.8f);
    const int arpeggio[] = {3, 7, 10};
    for (int i = 0; i < 3; ++i)
        tone(b, 0.1f * static_cast<float>(i), 0.14f, fixed(note(arpeggio[i])), Wave::Organ,
             {0.004f, 0.1f, 0.03f}, 0.5f);
    // The held chord enters at 0.32 s, just before the last arpeggio note ends at 0.34, and fills
    // the buffer to 0.8.
    for (int n : {3, 7, 10, 15})
        tone(b, 0.32f, 0.48f, wobble(fixed(note(n)), 5, 0.004f), Wave::Organ, {0.006f, 0.3f, 0.12f}, 0.3f);
    return b;
}

// Three chirps per runner: a rising question, a falling answer and a two-step "hey-ho".
Buffer voice(int clip) {
    // Clips 0..59 split into runner k = 0..19 and chirp j = 0..2. Clip 7 is k = 2, j = 1: 0.30 s
    // long, with a base of about 435 Hz and vowel row 4.
    const int k = clip / 3, j = clip % 3;
    const float length = 0.18f + 0.04f * static_cast<float>((k + j) % 4);
    const float base = 200 * std::pow(2.0f, 1.6f * static_cast<float>((k * 7) % 20) / 20);
    const Vowel vowel = kVowels[(k + 2 * j) % 5];
    Buffer b = silence(length);
    const Envelope env{0.015f, 1e9f, 0.05f};
    switch (j) {
        case 0:
            syllable(b, 0, length, wobble(glide(base, base * 1.5f, length), 6, 0.02f), vowel, env, 1);
            break;
        case 1:
            syllable(b, 0, length, wobble(glide(base * 1.4f, base * 0.9f, length), 6, 0.02f), vowel, env, 1);
            break;
        default:
            syllable(b, 0, length * 0.5f, glide(base * 1.2f, base * 1.3f, length * 0.5f), vowel,
                     {0.01f, 1e9f, 0.03f}, 1);
            syllable(b, length * 0.5f, length * 0.5f, glide(base * 1.05f, base * 0.95f, length * 0.5f),
                     kVowels[(k + 2 * j + 1) % 5], {0.01f, 1e9f, 0.04f}, 1);
            break;
    }
    return b;
}

Buffer heroUnlock() {
    Buffer b = silence(0.8f);
    const int notes[] = {10, 14, 17, 22};  // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) {
        const float at = 0.08f * static_cast<float>(i);
        tone(b, at, 0.8f - at, wobble(fixed(note(notes[i])), 6, 0.005f), Wave::Bell, {0.004f, 0.22f, 0.1f},
             0.45f);
    }
    hiss(b, 0.2f, 0.6f, fixed(5000), {0.05f, 0.15f, 0.2f}, 0.35f, 57, 0.4f);
    return b;
}

// A soft loop per colour scheme: two chords of a slow pad under a quiet arpeggio, 3.2 s, every note ending
// inside the loop so it repeats without a seam. `root` in semitones from A4, `minor` picks the chord colour.
Buffer musicLoop(int root, bool minor, Wave arpWave, int pattern) {
    constexpr float kLoop = 3.2f, kBeat = 0.4f;
    Buffer b = silence(kLoop);
    const int third = minor ? 3 : 4;
    // Semitones above `root`. The second chord is built on the fourth in major and on the minor
    // sixth in minor; both contain 12, the root's octave.
    const int chords[2][3] = {{0, third, 7}, {minor ? 8 : 5, minor ? 12 : 9, minor ? 15 : 12}};
    for (int c = 0; c < 2; ++c) {
        const float at = 1.6f * static_cast<float>(c);
        // The pad sits an octave below `root` and the bass two. Notes of 1.58 s inside a 1.6 s
        // half leave the last 0.02 s silent, so the closing fade in synthesize() falls on silence.
        for (int n : chords[c])
            tone(b, at, 1.58f, fixed(note(root - 12 + n)), Wave::Triangle, {0.35f, 1e9f, 0.4f}, 0.22f);
        tone(b, at, 1.58f, fixed(note(root - 24 + chords[c][0])), Wave::Sine, {0.2f, 1e9f, 0.4f}, 0.3f);
    }
    const int steps[3][4] = {{0, 1, 2, 1}, {0, 2, 1, 2}, {2, 1, 0, 1}};
    for (int beat = 0; beat < 8; ++beat) {
        // Beats 0..3 use the first chord and 4..7 the second, changing at 1.6 s with the pad.
        // Pattern 1 at beat 5 picks index 2 of the second chord.
        const int* chord = chords[beat / 4];
        const int n = chord[steps[pattern % 3][beat % 4]];
        tone(b, kBeat * static_cast<float>(beat), 0.38f, fixed(note(root + n)), arpWave, {0.01f, 0.16f, 0.1f},
             0.16f);
    }
    return b;
}

std::vector<SoundRecipe> buildCatalogue() {
    std::vector<SoundRecipe> out;
    auto add = [&](std::string name, std::function<Buffer()> make, float peak = 0.7f) {
        out.push_back({std::move(name), std::move(make), peak});
    };
    add("TouchClick", touchClick, 0.5f);
    add("ButtonClick", buttonClick, 0.55f);
    // The lambdas run long after this loop ends, so they capture the counter by value.
    for (int i = 1; i <= 3; ++i)
        add("JumpBirdRed" + std::to_string(i),
            [i] { return birdJump(std::pow(1.12f, static_cast<float>(i - 1))); });
    add("Diamond", diamond, 0.6f);
    add("BirdRedDead", birdDead);
    add("GameOverShow", gameOverShow);
    add("LevelUp", levelUp);
    add("ZoomMap", zoomMap, 0.5f);
    add("HelpDialog", helpDialog, 0.6f);
    for (int k = 0; k < 4; ++k) add("Snail" + std::to_string(k), [k] { return snailVoice(k); });
    add("SnailGot", snailGot, 0.65f);
    for (int k = 1; k <= 4; ++k) add("Jump" + std::to_string(k), [k] { return jump(k); });
    for (int k = 0; k < 20; ++k) add("Dead" + std::to_string(k), [k] { return dead(k); });
    add("FinishWin", finishWin);
    for (int c = 0; c < 60; ++c)
        add(
            "Voice" + std::to_string(c), [c] { return voice(c); }, 0.65f);
    add("HeroUnlock", heroUnlock, 0.65f);
    // Music by scheme number (7, the finish slow-down, paints nothing and keeps what plays).
    struct Loop {
        int scheme, root;
        bool minor;
        Wave wave;
        int pattern;
    };
    const Loop loops[] = {
        {0, -9, false, Wave::Bell, 0}, {1, -7, false, Wave::Sine, 1}, {2, -12, true, Wave::Bell, 2},
        {3, -5, false, Wave::Bell, 1}, {4, -10, true, Wave::Sine, 0}, {5, -4, false, Wave::Sine, 2},
        {6, -14, true, Wave::Bell, 1}, {8, -8, false, Wave::Sine, 0}, {9, -9, false, Wave::Sine, 2},
    };
    // `l` is captured by copy because `loops` is gone once this function returns, while the
    // recipes live on.
    for (const Loop& l : loops)
        add(
            "Music" + std::to_string(l.scheme), [l] { return musicLoop(l.root, l.minor, l.wave, l.pattern); },
            0.45f);
    return out;
}

// Writes the lowest byte first whatever the host's byte order: 0x1234 in two bytes becomes 34 12.
// `bytes` must not exceed 4, the width of `value`.
void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

const std::vector<SoundRecipe>& soundCatalogue() {
    // Built on the first call and not changed afterwards, so the pointers findSound() returns stay
    // valid until the program's static objects are destroyed.
    static const std::vector<SoundRecipe> catalogue = buildCatalogue();
    return catalogue;
}

const SoundRecipe* findSound(const std::string& name) {
    for (const SoundRecipe& recipe : soundCatalogue())
        if (recipe.name == name) return &recipe;
    return nullptr;
}

std::vector<int16_t> synthesize(const SoundRecipe& recipe) {
    Buffer b = recipe.make();
    float peak = 0;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    // A silent buffer gets gain 0 instead of a division by zero. A raw peak of 1.4 with a target
    // of 0.7 gives 0.5.
    const float gain = peak > 0 ? recipe.peak / peak : 0;
    // Two milliseconds in and eight out, so no clip starts or stops with a click.
    const size_t in = kSampleRate / 500, out = kSampleRate / 125;
    std::vector<int16_t> samples(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        float v = b[i] * gain;
        if (i < in) v *= static_cast<float>(i) / static_cast<float>(in);
        // `out` is 176 samples; the factor runs from 175/176 down to exactly 0 on the last sample.
        if (b.size() - i <= out) v *= static_cast<float>(b.size() - 1 - i) / static_cast<float>(out);
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
    return samples;
}

std::string wavBytes(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. A 1323-sample clip gives 36 + 2646 = 2682.
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, static_cast<uint32_t>(sampleRate), 4);
    putLe(out, static_cast<uint32_t>(sampleRate) * 2, 4);
    putLe(out, 2, 2);   // bytes per frame
    putLe(out, 16, 2);  // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (int16_t s : samples) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

bool writeSounds(const std::filesystem::path& assets, std::ostream& progress, std::string& why) {
    const std::filesystem::path folder = assets / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        why = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    for (const SoundRecipe& recipe : soundCatalogue()) {
        const std::filesystem::path file = folder / (recipe.name + ".wav");
        const std::string bytes = wavBytes(synthesize(recipe));
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings out errors still hidden in the buffer, and a failed open shows up
        // here too. Files written before the failure stay on disk.
        if (!out.flush()) {
            why = "cannot write " + file.string();
            return false;
        }
        progress << file.string() << '\n';
    }
    return true;
}

}  // namespace engine::content
