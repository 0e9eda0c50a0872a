// Elementary functions: the C library's results, domain errors included
// (NaN or infinity, never a runtime error).
#include <cmath>

#include "lib/lib_handlers.h"
#include "lib/math_args.h"

namespace zal {

namespace {

// Each wrapper reads exactly its declared number of argument cells and converts each to a number
// by the value rules. It pushes the one double that F returns unchecked, so NaN or infinity
// becomes the result.
template <double (*F)(double)>
void unary(Node*) {
    ArgCells args(1);
    push_number(F(arg_number(args[0])));
}

// Arguments reach F in cell order, so for atan2 the first argument is y and the second x. For
// example, atan2(1, 0) gives pi/2, about 1.5708.
template <double (*F)(double, double)>
void binary(Node*) {
    ArgCells args(2);
    push_number(F(arg_number(args[0]), arg_number(args[1])));
}

// Each cmath call is wrapped in one plain, non-overloaded function so its address can be a
// template argument. Standard library functions cannot portably be named by address.
double negate(double x) { return -x; }
double c_abs(double x) { return std::fabs(x); }
double c_sqrt(double x) { return std::sqrt(x); }
double c_exp(double x) { return std::exp(x); }
// log(0) gives minus infinity and log(-1) gives NaN; both are pushed like any other value.
double c_log(double x) { return std::log(x); }
double c_log10(double x) { return std::log10(x); }
// A negative base with a non-whole exponent, such as pow(-8, 1.0/3), gives NaN rather than -2.
double c_pow(double x, double y) { return std::pow(x, y); }
double c_hypot(double x, double y) { return std::hypot(x, y); }
double c_sin(double x) { return std::sin(x); }
double c_cos(double x) { return std::cos(x); }
double c_tan(double x) { return std::tan(x); }
double c_asin(double x) { return std::asin(x); }
double c_acos(double x) { return std::acos(x); }
double c_atan(double x) { return std::atan(x); }
double c_atan2(double y, double x) { return std::atan2(y, x); }
double c_sinh(double x) { return std::sinh(x); }
double c_cosh(double x) { return std::cosh(x); }
double c_tanh(double x) { return std::tanh(x); }
// floor and ceil keep the double, so results are not limited to the 32-bit range.
double c_floor(double x) { return std::floor(x); }
double c_ceil(double x) { return std::ceil(x); }

}  // namespace

// The handler's node is passed through, but the wrappers never use it.
void bi_abs(Node* n) { unary<c_abs>(n); }
void bi_chgsign(Node* n) { unary<negate>(n); }
void bi_sqrt(Node* n) { unary<c_sqrt>(n); }
void bi_exp(Node* n) { unary<c_exp>(n); }
void bi_log(Node* n) { unary<c_log>(n); }
void bi_log10(Node* n) { unary<c_log10>(n); }
void bi_pow(Node* n) { binary<c_pow>(n); }
void bi_hypot(Node* n) { binary<c_hypot>(n); }
void bi_sin(Node* n) { unary<c_sin>(n); }
void bi_cos(Node* n) { unary<c_cos>(n); }
void bi_tan(Node* n) { unary<c_tan>(n); }
void bi_asin(Node* n) { unary<c_asin>(n); }
void bi_acos(Node* n) { unary<c_acos>(n); }
void bi_atan(Node* n) { unary<c_atan>(n); }
void bi_atan2(Node* n) { binary<c_atan2>(n); }
void bi_sinh(Node* n) { unary<c_sinh>(n); }
void bi_cosh(Node* n) { unary<c_cosh>(n); }
void bi_tanh(Node* n) { unary<c_tanh>(n); }
void bi_floor(Node* n) { unary<c_floor>(n); }
void bi_ceil(Node* n) { unary<c_ceil>(n); }

}  // namespace zal
