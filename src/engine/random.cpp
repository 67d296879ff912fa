#include "engine/random.hpp"

namespace engine {

int Random::range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> dist(min, maxExclusive - 1);
    return dist(engine_);
}

float Random::range(float min, float maxInclusive) {
    if (maxInclusive <= min) return min;
    // 24 bits of the generator map evenly onto [0, 1], both ends included.
    const uint64_t bits = engine_() >> 40;
    const float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return min + (maxInclusive - min) * t;
}

}  // namespace engine
