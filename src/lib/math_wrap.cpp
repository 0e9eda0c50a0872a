// wrap (value, low, high, mode): mode 0 clamps into low .. high; any other
// mode folds a value below low to high - value, then one above high to
// value - high + low.
#include "lib/lib_handlers.h"
#include "lib/math_args.h"

namespace zal {

void bi_wrap(Node*) {
    ArgCells args(4);
    double value = arg_number(args[0]);
    double low = arg_number(args[1]);
    double high = arg_number(args[2]);
    if (arg_signed(args[3]) == 0) {
        if (value < low) value = low;
        else if (value > high) value = high;
    } else {
        if (value < low) value = high - value;
        if (value > high) value = value - high + low;
    }
    push_number(value);
}

}  // namespace zal
