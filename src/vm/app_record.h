// Program images: creation, the application list, procedure records and
// lookups by signature.
#pragma once
#include "vm/machine.h"

namespace zal {

// A zeroed image with its private heap, bottom cell and global sentinel,
// linked at the tail of the application list. Null when no heap is left.
App* app_create(const char* name, const char* path, int32_t run_mode);
// An image started inside another one (eval run modes other than 0 and
// -4): its record, nodes and procedures come from the parent's heap, and
// it runs on the parent's parameter stack and global list. Freeing it
// releases only what it made itself. Null without a parent.
App* app_create_nested(App* parent, const char* name, const char* path, int32_t run_mode);
// Unloads at once: unlinks the image, clears its lists and destroys its
// heap. An image whose code is running is unlinked now and released when
// its last activation returns.
void app_free(App* app);
// Releases the lists and heap of an unlinked image (no code of it runs).
void release_app_now(App* app);
// True when the address is a loaded application record.
bool app_is_loaded(const App* app);

// Adds a procedure record (signature copied); null when the table is full.
ProcRecord* app_add_procedure(App* app, const char* signature, Node* start);
// Lookup by signature in definition order: a name without '(' matches the
// name part; a signature matches up to its comma for functions, whole text
// for procedures.
ProcRecord* app_find_procedure(App* app, const char* wanted);
// The procedure whose STARTPROC node this is, in any loaded application.
ProcRecord* procedure_of_start(const Node* start, App** owner = nullptr);
App* app_of_start(const Node* start);

// A fresh empty scope sentinel from the application heap.
Var* new_scope_sentinel(App* app);

}  // namespace zal
