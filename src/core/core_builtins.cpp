// Built-in routines of this subsystem, by registry name.
#include "core/core_handlers.h"
#include "core/core_hooks.h"
#include "core/element_nodes.h"
#include "registry/builtin_bind.h"

namespace zal {

// Returns a table of registry names and their handlers. The names keep their own case, so
// upper-case entries such as LOCAL sit beside lower-case ones such as public.
const BuiltinBinding* core_builtin_bindings() {
    // Every call runs install_core_hooks before handing out the table, so fetching the table also
    // installs the hooks.
    install_core_hooks();
    // Static, so the returned pointer stays valid after the function returns; the pair of nulls
    // marks the end for readers of the table.
    static const BuiltinBinding list[] = {
        {"LOCAL", bi_local},
        {"GLOBAL", bi_global},
        {"NGLOBAL", bi_nglobal},
        {"PROTECT", bi_protect},
        {"UNPROTECT", bi_unprotect},
        {"STATIC", bi_static},
        {"public", bi_public},
        {"private", bi_private},
        {"ReadWrite", bi_readwrite},
        {"__NOEXPLICITCHECK", bi_noexplicitcheck},
        {"getvar", bi_getvar},
        {"setvar", bi_setvar},
        {"varexists", bi_varexists},
        {"isvalidvar", bi_isvalidvar},
        {"vartype", bi_vartype},
        {"ltype", bi_ltype},
        {"empty", bi_empty},
        {"isarray", bi_isarray},
        {"isstruct", bi_isstruct},
        {"ismatrix", bi_ismatrix},
        {"ispointer", bi_ispointer},
        {"vmax", bi_vmax},
        {"variables", bi_variables},
        {"struct", bi_struct},
        {"restruct", bi_restruct},
        {"type", bi_type},
        {"dim", bi_dim},
        {"sdim", bi_sdim},
        {"tdim", bi_tdim},
        {"redim", bi_redim},
        {"columnmajor", bi_columnmajor},
        {"rowmajor", bi_rowmajor},
        {"clear", bi_clear},
        {"__offset", bi_offset},
        {"__offset1", bi_offset1},
        {"list", bi_list},
        {"add", bi_add},
        {"addlist", bi_addlist},
        {"ins", bi_ins},
        {"del", bi_del},
        {"delall", bi_delall},
        {"count", bi_count},
        {"first", bi_first},
        {"last", bi_last},
        {"next", bi_next},
        {"prev", bi_prev},
        {"isfirst", bi_isfirst},
        {"islast", bi_islast},
        {"islist", bi_islist},
        {"lpos", bi_lpos},
        {"goto", bi_goto},
        {"lmove", bi_lmove},
        {"pop", bi_pop},
        {"find", bi_find},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
