// Every family of the registration table, in registration order.
#include "registry/builtin_table.h"

#include <vector>

namespace zal {

std::span<const BuiltinFamily> builtin_families() {
    static const std::vector<BuiltinFamily> all = [] {
        std::vector<BuiltinFamily> v;
        for (auto part : {core_builtin_families(), system_builtin_families(), game_builtin_families(),
                          service_builtin_families()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

}  // namespace zal
