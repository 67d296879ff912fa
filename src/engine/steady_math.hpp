#pragma once

namespace engine {

// Sine, cosine and arc tangent for the simulation, made of additions, multiplications, divisions and
// square roots alone: IEEE arithmetic rounds those the same on every machine (the build forbids fusing
// them, -ffp-contract=off), while the C library's versions differ between platforms (glibc, the browser's
// musl) and even between CPUs (glibc picks fused code where the CPU has it). Accurate to a few units in the
// last place of a double.
double steadySin(double radians);
double steadyCos(double radians);
double steadyAtan2(double y, double x);

}  // namespace engine
