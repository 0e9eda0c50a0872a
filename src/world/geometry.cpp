/*
 * Angle and cosine helpers for the world. Two cosine tables, one with 256 steps per turn and one
 * per whole degree from 0 to 360, are built once on first use through a function-local static in
 * tables().
 */
#include "world/geometry.h"

#include <cmath>

namespace zal::world {

namespace {

struct Tables {
    double by_step[256];
    double by_degree[361];
    Tables() {
        for (int i = 0; i < 256; ++i) by_step[i] = std::cos(i * 6.28318530718 / 256);
        for (int i = 0; i <= 360; ++i) by_degree[i] = std::cos(i / kRadToDeg);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

double vector_angle(double dx, double dy) {
    if (dx == 0 && dy == 0) return 0;
    // A vertical vector has an angle of pi/2 when pointing down, because y grows downwards.
    if (dx == 0) return dy > 0 ? kPi / 2 : 3 * kPi / 2;
    if (dy == 0) return dx > 0 ? 0 : kPi;
    double a = std::atan(dy / dx);
    if (dx < 0) a += kPi;
    else if (dy < 0) a += 2 * kPi;
    return a;
}

// Masking wraps any step, negative ones included: -1 reads entry 255.
double cos256(int step) { return tables().by_step[static_cast<unsigned>(step) & 255]; }

double cos360(int degrees) {
    // Degrees outside 0..360 give 0 instead of wrapping; wrap_degrees can bring a value into range
    // first.
    if (degrees < 0 || degrees > 360) return 0;
    return tables().by_degree[degrees];
}

double wrap_degrees(double a) {
    if (!std::isfinite(a)) return 0;
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    return a;
}

}  // namespace zal::world
