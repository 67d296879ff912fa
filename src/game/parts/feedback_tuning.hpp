#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/vec.hpp"

namespace engine {

class Resources;

/// One kind of particle burst. Speeds in world units per second, sizes in world units, times in seconds of
/// game time, angles in degrees (0 is the world's +x, counter-clockwise).
struct BurstTuning {
    int count = 24;
    float speedMin = 2, speedMax = 5;
    float lifeMin = 0.4f, lifeMax = 0.8f;
    float sizeMin = 0.08f, sizeMax = 0.18f;
    /// Pull along world y per second squared (negative falls).
    float gravity = -6;
    /// The cone the particles leave in: its centre direction and full width.
    float direction = 90, spread = 360;
    /// Turns per second at most, either way.
    float spin = 2;
    /// Picked from at random; empty means the colours of the event (a character's).
    std::vector<Color> colors;
};

/// Every timing and look of the play feedback, read from the resource "Effects". Any missing or broken
/// field keeps the value below, with an error line naming the file and the field.
struct FeedbackTuning {
    float popSeconds = 0.22f, popScale = 1.7f;
    float squashSeconds = 0.18f, squashAmount = 0.3f;
    float scoreSeconds = 0.75f, scoreRise = 160, scoreFontSize = 72;
    Color scoreColor{1, 1, 1, 1}, scoreMutedColor{0.78f, 0.80f, 0.86f, 1};
    float shakeSeconds = 0.3f, shakeAmplitude = 0.16f;
    float flashSeconds = 0.3f, flashAlpha = 0.55f;
    Color flashColor{1, 1, 1, 1};
    float toastSeconds = 2.6f, toastFade = 0.4f;
    /// The death marker waits this long after the fall, then fades in.
    float markerDelay = 0.3f, markerFade = 0.15f;
    /// Particles that can fly at once; a burst beyond it reuses the oldest.
    int poolSize = 160;
    BurstTuning fall, finish, lift, muted;
    /// Body and accent colour of each character, by number; the snail's.
    std::vector<std::array<Color, 2>> characterColors;
    std::array<Color, 2> snailColors{Color{0.55f, 0.80f, 0.35f, 1}, Color{0.95f, 0.80f, 0.45f, 1}};

    /// The tuning in `text` (JSON) over the defaults; `source` names the file in error lines.
    static FeedbackTuning parse(std::string_view text, std::string_view source);
    /// The tuning of the resource `path`; the defaults (with an error line) when it is missing.
    static FeedbackTuning load(const Resources& resources, std::string_view path = "Effects");
};

}  // namespace engine
