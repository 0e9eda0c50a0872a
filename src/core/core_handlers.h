// Routines of the data model's built-ins, by family. Each takes its
// arguments from the parameter stack.
#pragma once

namespace zal {

struct Node;

// Declarations (var_declarations.cpp)
void bi_local(Node*);
void bi_global(Node*);
void bi_nglobal(Node*);
void bi_protect(Node*);
void bi_unprotect(Node*);
void bi_static(Node*);
void bi_public(Node*);
void bi_private(Node*);
void bi_readwrite(Node*);
void bi_noexplicitcheck(Node*);

// Variable queries (var_queries.cpp)
void bi_getvar(Node*);
void bi_setvar(Node*);
void bi_varexists(Node*);
void bi_isvalidvar(Node*);
void bi_vartype(Node*);
void bi_ltype(Node*);
void bi_empty(Node*);
void bi_isarray(Node*);
void bi_isstruct(Node*);
void bi_ismatrix(Node*);
void bi_ispointer(Node*);
void bi_vmax(Node*);
void bi_variables(Node*);

// Structures and arrays (struct_decl.cpp, array_decl.cpp)
void bi_struct(Node*);
void bi_restruct(Node*);
void bi_type(Node*);
void bi_dim(Node*);
void bi_sdim(Node*);
void bi_tdim(Node*);
void bi_redim(Node*);
void bi_columnmajor(Node*);
void bi_rowmajor(Node*);
void bi_clear(Node*);

// Lists (list_builtins.cpp)
void bi_list(Node*);
void bi_add(Node*);
void bi_addlist(Node*);
void bi_ins(Node*);
void bi_del(Node*);
void bi_delall(Node*);
void bi_count(Node*);
void bi_first(Node*);
void bi_last(Node*);
void bi_next(Node*);
void bi_prev(Node*);
void bi_isfirst(Node*);
void bi_islast(Node*);
void bi_islist(Node*);
void bi_lpos(Node*);
void bi_goto(Node*);
void bi_lmove(Node*);
void bi_pop(Node*);
void bi_find(Node*);

}  // namespace zal
