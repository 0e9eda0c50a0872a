// Open package archives by handle (see handle_table.h: a closed, stale or
// made-up handle finds no package).
#pragma once
#include <cstdint>

#include "lib/package_archive.h"

namespace zal {

uint32_t package_add(PackageArchive archive);
PackageArchive* package_find(double handle);
void package_forget(double handle);

}  // namespace zal
