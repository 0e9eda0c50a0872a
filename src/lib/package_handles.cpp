/*
 * Keeps open package archives in one process-wide handle table: adding moves an archive in and
 * returns its handle, find looks one up, and forget removes it.
 */
#include "lib/package_handles.h"

#include "lib/handle_table.h"

namespace zal {

namespace {

HandleTable<PackageArchive>& packages() {
    static HandleTable<PackageArchive> t;
    return t;
}

}  // namespace

uint32_t package_add(PackageArchive archive) {
    return packages().add(std::make_unique<PackageArchive>(std::move(archive)));
}

PackageArchive* package_find(double handle) { return packages().find(handle); }

void package_forget(double handle) { packages().take(handle); }

}  // namespace zal
