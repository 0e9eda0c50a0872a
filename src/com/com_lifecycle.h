// COM for the process: initialised at start-up, and at shut-down every
// object and array still held released, then uninitialised.
#pragma once

namespace zal::com {

void com_start_up();
void com_shut_down();

}  // namespace zal::com
