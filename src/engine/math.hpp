#pragma once

#include <climits>

#include "engine/vec.hpp"

namespace engine {

/// a + (b - a) * t with t clamped to [0, 1]; exactly a at 0 and b at 1 (a finished ease pins its target).
inline float lerp(float a, float b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

/// a + b, held at the ends of the int range instead of overflowing (counters read from outside).
inline int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

}  // namespace engine
