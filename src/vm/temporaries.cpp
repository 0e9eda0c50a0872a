// Temporaries: blocks made while an expression runs that live until the
// call level that made them ends.
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

Temporary* add_temporary(App* app, void* block, long level) {
    if (!block) return nullptr;
    auto* t = static_cast<Temporary*>(arena::alloc(app->heap, sizeof(Temporary)));
    if (!t) return nullptr;
    t->block = block;
    t->level = level < 0 ? app->call_depth : static_cast<uint32_t>(level);
    t->older = app->temporaries;
    if (t->older) t->older->newer = t;
    app->temporaries = t;
    return t;
}

// Frees the entries of this level and of deeper levels (a deeper level's
// entries are leftovers of calls that have ended).
void free_temporaries(App* app, uint32_t level) {
    Temporary* t = app->temporaries;
    while (t) {
        Temporary* older = t->older;
        if (t->level >= level) {
            if (t->newer) t->newer->older = older; else app->temporaries = older;
            if (older) older->newer = t->newer;
            arena::free(t->block);
            arena::free(t);
        }
        t = older;
    }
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
