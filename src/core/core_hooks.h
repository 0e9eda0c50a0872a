// The services the data model installs into the machine's hook table.
#pragma once

namespace zal {

// Idempotent; called when start-up asks for the core's built-ins.
void install_core_hooks();

}  // namespace zal
