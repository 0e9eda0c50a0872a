// Type information as plain tables: what a server declares about its
// classes and interfaces, and what the type-library reader produces.
// table_type_info.h serves them through ITypeLib and ITypeInfo.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "com/com_interfaces.h"

namespace zal::com {

// A parameter's or result's type: a VARIANT type, with VT_BYREF for a
// pointer and VT_ARRAY for a safe array of it; a user-defined type names
// the library's type by index.
struct TypeRef {
    VARTYPE vt = VT_EMPTY;
    int32_t user_type = -1;   // with VT_USERDEFINED
};

struct ParamTable {
    std::u16string name;
    TypeRef type;
    uint16_t flags = PARAMFLAG_FIN;
};

struct FuncTable {
    std::u16string name;
    DISPID id = 0;
    INVOKEKIND kind = INVOKE_FUNC;
    TypeRef result;
    std::vector<ParamTable> params;
    int16_t optional_count = 0;
};

// Short forms for servers declaring their members:
// fn(u"Add", 1, VT_I4, {p(u"a", VT_I4), p(u"b", VT_I4)}).
namespace declare {
inline TypeRef t(VARTYPE vt) { return TypeRef{vt, -1}; }
inline ParamTable p(const char16_t* name, VARTYPE vt, uint16_t flags = PARAMFLAG_FIN) { return {name, t(vt), flags}; }
inline FuncTable fn(const char16_t* name, DISPID id, VARTYPE result, std::vector<ParamTable> params = {},
                    INVOKEKIND kind = INVOKE_FUNC) {
    FuncTable f;
    f.name = name;
    f.id = id;
    f.kind = kind;
    f.result = t(result);
    f.params = std::move(params);
    return f;
}
}  // namespace declare

struct VarTable {
    std::u16string name;
    DISPID id = 0;
    TypeRef type;
    VARKIND kind = VAR_DISPATCH;
    int32_t value = 0;        // VAR_CONST
};

struct ImplTable {
    int32_t type_index = -1;  // in the library
    int32_t flags = 0;        // IMPLTYPEFLAG_*
};

struct TypeTable {
    GUID guid{};
    std::u16string name;
    std::u16string doc;
    TYPEKIND kind = TKIND_DISPATCH;
    uint16_t type_flags = 0;
    std::vector<FuncTable> funcs;
    std::vector<VarTable> vars;
    std::vector<ImplTable> impls;
    TypeRef alias;            // TKIND_ALIAS
};

struct LibraryTable {
    GUID guid{};
    std::u16string name;
    std::u16string doc;
    uint16_t major = 1;
    uint16_t minor = 0;
    LCID lcid = 0;
    std::vector<TypeTable> types;
};

}  // namespace zal::com
