#pragma once

#include <cstdint>
#include <random>

namespace engine {

/// The engine's random numbers: seedable, so a headless run with a seed replays exactly.
class Random {
  public:
    explicit Random(uint64_t seed = 5489u) : engine_(seed) {}
    void seed(uint64_t seed) { engine_.seed(seed); }
    /// A whole 64-bit draw (the seed of a recorded run).
    uint64_t draw() { return engine_(); }

    /// An integer in [min, maxExclusive); `min` when the range is empty.
    int range(int min, int maxExclusive);
    /// A float in [min, maxInclusive].
    float range(float min, float maxInclusive);
    /// A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

}  // namespace engine
