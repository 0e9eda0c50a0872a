/*
 * Keeps every automation object a program holds in one process-wide table keyed by a counting
 * handle, with each record's member table read from type information. read_members follows a
 * coclass to its default, non-source interface and lays out functions first, then one get entry
 * and one put entry per variable; declared_type reduces aliases, enums, pointers and safe arrays
 * to a single VARTYPE. Freeing a handle removes it at once, but while ObjectInUse calls are in
 * progress the record is parked and only destroyed in object_call_end. The same tables track
 * interface pointers handed to programs, interfaces kept until shut-down and safe arrays given out
 * as numbers, all of which free_all_objects releases.
 */
#include "com/automation_object.h"

#include <map>
#include <memory>
#include <unordered_map>

#include "com/com_activation.h"
#include "com/com_support.h"
#include "lib/handle_table.h"

namespace zal::com {

namespace {

// All shared state lives in one instance created on first use by tables(); every function in this
// file reaches it through that accessor.
struct Tables {
    // An ordered map, so free_all_objects always takes the lowest live handle first.
    std::map<uint32_t, std::unique_ptr<AutomationObject>> objects;
    // Handles start at 1 so that 0 can stay the failure answer of object_create.
    uint32_t next = 1;
    std::unordered_map<void*, uint32_t> exposed;   // pointer -> owner handle (0: kept interface)
    std::vector<IUnknown*> kept;
    // The value is true when SafeArray made the array and the program must destroy it, and false
    // when a member's last result owns it.
    std::unordered_map<const SAFEARRAY*, bool> arrays;   // -> program owned
    // Records whose handle was freed while calls were still running wait here until
    // object_call_end destroys them.
    std::vector<std::unique_ptr<AutomationObject>> retired;   // freed during a call into them
};

Tables& tables() {
    static Tables t;
    return t;
}

// Types nested deeper than this in a type description are not followed.
constexpr int kMaxTypeDepth = 16;

// Arrays and pointers add VT_ARRAY or VT_BYREF to their element's type, aliases are followed, and
// enums take the type of their first constant (VT_I4 when that is not a constant with a value);
// any other user type stays VT_USERDEFINED. For example, a pointer to an alias of a long gives
// VT_I4 | VT_BYREF.
VARTYPE declared_type(ITypeInfo* info, const TYPEDESC& d, int depth) {
    // The depth cap keeps a long chain of pointers or aliases from recursing without end.
    if (depth > kMaxTypeDepth) return VT_USERDEFINED;
    switch (d.vt) {
    // A missing element description leaves only the flag, for example VT_ARRAY alone.
    case VT_SAFEARRAY: return static_cast<VARTYPE>((d.lptdesc ? declared_type(info, *d.lptdesc, depth + 1) : 0) | VT_ARRAY);
    case VT_PTR: return static_cast<VARTYPE>((d.lptdesc ? declared_type(info, *d.lptdesc, depth + 1) : 0) | VT_BYREF);
    case VT_USERDEFINED: {
        ITypeInfo* ref = nullptr;
        if (failed(info->GetRefTypeInfo(d.hreftype, &ref)) || !ref) return VT_USERDEFINED;
        VARTYPE vt = VT_USERDEFINED;
        TYPEATTR* attr = nullptr;
        if (succeeded(ref->GetTypeAttr(&attr)) && attr) {
            if (attr->typekind == TKIND_ALIAS) {
                vt = declared_type(ref, attr->alias, depth + 1);
            } else if (attr->typekind == TKIND_ENUM && attr->cVars > 0) {
                VARDESC* var = nullptr;
                if (succeeded(ref->GetVarDesc(0, &var)) && var) {
                    // Only the enum's first constant is read to pick the type.
                    vt = var->varkind == VAR_CONST && var->value ? var->value->vt : VARTYPE{VT_I4};
                    ref->ReleaseVarDesc(var);
                }
            }
            ref->ReleaseTypeAttr(attr);
        }
        ref->Release();
        return vt;
    }
    default: return d.vt;
    }
}

// A result declared as HRESULT, NULL or VOID counts as no result, so its member's result_type is
// VT_EMPTY.
VARTYPE result_type(ITypeInfo* info, const TYPEDESC& d) {
    VARTYPE vt = declared_type(info, d, 0);
    return vt == VT_HRESULT || vt == VT_NULL || vt == VT_VOID ? VARTYPE{VT_EMPTY} : vt;
}

// Gives the member's first name in lower case, or an empty string when GetNames fails or returns
// no names; the BSTR is freed here.
std::u16string first_name(ITypeInfo* info, MEMBERID id) {
    BSTR names[1] = {nullptr};
    uint32_t count = 0;
    std::u16string out;
    if (succeeded(info->GetNames(id, names, 1, &count)) && count > 0) {
        out = lower_wide(bstr_view(names[0]));
        zalcom_bstr_free(names[0]);
    }
    return out;
}

// Answers S_OK, the failing HRESULT, or 1 when the type is neither an interface nor a dispatch
// interface, or is a coclass without a usable default interface.
HRESULT read_members(AutomationObject& o, ITypeInfo* info) {
    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (failed(hr) || !attr) return failed(hr) ? hr : E_FAIL;
    if (attr->typekind == TKIND_COCLASS) {
        ITypeInfo* def = nullptr;
        // Stops at the first implemented type that is marked default and is not a source
        // interface.
        for (uint32_t i = 0; i < attr->cImplTypes && !def; ++i) {
            int32_t flags = 0;
            HREFTYPE ref = 0;
            if (failed(info->GetImplTypeFlags(i, &flags)) || !(flags & IMPLTYPEFLAG_FDEFAULT) ||
                (flags & IMPLTYPEFLAG_FSOURCE))
                continue;
            if (succeeded(info->GetRefTypeOfImplType(i, &ref))) info->GetRefTypeInfo(ref, &def);
        }
        info->ReleaseTypeAttr(attr);
        if (!def) return 1;
        // Recurses on the interface the coclass names; that call fills the member table.
        hr = read_members(o, def);
        def->Release();
        return hr;
    }
    if (attr->typekind != TKIND_INTERFACE && attr->typekind != TKIND_DISPATCH) {
        info->ReleaseTypeAttr(attr);
        return 1;
    }
    o.funcs = attr->cFuncs;
    o.vars = attr->cVars;
    info->ReleaseTypeAttr(attr);
    // Layout is functions, then variable gets, then variable puts. With 3 functions and 2
    // variables there are 7 entries: 0 to 2 are functions, 3 and 4 are gets, 5 and 6 are puts.
    o.members.assign(size_t(o.funcs) + 2 * size_t(o.vars), MemberEntry{});
    for (int i = 0; i < o.funcs; ++i) {
        FUNCDESC* f = nullptr;
        hr = info->GetFuncDesc(uint32_t(i), &f);
        // An early failure leaves the table half filled; build_member_table empties it.
        if (failed(hr) || !f) return failed(hr) ? hr : E_FAIL;
        MemberEntry& m = o.members[size_t(i)];
        m.id = f->memid;
        m.name = first_name(info, f->memid);
        m.kind = static_cast<uint16_t>(f->invkind);
        m.result_type = result_type(info, f->result.tdesc);
        // A negative count, or a positive count with no parameter array, is read as zero
        // parameters.
        int count = f->cParams < 0 ? 0 : f->cParams;
        if (count > 0 && !f->params) count = 0;
        for (int p = 0; p < count; ++p) {
            m.params.push_back(declared_type(info, f->params[p].tdesc, 0));
            // outputs runs parallel to params and marks the parameters flagged as out.
            m.outputs.push_back((f->params[p].paramdesc.flags & PARAMFLAG_FOUT) != 0);
        }
        info->ReleaseFuncDesc(f);
    }
    for (int i = 0; i < o.vars; ++i) {
        VARDESC* v = nullptr;
        hr = info->GetVarDesc(uint32_t(i), &v);
        if (failed(hr) || !v) return failed(hr) ? hr : E_FAIL;
        // Only dispatch variables get invocable kinds; the rest get kind 0, so lookups by get or
        // put kind pass over them.
        bool invocable = v->varkind == VAR_DISPATCH;
        VARTYPE vt = declared_type(info, v->elem.tdesc, 0);
        MemberEntry& get = o.members[size_t(o.funcs + i)];
        MemberEntry& put = o.members[size_t(o.funcs + o.vars + i)];
        get.id = put.id = v->memid;
        get.name = put.name = first_name(info, v->memid);
        get.kind = invocable ? INVOKE_PROPERTYGET : 0;
        put.kind = invocable ? INVOKE_PROPERTYPUT : 0;
        get.result_type = vt;
        // The put entry takes the variable's value as its single input.
        put.params = {vt};
        put.outputs = {false};
        info->ReleaseVarDesc(v);
    }
    return S_OK;
}

}  // namespace

// Only ASCII A to Z are lowered and other units are left as they are, so "Caption" becomes
// "caption".
std::u16string lower_wide(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
    return out;
}

// The three strings are freed only when has_excep is set, and the record is then zeroed either
// way.
void clear_exception(AutomationObject& o) {
    if (o.has_excep) {
        zalcom_bstr_free(o.excep.source);
        zalcom_bstr_free(o.excep.description);
        zalcom_bstr_free(o.excep.help_file);
    }
    o.excep = EXCEPINFO{};
    o.has_excep = false;
}

// An array result is dropped from the array table before the variant is cleared, so its number
// stops being known. The object's exception is cleared along with it.
void clear_call_state(AutomationObject& o, MemberEntry& m) {
    if (m.result.vt & VT_ARRAY) array_gone(m.result.parray);
    zalcom_variant_clear(&m.result);
    clear_exception(o);
}

// Clears any earlier member state first, so a second call replaces the table.
void build_member_table(AutomationObject& o, ITypeInfo* info) {
    for (MemberEntry& m : o.members) clear_call_state(o, m);
    o.members.clear();
    o.funcs = o.vars = 0;
    if (!info) return;
    HRESULT hr = read_members(o, info);
    // Any answer other than S_OK, including 1, empties the table and records it as last_error; a
    // successful build leaves last_error untouched.
    if (hr != S_OK) {
        for (MemberEntry& m : o.members) clear_call_state(o, m);
        o.members.clear();
        o.funcs = o.vars = 0;
        o.last_error = hr;
    }
}

// A linear scan that needs an exact match, so the caller must pass the name already lowered and
// the exact kind.
MemberEntry* find_member(AutomationObject& o, std::u16string_view lower_name, uint16_t kind) {
    for (MemberEntry& m : o.members)
        if (m.kind == kind && m.name == lower_name) return &m;
    return nullptr;
}

// Answers 0 only for a null dispatch. Otherwise a handle is returned even when the member table
// could not be read, and last_error tells why. Given type information wins; otherwise the object's
// own type information 0 is read if read_own_info is set.
uint32_t object_create(IDispatch* dispatch, ITypeInfo* info, bool read_own_info) {
    if (!dispatch) return 0;
    Tables& t = tables();
    auto o = std::make_unique<AutomationObject>();
    // Each record counts one initialisation, which destroy_record undoes.
    com_initialize();
    // The record holds its own reference, and the caller still owns theirs.
    dispatch->AddRef();
    o->dispatch = dispatch;
    if (info) {
        build_member_table(*o, info);
    } else if (read_own_info) {
        ITypeInfo* own = nullptr;
        HRESULT hr = dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, &own);
        if (succeeded(hr) && own) {
            build_member_table(*o, own);
            own->Release();
        } else {
            o->last_error = failed(hr) ? hr : E_FAIL;
        }
    }
    uint32_t handle = t.next++;
    // When the counter wraps, 0 is skipped.
    if (t.next == 0) t.next = 1;
    t.objects[handle] = std::move(o);
    return handle;
}

