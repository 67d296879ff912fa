// The simulation's own sine, cosine and arc tangent: as accurate as the C library's, and made of operations
// that round the same everywhere, so their bits are fixed here for every platform.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/math.hpp"
#include "engine/steady_math.hpp"

namespace engine {
namespace {

TEST(SteadyMath, AgreesWithTheCLibraryToTheLastFewBits) {
    for (double x = -40.0; x <= 40.0; x += 0.0137) {
        EXPECT_NEAR(steadySin(x), std::sin(x), 1e-15) << x;
        EXPECT_NEAR(steadyCos(x), std::cos(x), 1e-15) << x;
    }
    for (double y = -3.0; y <= 3.0; y += 0.173)
        for (double x = -3.0; x <= 3.0; x += 0.219) EXPECT_NEAR(steadyAtan2(y, x), std::atan2(y, x), 2e-15);
    const double edges[][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0, 0}, {-0.0, -1}, {1, 1}, {-1, -1}};
    for (const auto& e : edges) EXPECT_DOUBLE_EQ(steadyAtan2(e[0], e[1]), std::atan2(e[0], e[1]));
    EXPECT_EQ(steadySin(0.0), 0.0);
    EXPECT_EQ(steadyCos(0.0), 1.0);
}

TEST(SteadyMath, TheBitsAreTheSameOnEveryPlatform) {
    struct Fixed {
        double value;
        uint64_t bits;
    };
    // Worked out once; any platform whose arithmetic rounds otherwise, or a build that fuses, fails here.
    const Fixed fixed[] = {
        {steadySin(0.7), 0x3fe49d6e694619b8ull},
        {steadyCos(0.7), 0x3fe87996529f9d93ull},
        {steadySin(std::numbers::pi / 4), 0x3fe6a09e667f3bccull},
        {steadyAtan2(0.3, -2.5), 0x40082d642d289d64ull},
        // Two that a build fusing multiply-adds gets wrong by a bit.
        {steadySin(331 * 0.000731), 0x3fceab70e0b10446ull},
        {steadySin(605 * 0.000731), 0x3fdb640055a34dceull},
    };
    for (const Fixed& f : fixed)
        EXPECT_EQ(std::bit_cast<uint64_t>(f.value), f.bits) << std::hexfloat << f.value;
}

TEST(SteadyMath, QuarterTurnsStillReadBackExactly) {
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 450.0f})
        EXPECT_EQ(Quat::fromEulerZ(degrees).eulerZ(), std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f))
            << degrees;
}

}  // namespace
}  // namespace engine
