// Open package archives by handle: small non-zero numbers never given out
// twice, so a closed, stale or made-up handle finds no package.
#pragma once
#include <cstdint>

#include "lib/package_archive.h"

namespace zal {

uint32_t package_add(PackageArchive archive);
PackageArchive* package_find(double handle);
void package_forget(double handle);

}  // namespace zal
