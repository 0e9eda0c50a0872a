// Built-in routines of the conversions, by registry name.
#include "lib/convert_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

// Gives the conversion built-ins as one table that pairs each registry name with its handler
// routine. The entry whose name and routine are both null marks the end of the table, since no
// count is returned with it.
const BuiltinBinding* convert_builtin_bindings() {
    // Static storage, so the table is built once and the returned pointer stays valid for the
    // whole program.
    static const BuiltinBinding list[] = {
        {"strtolist", bi_strtolist},
        {"strtolistex", bi_strtolistex},
        {"listtostr", bi_listtostr},
        {"arraytolist", bi_arraytolist},
        {"listtoarray", bi_listtoarray},
        {"carraytolist", bi_carraytolist},
        {"freecarray", bi_freecarray},
        {"structtolist", bi_structtolist},
        {"listtostruct", bi_listtostruct},
        {"structdeftolist", bi_structdeftolist},
        {"matrixtostring", bi_matrixtostring},
        {"stringtomatrix", bi_stringtomatrix},
        {"matrixtoarray", bi_matrixtoarray},
        {"sort", bi_sort},
        {"split", bi_split},
        {"lcopy", bi_lcopy},
        {"lcopyex", bi_lcopyex},
        {"copy", bi_copy},
        {"fill", bi_fill},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
