#include "engine/steady_math.hpp"

#include <cmath>

namespace engine {

namespace {

// pi/2 in two parts (the first with its low bits zero), so that x - k * pi/2 loses nothing for the angles
// a game meets.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kSixthPi = 5.23598775598298815659e-01;
constexpr double kSqrt3 = 1.73205080756887719318e+00;
constexpr double kTanTwelfthPi = 2.67949192431122696e-01;

// Taylor series on |r| <= pi/4: the terms left out are below 1e-17.
double sinNear(double r) {
    const double r2 = r * r;
    double s = -7.6471637318198164759e-13;  // -1/17!
    s = s * r2 + 1.6059043836821614599e-10;
    s = s * r2 - 2.5052108385441718775e-08;
    s = s * r2 + 2.7557319223985890653e-06;
    s = s * r2 - 1.9841269841269841270e-04;
    s = s * r2 + 8.3333333333333333333e-03;
    s = s * r2 - 1.6666666666666666667e-01;
    return r + r * r2 * s;
}

double cosNear(double r) {
    const double r2 = r * r;
    double c = 4.7794773323873852974e-14;  // 1/16!
    c = c * r2 - 1.1470745597729724714e-11;
    c = c * r2 + 2.0876756987868098979e-09;
    c = c * r2 - 2.7557319223985890653e-07;
    c = c * r2 + 2.4801587301587301587e-05;
    c = c * r2 - 1.3888888888888888889e-03;
    c = c * r2 + 4.1666666666666666667e-02;
    c = c * r2 - 0.5;
    return 1.0 + r2 * c;
}

// sin (quadrant 0) or cos (quadrant 1) of x, by quarter turns.
double quarterTurns(double x, int shift) {
    if (!std::isfinite(x)) return x - x;
    const double k = std::floor(x * kTwoOverPi + 0.5);
    const double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    const long long q = static_cast<long long>(k) + shift;
    switch (((q % 4) + 4) % 4) {
        case 0:
            return sinNear(r);
        case 1:
            return cosNear(r);
        case 2:
            return -sinNear(r);
        default:
            return -cosNear(r);
    }
}

// atan on 0 <= t <= tan(pi/12), by its series (the terms left out are below 1e-17).
double atanNear(double t) {
    const double t2 = t * t;
    double s = 0;
    for (int n = 27; n >= 3; n -= 2) s = (n % 4 == 1 ? 1.0 : -1.0) / n + t2 * s;
    return t + t * t2 * s;
}

double atanPositive(double t) {
    if (t > 1) return kHalfPi - atanPositive(1 / t);
    if (t > kTanTwelfthPi) return kSixthPi + atanNear((t * kSqrt3 - 1) / (t + kSqrt3));
    return atanNear(t);
}

}  // namespace

double steadySin(double radians) {
    return quarterTurns(radians, 0);
}

double steadyCos(double radians) {
    return quarterTurns(radians, 1);
}

double steadyAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 0 && y == 0) return std::signbit(x) ? (std::signbit(y) ? -kPi : kPi) : y;
    if (x == 0) return y > 0 ? kHalfPi : -kHalfPi;
    if (std::isinf(x) || std::isinf(y)) return std::atan2(y, x);  // only limits: the same everywhere
    const double a = atanPositive(std::fabs(y / x));
    const double angle = x > 0 ? a : kPi - a;
    return std::signbit(y) ? -angle : angle;
}

}  // namespace engine
