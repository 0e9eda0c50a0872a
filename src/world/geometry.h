// The small geometry library: angles of vectors, the two cosine tables.
#pragma once

namespace zal::world {

constexpr double kPi = 3.14159265359;
constexpr double kDegToRad = 3.14159265359 / 180;
constexpr double kRadToDeg = 57.29577951307855;

// Angle of the vector (dx, dy) in radians, 0 .. 2 pi, y growing downwards.
double vector_angle(double dx, double dy);
double cos256(int step);
double cos360(int degrees);   // 0..360
// Brings a value into 0..360 by adding or subtracting 360.
double wrap_degrees(double a);

}  // namespace zal::world
