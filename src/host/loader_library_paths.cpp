// The folders of LIBPATH% that the include search tries after the root
// folder and its Lib folder.
#include <cstring>
#include "core/list_element.h"
#include "core/scope.h"
#include "host/loader_internal.h"
#include "platform/text.h"

namespace zal {

std::vector<std::string> library_folders() {
    std::vector<std::string> folders;
    Var* list = g_shared_list ? find_in_list(g_shared_list, "LIBPATH%") : nullptr;
    if (list == nullptr) return folders;
    list = resolve_alias(list);
    if (!(list->flags & VF_LIST)) return folders;
    for (ListElement* e = list_head(list); e != nullptr; e = e->next) {
        if (e->data == nullptr) continue;   // a number is no folder
        if (e->flags & VF_WIDE) folders.push_back(wide_to_narrow(static_cast<const char16_t*>(e->data)));
        else folders.emplace_back(static_cast<const char*>(e->data));
    }
    return folders;
}

}  // namespace zal
