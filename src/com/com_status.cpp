#include "com/com_status.h"

#include <string>

#include "com/com_support.h"
#include "com/variant_values.h"
#include "core/scope.h"

namespace zal::com {

void clear_status() {
    define_variable("COMERROR%", nullptr, 0, nullptr, 0);
    define_variable("COMERRORDESC%", nullptr, 0, nullptr, 0);
}

void set_status(HRESULT hr, const AutomationObject* o) {
    define_variable("COMERROR%", nullptr, static_cast<double>(hr), nullptr, 0);
    if (o && o->has_excep && o->excep.description) {
        std::string text = narrow(bstr_view(o->excep.description));
        Var* v = define_variable("COMERRORDESC%", text.data(), 0, nullptr, static_cast<long>(text.size() + 1));
        if (v) v->flags &= ~VF_WIDE;
    } else {
        define_variable("COMERRORDESC%", nullptr, 0, nullptr, 0);
    }
}

}  // namespace zal::com