AutomationObject* object_find(uint32_t handle) {
    Tables& t = tables();
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second.get();
}

// A number that handle_key cannot turn into a key finds nothing.
AutomationObject* object_find(double handle) {
    uint32_t key = 0;
    return handle_key(handle, key) ? object_find(key) : nullptr;
}

namespace {

// Releases the interface and exception strings and undoes one initialisation; the memory itself
// goes with the owning unique_ptr.
void destroy_record(AutomationObject& o) {
    for (MemberEntry& m : o.members) clear_call_state(o, m);
    clear_exception(o);
    if (o.dispatch) o.dispatch->Release();
    o.dispatch = nullptr;
    com_uninitialize();
}

}  // namespace

bool object_free(uint32_t handle) {
    Tables& t = tables();
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return false;
    // The handle leaves the map before anything is destroyed, so object_find fails at once even
    // when destruction is deferred.
    std::unique_ptr<AutomationObject> o = std::move(it->second);
    t.objects.erase(it);
    // Pointers exposed under this handle are forgotten, so CreateCOMObjectFrom no longer accepts
    // them; kept interfaces have owner 0 and remain.
    for (auto e = t.exposed.begin(); e != t.exposed.end();)
        e = e->second == handle ? t.exposed.erase(e) : std::next(e);
    if (o->calls > 0) {
        o->free_pending = true;
        t.retired.push_back(std::move(o));
        return true;
    }
    destroy_record(*o);
    return true;
}

