// The names file CC.TXT: every procedure, built-in and define name, one a
// line, for editors that complete names.
#include <cstdio>
#include "compiler/defines.h"
#include "host/loader_internal.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/paths.h"

namespace zal {

void append_names_file(const ProgramTables& tables) {
    FILE* f = std::fopen(resolve_path(root_file("CC.TXT")).c_str(), "ab");
    if (f == nullptr) return;
    for (size_t i = 0; i < tables.procs.size(); ++i) std::fprintf(f, "%s\n", tables.procs[i].name.c_str());
    for (int i = 0; i < registry_count(); ++i)
        if (const char* name = registry_entry(i).name) std::fprintf(f, "%s\n", name);
    for_each_define([f](const Define& d) { std::fprintf(f, "%s\n", d.name.c_str()); });
    std::fclose(f);
}

}  // namespace zal
