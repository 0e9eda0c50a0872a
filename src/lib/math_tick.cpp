// tick: milliseconds since start, wrapping at 2^32 like the device's counter.
#include "lib/lib_handlers.h"
#include "lib/math_args.h"
#include "platform/clock.h"

namespace zal {

void bi_tick(Node*) { push_unsigned(tick_ms()); }

}  // namespace zal
