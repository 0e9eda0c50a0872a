// Built-in routines for package archives, by registry name.
#include "lib/package_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

// Returns a table pairing each registry name with its routine. The final entry, with both fields
// null, marks the end, so a reader walks the table until it meets a null name rather than using a
// count.
const BuiltinBinding* package_builtin_bindings() {
    // Because the array is static, it outlives the call and every call returns the same table.
    static const BuiltinBinding list[] = {
        {"openpackage", bi_openpackage},
        {"closepackage", bi_closepackage},
        {"savepackage", bi_savepackage},
        {"packagechanged", bi_packagechanged},
        {"addfiletopackage", bi_addfiletopackage},
        {"addfiletopackageex", bi_addfiletopackageex},
        {"deletefilefrompackage", bi_deletefilefrompackage},
        {"packagefileexists", bi_packagefileexists},
        {"packagefilesize", bi_packagefilesize},
        {"packagefiles", bi_packagefiles},
        {"loadpackagefile", bi_loadpackagefile},
        {"wloadpackagefile", bi_wloadpackagefile},
        {"extractfilefrompackage", bi_extractfilefrompackage},
        {"extractfilefrompackageex", bi_extractfilefrompackageex},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
