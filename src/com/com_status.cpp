#include "com/com_status.h"

#include <string>

#include "com/com_support.h"
#include "com/variant_values.h"
#include "core/scope.h"
#include "registry/registry.h"

namespace zal::com {

namespace {

// Names ending in '%' live in the shared list: the two variables are
// looked up there by their hash (worked out once), and made when missing.
// The record found is kept while the shared list it was found in is the
// one in use, as parameter binding keeps shared records (records of the
// list are reset, never freed, while it lives).
struct StatusVariable {
    const char* name;
    uint32_t hash;
    Var* kept = nullptr;
    Var* kept_list = nullptr;
    explicit StatusVariable(const char* n) : name(n), hash(name_hash_upper(n)) {}
    Var* find() {
        if (kept && kept_list == g_shared_list && kept->name && kept->hash == hash) return resolve_alias(kept);
        kept = find_in_list_hash(g_shared_list, hash);
        if (!kept) kept = define_variable(name, nullptr, 0, nullptr, 0);
        kept_list = kept && kept->scope == g_shared_list ? g_shared_list : nullptr;
        if (!kept_list) kept = nullptr;
        return kept ? resolve_alias(kept) : define_variable(name, nullptr, 0, nullptr, 0);
    }
};

StatusVariable& error_variable() {
    static StatusVariable v("COMERROR%");
    return v;
}

StatusVariable& description_variable() {
    static StatusVariable v("COMERRORDESC%");
    return v;
}

void set_number(StatusVariable& s, double n) {
    if (Var* v = s.find()) set_value(v, nullptr, n, nullptr, 0);
}

}  // namespace

void clear_status() {
    set_number(error_variable(), 0);
    set_number(description_variable(), 0);
}

void set_status(HRESULT hr, const AutomationObject* o) {
    set_number(error_variable(), static_cast<double>(hr));
    if (o && o->has_excep && o->excep.description) {
        std::string text = narrow(bstr_view(o->excep.description));
        Var* v = description_variable().find();
        if (v) {
            set_value(v, text.data(), 0, nullptr, static_cast<long>(text.size() + 1));
            v->flags &= ~VF_WIDE;
        }
    } else {
        set_number(description_variable(), 0);
    }
}

}  // namespace zal::com
