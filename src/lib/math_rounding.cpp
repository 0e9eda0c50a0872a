// Rounding and truncation, to whole numbers or to a number of decimal
// digits (negative digits round to tens, hundreds ...), and int.
#include <cmath>

#include "lib/lib_handlers.h"
#include "lib/math_args.h"

namespace zal {

namespace {

// Absorbs the representation error of values such as 2.9999999999999996
// that stand for whole numbers.
constexpr double kTruncTolerance = 1e-12;

double scale_of(const Cell& digits) { return std::pow(10.0, arg_signed(digits)); }

}  // namespace

// An exact half goes toward positive infinity; the result stays in the
// signed 64-bit range (NaN gives 0).
void bi_round(Node*) {
    ArgCells args(1);
    push_number(static_cast<double>(to_int64(std::floor(arg_number(args[0]) + 0.5))));
}

void bi_roundex(Node*) {
    ArgCells args(2);
    double scale = scale_of(args[1]);
    push_number(std::floor(arg_number(args[0]) * scale + 0.5) / scale);
}

void bi_trunc(Node*) {
    ArgCells args(1);
    double x = arg_number(args[0]);
    push_number(std::trunc(x >= 0 ? x + kTruncTolerance : x - kTruncTolerance));
}

// Rounds down (toward negative infinity), unlike trunc.
void bi_truncex(Node*) {
    ArgCells args(2);
    double scale = scale_of(args[1]);
    push_number(std::floor(arg_number(args[0]) * scale) / scale);
}

void bi_int(Node*) {
    ArgCells args(1);
    push_number(arg_number(args[0]));
}

}  // namespace zal
