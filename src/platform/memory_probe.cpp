/*
 * Reads /proc/self/maps for the mapping that holds an address and reports whether its permissions
 * include 'w'. It gives false if the file cannot be opened or if no mapping holds the address.
 */
#include "platform/memory_probe.h"

#include <cinttypes>
#include <cstdio>

namespace zal {

// /proc/self/maps lists each mapping as "start-end perms ...", in address
// order.
bool address_writable(uintptr_t address) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return false;
    bool writable = false;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        uintmax_t start = 0, end = 0;
        char perms[5] = {};
        if (std::sscanf(line, "%jx-%jx %4s", &start, &end, perms) != 3) continue;
        // No later mapping can hold the address.
        if (address < start) break;
        if (address < end) {
            writable = perms[1] == 'w';
            break;
        }
    }
    std::fclose(maps);
    return writable;
}

}  // namespace zal
