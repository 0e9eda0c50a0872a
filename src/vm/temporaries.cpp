// Temporaries: blocks made while an expression runs that live until the
// call level that made them ends.
#include <vector>
#include "core/object_lifetime.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

Temporary* add_temporary(App* app, void* block, long level) {
    if (!block) return nullptr;
    auto* t = static_cast<Temporary*>(arena::alloc(app->heap, sizeof(Temporary)));
    if (!t) return nullptr;
    t->block = block;
    t->is_object = 0;
    t->level = level < 0 ? app->call_depth : static_cast<uint32_t>(level);
    t->older = app->temporaries;
    if (t->older) t->older->newer = t;
    app->temporaries = t;
    return t;
}

static void unlink_temporary(App* app, Temporary* t) {
    if (t->newer) t->newer->older = t->older; else app->temporaries = t->older;
    if (t->older) t->older->newer = t->newer;
}

// Frees the entries of this level and of deeper levels (a deeper level's
// entries are leftovers of calls that have ended). Objects are destroyed
// after the walk: their destructors run code that adds and frees entries.
void free_temporaries(App* app, uint32_t level) {
    std::vector<Var*> objects;
    Temporary* t = app->temporaries;
    while (t) {
        Temporary* older = t->older;
        if (t->level >= level) {
            unlink_temporary(app, t);
            if (t->is_object) objects.push_back(static_cast<Var*>(t->block));
            else arena::free(t->block);
            arena::free(t);
        }
        t = older;
    }
    for (Var* head : objects) object_destroy_head(head);
}

static Temporary* find_result_object(App* app, Var* head) {
    for (Temporary* t = app->temporaries; t; t = t->older)
        if (t->is_object && t->block == head) return t;
    return nullptr;
}

void add_result_object(App* app, Var* head, long level) {
    if (Temporary* t = add_temporary(app, head, level)) t->is_object = 1;
}

bool move_result_object(App* app, Var* head, long level) {
    Temporary* t = find_result_object(app, head);
    if (!t) return false;
    t->level = static_cast<uint32_t>(level);
    return true;
}

bool claim_result_object(App* app, Var* head) {
    Temporary* t = find_result_object(app, head);
    if (!t) return false;
    unlink_temporary(app, t);
    arena::free(t);
    return true;
}

void destroy_result_object(App* app, Var* head) {
    if (claim_result_object(app, head)) object_destroy_head(head);
}

char* new_temp_text(size_t length) {
    auto* p = static_cast<char*>(arena::alloc(vm.app->heap, length + 1));
    if (p) add_temporary(vm.app, p);
    return p;
}

char16_t* new_temp_wide(size_t length) {
    auto* p = static_cast<char16_t*>(arena::alloc(vm.app->heap, (length + 1) * sizeof(char16_t)));
    if (p) add_temporary(vm.app, p);
    return p;
}

}  // namespace zal
