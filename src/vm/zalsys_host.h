// The services the runtime hands to its system library when it loads it.
#pragma once
#include "zalsys/zalsys_services.h"

namespace zal {

const ZalSysServices* zalsys_services();

}  // namespace zal