// Only the last ending call of an object whose free is pending destroys it; the record is found in
// retired by its address.
void object_call_end(AutomationObject& o) {
    if (--o.calls > 0 || !o.free_pending) return;
    Tables& t = tables();
    for (auto it = t.retired.begin(); it != t.retired.end(); ++it)
        if (it->get() == &o) {
            std::unique_ptr<AutomationObject> record = std::move(*it);
            t.retired.erase(it);
            destroy_record(*record);
            return;
        }
}

size_t live_object_count() { return tables().objects.size(); }

// Answers the number of live handles before the loop; records already retired are destroyed too
// but are not counted. object_free may retire records with calls running, and the next loop
// destroys them anyway.
size_t free_all_objects() {
    Tables& t = tables();
    size_t n = t.objects.size();
    while (!t.objects.empty()) object_free(t.objects.begin()->first);
    for (auto& o : t.retired) destroy_record(*o);
    t.retired.clear();
    // Each kept pointer is released once for every time it was kept.
    for (IUnknown* u : t.kept) u->Release();
    t.kept.clear();
    t.exposed.clear();
    // Only program-owned arrays are destroyed here; arrays owned by a result are not.
    for (auto& [array, program_owned] : t.arrays)
        if (program_owned) zalcom_safearray_destroy(const_cast<SAFEARRAY*>(array));
    t.arrays.clear();
    return n;
}

// Exposing the same pointer again replaces its owner.
void expose_pointer(void* p, uint32_t owner) {
    if (p) tables().exposed[p] = owner;
}
bool pointer_exposed(void* p) { return p && tables().exposed.count(p) > 0; }
void keep_interface(IUnknown* p) {
    if (!p) return;
    tables().kept.push_back(p);
    expose_pointer(p, 0);
}

// Registering the same address again overwrites its ownership flag.
void array_made(SAFEARRAY* a, bool program_owned) {
    if (a) tables().arrays[a] = program_owned;
}
void array_gone(SAFEARRAY* a) { tables().arrays.erase(a); }
bool array_known(const SAFEARRAY* a) { return a && tables().arrays.count(a) > 0; }
// An unknown array counts as not program owned.
bool array_program_owned(const SAFEARRAY* a) {
    auto it = tables().arrays.find(a);
    return it != tables().arrays.end() && it->second;
}

}  // namespace zal::com
