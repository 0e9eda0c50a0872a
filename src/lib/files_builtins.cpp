// Built-in routines for files, streams and paths, by registry name.
#include "lib/files_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

const BuiltinBinding* files_builtin_bindings() {
    static const BuiltinBinding list[] = {
        // Whole files.
        {"loadstr", bi_loadstr},
        {"wloadstr", bi_wloadstr},
        {"savestr", bi_savestr},
        {"wsavestr", bi_wsavestr},
        // Streams.
        {"fopen", bi_fopen},
        {"fclose", bi_fclose},
        {"feof", bi_feof},
        {"ferror", bi_ferror},
        {"fflush", bi_fflush},
        {"ftell", bi_ftell},
        {"fseek", bi_fseek},
        {"fgetpos", bi_fgetpos},
        {"fsetpos", bi_fsetpos},
        {"fread", bi_fread},
        {"fwrite", bi_fwrite},
        {"writestring", bi_writestring},
        {"readstring", bi_readstring},
        // Existence and paths.
        {"fileexists", bi_fileexists},
        {"directoryexists", bi_directoryexists},
        {"extractfilename", bi_extractfilename},
        {"extractfilepath", bi_extractfilepath},
        {"extractfiledrive", bi_extractfiledrive},
        {"extractfileext", bi_extractfileext},
        // Debug log and file dialogs.
        {"_debuglog", bi__debuglog},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
