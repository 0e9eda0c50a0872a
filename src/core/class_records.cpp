/*
 * Keeps each application's classes as a chained list of upper-cased records. Methods are found by
 * building "__CLASSCODE_<CLASS>.<signature>" and searching the application's procedures, climbing
 * the base chain and then each parent application, both bounded by kMaxClassDepth. The relaxed
 * form retries with zeroed digits, and find_class_procedure searches from the running application.
 */
#include "core/class_records.h"

#include "core/class_hooks.h"
#include "platform/arena.h"
#include "platform/text.h"
#include "registry/registry.h"
#include "vm/app_record.h"

namespace zal {

ClassRecord* class_record_add(App* app, std::string_view name, std::string_view base) {
    if (!app || name.empty()) return nullptr;
    std::string upper = upper_ascii(name);
    std::string upper_base = upper_ascii(base);
    uint32_t hash = name_hash(upper);
    ClassRecord* record = class_record_find(app, hash);
    if (!record) {
        record = static_cast<ClassRecord*>(arena::alloc(app->heap, sizeof(ClassRecord)));
        if (!record) return nullptr;
        record->name = arena::strdup(app->heap, upper.c_str());
        record->hash = hash;
        // New records go at the tail to keep declaration order; a repeated name reuses its record.
        ClassRecord** tail = &app->classes;
        while (*tail) tail = &(*tail)->next;
        *tail = record;
    }
    // An empty base, or one naming the class itself, leaves the stored base unchanged, so a class
    // never records itself as its own base.
    if (!upper_base.empty() && upper_base != upper) {
        arena::free(record->base);
        record->base = arena::strdup(app->heap, upper_base.c_str());
    }
    return record;
}

ClassRecord* class_record_find(const App* app, uint32_t hash) {
    for (ClassRecord* c = app ? app->classes : nullptr; c; c = c->next)
        if (c->hash == hash) return c;
    return nullptr;
}

// Inheritance chains are short; the bound only stops a cycle that two
// declarations of one name could make.
constexpr int kMaxClassDepth = 64;

Node* class_method(App* app, uint32_t class_hash, const char* signature) {
    for (int apps = 0; app && apps < kMaxClassDepth; app = app->parent, ++apps) {
        ClassRecord* c = class_record_find(app, class_hash);
        for (int depth = 0; c && depth < kMaxClassDepth; ++depth) {
            std::string wanted = std::string("__CLASSCODE_") + c->name + "." + signature;
            if (ProcRecord* p = app_find_procedure(app, wanted.c_str())) return p->start;
            // Each step rehashes the base name; a base not declared in this application ends the
            // chain there.
            c = c->base ? class_record_find(app, name_hash(c->base)) : nullptr;
        }
    }
    return nullptr;
}

Node* class_method_relaxed(App* app, uint32_t class_hash, const std::string& signature) {
    if (Node* n = class_method(app, class_hash, signature.c_str())) return n;
    size_t open = signature.find('(');
    size_t comma = signature.rfind(',');
    if (open == std::string::npos || comma == std::string::npos || comma < open) return nullptr;
    // For example, "GET(1,2)" is retried as "GET(1,0)", then "GET(0,2)", then "GET(0,0)"; a
    // signature without a comma after "(" is not retried.
    std::string procedure_kind = signature.substr(0, comma + 1) + "0)";
    if (Node* n = class_method(app, class_hash, procedure_kind.c_str())) return n;
    std::string no_count = signature.substr(0, open + 1) + "0" + signature.substr(comma);
    if (Node* n = class_method(app, class_hash, no_count.c_str())) return n;
    std::string both = signature.substr(0, open + 1) + "0,0)";
    return class_method(app, class_hash, both.c_str());
}

Node* find_class_procedure(uint32_t class_hash, const char* signature) {
    return class_method(vm.app, class_hash, signature);
}

}  // namespace zal
