// The classes of the registry store's class root: CLSID\{id} with its
// InprocServer32 (the server library's path), ProgID and Control keys,
// and <ProgID>\CLSID naming the class id.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "com/com_types.h"

namespace zal::com {

bool register_class(const char* clsid, const char* progid, const char* server_path, bool is_control);
bool unregister_class(const char* clsid, const char* progid);

std::optional<CLSID> clsid_from_progid(std::u16string_view progid);
// The server library path of a class, or empty.
std::string class_server_path(const CLSID& clsid);

struct RegisteredClass {
    std::string progid;
    std::string server_path;
    bool is_control = false;
};
// Classes with a text server path and a text ProgID, in key order.
std::vector<RegisteredClass> registered_classes();

}  // namespace zal::com
