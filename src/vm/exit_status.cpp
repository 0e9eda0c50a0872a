/*
 * A one-way flag: once note_failure runs, exit_status returns 1.
 */
#include "vm/exit_status.h"

namespace zal {

namespace {
bool g_failed = false;
}

void note_failure() { g_failed = true; }
int exit_status() { return g_failed ? 1 : 0; }

}  // namespace zal
