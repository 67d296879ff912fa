#include "engine/vec.hpp"

#include <numbers>

#include "engine/steady_math.hpp"

namespace engine {

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

Quat Quat::fromEulerZ(float degrees) {
    // Exact values for the quarter turns so that angles read back as exactly 0, 90, 180 or 270.
    const double half = static_cast<double>(degrees) * kDegToRad * 0.5;
    double wrapped = std::fmod(static_cast<double>(degrees), 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const float s = static_cast<float>(steadySin(half));
    const float c = static_cast<float>(steadyCos(half));
    if (wrapped == 0.0) return identity();
    return {0, 0, s, c};
}

float Quat::eulerZ() const {
    // Rotation about z of a quaternion that may also carry x/y parts: the standard yaw-pitch-roll read-back.
    const double siny = 2.0 * (static_cast<double>(w) * z + static_cast<double>(x) * y);
    const double cosy = 1.0 - 2.0 * (static_cast<double>(y) * y + static_cast<double>(z) * z);
    double degrees = steadyAtan2(siny, cosy) / kDegToRad;
    if (degrees < 0) degrees += 360.0;
    if (degrees >= 360.0) degrees -= 360.0;
    // Round away float noise so that quarter turns built from exact angles compare equal.
    const double rounded = std::round(degrees * 10000.0) / 10000.0;
    float result = static_cast<float>(rounded);
    if (result >= 360.0f) result = 0.0f;
    return result;
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0) return identity();
    return {x / n, y / n, z / n, w / n};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    // v' = q v q*, expanded.
    const Vec3 u{x, y, z};
    const float s = w;
    const float dotUV = u.x * v.x + u.y * v.y + u.z * v.z;
    const float dotUU = u.x * u.x + u.y * u.y + u.z * u.z;
    const Vec3 cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return u * (2.0f * dotUV) + v * (s * s - dotUU) + cross * (2.0f * s);
}

}  // namespace engine
