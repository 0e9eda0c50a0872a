// The routines of the conversion built-ins between lists, arrays, texts,
// structures and matrices, with list sorting, cutting and copying and fill.
#pragma once

namespace zal {

struct Node;

// Texts and lists (convert_strings.cpp)
void bi_strtolist(Node*);
void bi_strtolistex(Node*);
void bi_listtostr(Node*);
// Arrays and C arrays (convert_arrays.cpp)
void bi_arraytolist(Node*);
void bi_listtoarray(Node*);
void bi_carraytolist(Node*);
void bi_freecarray(Node*);
// Structures (convert_structures.cpp)
void bi_structtolist(Node*);
void bi_listtostruct(Node*);
void bi_structdeftolist(Node*);
// Matrices (convert_matrices.cpp)
void bi_matrixtostring(Node*);
void bi_stringtomatrix(Node*);
void bi_matrixtoarray(Node*);
// Sorting, cutting and copying lists (list_sort.cpp, list_copy.cpp)
void bi_sort(Node*);
void bi_split(Node*);
void bi_lcopy(Node*);
void bi_lcopyex(Node*);
void bi_copy(Node*);
// fill (fill_values.cpp)
void bi_fill(Node*);

}  // namespace zal
