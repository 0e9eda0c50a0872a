// The automation built-ins: objects by ProgID or class id, properties and
// methods by name, type marks, safe arrays, listings and registration.
#include <cfloat>
#include <cstring>

#include "com/activex_builtins.h"
#include "com/com_activation.h"
#include "com/com_registration.h"
#include "com/com_status.h"
#include "com/com_support.h"
#include "com/member_call.h"
#include "com/typelib_pending.h"
#include "com/typelib_reader.h"
#include "core/builtin_args.h"
#include "core/scope.h"
#include "core/var_names.h"
#include "lib/cell_text.h"
#include "lib/handle_table.h"
#include "lib/list_build.h"
#include "platform/arena.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "registry/builtin_bind.h"

namespace zal::com {

namespace {

// Gives the cell's text in lower case as UTF-16.
std::u16string lower_name(const Cell& c) {
    CellText text(c);
    return lower_wide(text.units());
}

// The member a cell names, in any case. An ASCII name is compared as it
// is, without a wide copy (member calls are made in loops).
MemberEntry* member_named(AutomationObject& o, const Cell& c, uint16_t kind) {
    // A narrow name is compared in place when it is all ASCII. Any other text goes the wide way
    // through find_member.
    CellText text(c);
    if (!text.wide()) {
        std::string_view name = text.narrow();
        bool ascii = true;
        for (char ch : name) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        if (ascii) {
            for (MemberEntry& m : o.members) {
                // Stored names are already lower case, so only the cell's letters are folded;
                // "Caption" matches "caption". Lengths are compared first because units are
                // matched one for one.
                if (m.kind != kind || m.name.size() != name.size()) continue;
                size_t i = 0;
                while (i < name.size()) {
                    char ch = name[i];
                    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
                    if (m.name[i] != static_cast<char16_t>(ch)) break;
                    ++i;
                }
                if (i == name.size()) return &m;
            }
            // An ASCII name that matches nothing does not fall back to the wide search.
            return nullptr;
        }
    }
    return find_member(o, lower_wide(text.units()), kind);
}

// An object argument; a made-up or freed handle sets COMERROR%.
AutomationObject* object_arg(const Cell& c) {
    AutomationObject* o = object_find(cell_number(&c));
    if (!o) set_status(E_HANDLE);
    return o;
}

// Replaces the variable's contents with a copy of the bytes in the variable's own heap, and
// records the byte count in elem_type. If allocation fails, the variable is left reset and empty.
void give_block(Var* v, const void* bytes, size_t size) {
    reset_variable(v, false, true);
    void* buffer = arena::alloc(heap_for_var(v), size);
    if (!buffer) return;
    std::memcpy(buffer, bytes, size);
    v->data = buffer;
    v->flags |= VF_OWNS_DATA | VF_MEMORY_BLOCK;
    v->elem_type = static_cast<int32_t>(size);
}

// Fills the list variable with the names of members of exactly this kind and answers how many. A
// bad handle still empties the list, answers 0 and sets E_HANDLE.
void list_members(Node*, uint16_t kind) {
    ArgCells args(2);
    clear_status();
    AutomationObject* o = object_find(cell_number(&args[0]));
    Var* list = arg_target(args[1]);
    int count = 0;
    if (list) build_start(list);
    if (o && list) {
        for (const MemberEntry& m : o->members)
            if (m.kind == kind) {
                build_append_text(list, narrow(m.name));
                ++count;
            }
    }
    if (list) build_finish(list);
    if (!o) set_status(E_HANDLE);
    push_number(count);
}

}  // namespace

// The object is first created for IUnknown and queried for IDispatch; if that creation fails, it
// is created for IDispatch directly. Answers the handle, or 0 with the failure as status.
void bi_createcomobject(Node*) {
    ArgCells args(1);
    clear_status();
    CellText text(args[0]);
    CLSID clsid{};
    HRESULT hr = class_from_text(text.units(), clsid);
    IDispatch* dispatch = nullptr;
    if (succeeded(hr)) {
        IUnknown* unk = nullptr;
        hr = create_instance(clsid, IID_IUnknown, reinterpret_cast<void**>(&unk));
        if (succeeded(hr)) {
            hr = unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
            unk->Release();
        } else {
            hr = create_instance(clsid, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        }
    }
    ITypeInfo* info = nullptr;
    // A pending type library is consumed by every call, even a failing one, so it applies only to
    // the next creation; its first type information supplies the member table.
    if (ITypeLib* pending = take_pending_type_library()) {
        if (succeeded(hr)) pending->GetTypeInfo(0, &info);
        pending->Release();
    }
    if (failed(hr) || !dispatch) {
        if (info) info->Release();
        set_status(failed(hr) ? hr : E_NOINTERFACE);
        return (void)push_number(0);
    }
    // object_create takes its own reference, so both local references are dropped here.
    uint32_t handle = object_create(dispatch, info);
    dispatch->Release();
    if (info) info->Release();
    AutomationObject* o = object_find(handle);
    // The status is the new object's last_error. It can be 1 when the type information describes
    // no interface, and the handle is still returned then.
    set_status(o ? o->last_error : E_FAIL, o);
    push_number(handle);
}

void bi_createcomobjectfrom(Node*) {
    ArgCells args(1);
    clear_status();
    void* p = arena::pointer_from(cell_number(&args[0]));
    // Only an interface the program was handed is taken back as a pointer.
    if (!pointer_exposed(p)) {
        set_status(E_POINTER);
        return (void)push_number(0);
    }
    // The pointer is wrapped as a dispatch interface, and the member table comes from the object's
    // own type information.
    uint32_t handle = object_create(static_cast<IDispatch*>(p));
    AutomationObject* o = object_find(handle);
    set_status(o ? o->last_error : E_FAIL, o);
    push_number(handle);
}

void bi_freecomobject(Node*) {
    ArgCells args(release_marked_count());
    for (const Cell& c : args) {
        uint32_t key = 0;
        AutomationObject* o = object_find(cell_number(&c));
        // Objects owned by a control's site are left for the site to free. Made-up handles are
        // ignored, and the answer is always 0.
        if (o && !o->owned_by_site && handle_key(cell_number(&c), key)) object_free(key);
    }
    push_number(0);
}

// Arguments after the name are passed as indices to the property get.
void bi_getproperty(Node*) {
    ArgCells args(release_marked_count());
    if (args.size() < 2) return (void)push_number(0);
    AutomationObject* o = object_arg(args[0]);
    if (!o) return (void)push_number(0);
    // Keeps the record and interface alive if the get runs code that frees this object.
    ObjectInUse in_use(o);
    MemberEntry* m = member_named(*o, args[1], INVOKE_PROPERTYGET);
    if (!m) {
        o->last_error = 1;
        return (void)push_number(0);
    }
    const Cell* index = args.begin() + 2;
    size_t index_count = args.size() - 2;
    CallArgs ca;
    HRESULT hr = call_member(*o, *m, index, index_count, ca);
    set_status(hr, o);
    if (failed(hr)) return (void)push_number(0);
    // When an indexed get returns an object, that object's default value property (DISPID_VALUE
    // with a by-reference result) is called with the same indices, and its result is pushed
    // instead.
    if (m->result.vt == VT_DISPATCH && m->result.pdispVal && index_count > 0) {
        uint32_t inner = object_create(m->result.pdispVal);
        AutomationObject* io = object_find(inner);
        ObjectInUse inner_in_use(io);
        MemberEntry* def = nullptr;
        if (io)
            for (MemberEntry& e : io->members)
                if (e.id == DISPID_VALUE && e.kind == INVOKE_PROPERTYGET && (e.result_type & VT_BYREF)) def = &e;
        if (def) {
            CallArgs inner_args;
            HRESULT inner_hr = call_member(*io, *def, index, index_count, inner_args);
            if (succeeded(inner_hr)) push_variant(def->result, false);
            else push_number(0);
            set_status(inner_hr, io);
            // The temporary is freed while inner_in_use still holds it, so the record is only
            // parked; it is destroyed when inner_in_use leaves scope.
            object_free(inner);
            return;
        }
        object_free(inner);
    }
    push_variant(m->result, false);
}

// Answers 1 after a successful put and 0 after a failed call. An unknown property name also
// answers 1, with status 1.
void bi_setproperty(Node*) {
    ArgCells args(release_marked_count());
    clear_status();
    if (args.size() < 2) return (void)push_number(0);
    AutomationObject* o = object_arg(args[0]);
    if (!o) return (void)push_number(0);
    ObjectInUse in_use(o);
    MemberEntry* m = member_named(*o, args[1], INVOKE_PROPERTYPUT);
    if (!m) {
        o->last_error = 1;
        set_status(1);
        return (void)push_number(1);
    }
    CallArgs ca;
    // Arguments after the name go to the put as its parameters.
    HRESULT hr = call_member(*o, *m, args.begin() + 2, args.size() - 2, ca);
    set_status(hr, o);
    push_number(failed(hr) ? 0 : 1);
}

void bi_invoke(Node*) {
    ArgCells args(release_marked_count());
    if (args.size() < 2) return clear_status(), (void)push_number(0);
    AutomationObject* o = object_arg(args[0]);
    if (!o) return (void)push_number(0);
    ObjectInUse in_use(o);
    MemberEntry* m = member_named(*o, args[1], INVOKE_FUNC);
    if (!m) {
        o->last_error = 1;
        set_status(1);
        return (void)push_number(1);
    }
    const Cell* given = args.begin() + 2;
    size_t count = args.size() - 2;
    CallArgs ca;
    HRESULT hr = call_member(*o, *m, given, count, ca);
    set_status(hr, o);
    if (failed(hr)) return (void)push_number(0);
    // Copy-back happens by parameter position, only for parameters declared VT_BYREF | VT_VARIANT
    // whose argument carries no type mark, and only when the call produced outputs; the value is
    // stored into the variable the argument names.
    for (size_t p = 0; p < m->params.size() && p < count; ++p)
        if (m->params[p] == (VT_BYREF | VT_VARIANT) && !given[p].type_mark && !ca.outputs.empty())
            store_variant(arg_target(given[p]), ca.outputs[p]);
    push_variant(m->result, true);
}

// Hands out the raw interface pointer as a number and records it as exposed under this handle, so
// CreateCOMObjectFrom accepts it until the handle is freed.
void bi_dispatch(Node*) {
    ArgCells args(1);
    clear_status();
    uint32_t key = 0;
    AutomationObject* o = object_arg(args[0]);
    if (!o || !handle_key(cell_number(&args[0]), key)) return (void)push_number(0);
    expose_pointer(o->dispatch, key);
    set_status(o->last_error, o);
    push_number(static_cast<double>(reinterpret_cast<uintptr_t>(o->dispatch)));
}

// Looks for a type information whose name equals the wanted text exactly, with case, and takes
// that interface's id. The interface found is kept until shut-down and exposed under owner 0.
void bi_queryinterface(Node*) {
    ArgCells args(2);
    clear_status();
    AutomationObject* o = object_arg(args[0]);
    if (!o) return (void)push_number(0);
    CellText wanted(args[1]);
    uint32_t count = 0;
    IUnknown* found = nullptr;
    HRESULT hr = o->dispatch->GetTypeInfoCount(&count);
    for (uint32_t i = 0; succeeded(hr) && i < count && !found; ++i) {
        ITypeInfo* info = nullptr;
        if (failed(o->dispatch->GetTypeInfo(i, LOCALE_SYSTEM_DEFAULT, &info)) || !info) continue;
        BSTR name = nullptr;
        TYPEATTR* attr = nullptr;
        if (succeeded(info->GetDocumentation(-1, &name, nullptr, nullptr, nullptr)) &&
            bstr_view(name) == wanted.units() && succeeded(info->GetTypeAttr(&attr)) && attr) {
            GUID iid = attr->guid;
            info->ReleaseTypeAttr(attr);
            hr = create_instance(iid, iid, reinterpret_cast<void**>(&found));
            // A class of that id may not exist: the object itself is asked.
            if (failed(hr) || !found) hr = o->dispatch->QueryInterface(iid, reinterpret_cast<void**>(&found));
        }
        zalcom_bstr_free(name);
        info->Release();
    }
    // When no name matched, hr still holds the S_OK of GetTypeInfoCount, so the error becomes
    // E_NOINTERFACE.
    o->last_error = found ? S_OK : (failed(hr) ? hr : E_NOINTERFACE);
    set_status(o->last_error, o);
    if (!found) return (void)push_number(0);
    keep_interface(found);
    push_number(static_cast<double>(reinterpret_cast<uintptr_t>(found)));
}

// Pops the type number and marks the cell now on top of the stack, the argument given just before
// it. VariantType reads the mark back, and Invoke skips copy-back for marked arguments.
void bi_t(Node*) {
    Cell* type = pop_cell();
    int32_t vt = to_int32(cell_number(type));
    vm.app->stack_top->type_mark = static_cast<uint16_t>(vt);
}

void bi_varianttype(Node*) {
    ArgCells args(1);
    push_number(args[0].type_mark);
}

// Adds DBL_EPSILON to the number; for example, 1 becomes the next double above 1 and 0 becomes
// DBL_EPSILON.
void bi_tofloat(Node*) {
    ArgCells args(1);
    push_number(cell_number(&args[0]) + DBL_EPSILON);
}

// The first argument is the element type, and each later argument fills one element in order:
// argument i goes to index i - 1. Types not listed below leave their elements untouched. The array
// is registered as program owned and returned as an address number.
void bi_safearray(Node*) {
    ArgCells args(release_marked_count());
    if (args.empty()) return (void)push_number(0);
    VARTYPE vt = static_cast<VARTYPE>(to_int32(cell_number(&args[0])));
    SAFEARRAY* a = zalcom_safearray_create(vt, 0, static_cast<uint32_t>(args.size() - 1));
    if (!a) return (void)push_number(0);
    for (size_t i = 1; i < args.size(); ++i) {
        const Cell& c = args[i];
        int32_t index = static_cast<int32_t>(i - 1);
        double n = cell_number(&c);
        switch (vt) {
        case VT_BSTR: {
            CellText text(c);
            BSTR s = bstr_from(text.units());
            zalcom_safearray_put(a, index, &s);
            zalcom_bstr_free(s);
            break;
        }
        // Numbers are first made into 32-bit integers, then cut to the element width; 300 stored
        // as VT_UI1 becomes 44.
        case VT_UI1: case VT_I1: { uint8_t b = static_cast<uint8_t>(to_int32(n)); zalcom_safearray_put(a, index, &b); break; }
        case VT_I2: case VT_UI2: case VT_BOOL: { int16_t s = static_cast<int16_t>(to_int32(n)); zalcom_safearray_put(a, index, &s); break; }
        case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: { int32_t w = to_int32(n); zalcom_safearray_put(a, index, &w); break; }
        case VT_R4: { float f = static_cast<float>(n); zalcom_safearray_put(a, index, &f); break; }
        case VT_R8: case VT_DATE: zalcom_safearray_put(a, index, &n); break;
        case VT_CY: case VT_I8: case VT_UI8: { int64_t q = to_int64(n); zalcom_safearray_put(a, index, &q); break; }
        default: break;
        }
    }
    array_made(a, true);
    push_number(arena::address_of(a));
}

void bi_safearraydestroy(Node*) {
    ArgCells args(release_marked_count());
    for (const Cell& c : args) {
        auto* a = static_cast<SAFEARRAY*>(arena::pointer_from(cell_number(&c)));
        // Only arrays the program made are destroyed. Result arrays and unknown numbers are
        // skipped, so destroying the same array twice does nothing the second time.
        if (!array_program_owned(a)) continue;
        array_gone(a);
        zalcom_safearray_destroy(a);
    }
    push_number(0);
}

void bi_registerdll(Node*) {
    ArgCells args(1);
    CellText text(args[0]);
    std::string path = resolve_path(narrow_to_utf8(text.narrow()));
    // Answers 1 only when DllRegisterServer answered S_OK.
    push_number(call_registration_entry(path) == S_OK ? 1 : 0);
}

void bi_comloadtypelib(Node*) {
    ArgCells args(1);
    CellText text(args[0]);
    ITypeLib* lib = nullptr;
    HRESULT hr = load_type_library(resolve_path(narrow_to_utf8(text.narrow())), &lib);
    // The loaded library waits for the next CreateCOMObject, which takes it whether or not that
    // creation succeeds.
    if (succeeded(hr)) set_pending_type_library(lib);
    push_number(succeeded(hr) ? 1 : 0);
}

void bi_commethods(Node* n) { list_members(n, INVOKE_FUNC); }
void bi_comproperties(Node* n) { list_members(n, INVOKE_PROPERTYGET); }

// A property get is looked up first, then a method. The info variable receives 16 bytes of four
// 32-bit words (id, kind, result type, parameter count), and the params variable receives one
// VARTYPE number per parameter. An unknown name sets last_error to 1.
void bi_cominfo(Node*) {
    ArgCells args(4);
    clear_status();
    AutomationObject* o = object_arg(args[0]);
    if (!o) return;
    std::u16string name = lower_name(args[1]);
    MemberEntry* m = find_member(*o, name, INVOKE_PROPERTYGET);
    if (!m) m = find_member(*o, name, INVOKE_FUNC);
    if (m) {
        int32_t words[4] = {m->id, m->kind, m->result_type, static_cast<int32_t>(m->params.size())};
        if (Var* info = arg_target(args[2])) give_block(info, words, sizeof words);
        if (Var* params = arg_target(args[3])) {
            build_start(params);
            for (VARTYPE vt : m->params) build_append_number(params, vt);
            build_finish(params);
        }
    } else {
        o->last_error = 1;
    }
    set_status(o->last_error, o);
}

void bi_comobjects(Node*) {
    ArgCells args(2);
    clear_status();
    Var* list = arg_target(args[0]);
    // A filter of 1 lists only controls, 0 only other classes, and any other value lists all.
    int filter = to_int32(cell_number(&args[1]));
    int count = 0;
    if (list) build_start(list);
    for (const RegisteredClass& c : registered_classes()) {
        if ((filter == 1 && !c.is_control) || (filter == 0 && c.is_control)) continue;
        // Each entry reads "progid,path". The count is answered even when no list variable is
        // given.
        if (list) build_append_text(list, c.progid + "," + utf8_to_narrow(c.server_path));
        ++count;
    }
    if (list) build_finish(list);
    push_number(count);
}

const BuiltinBinding* com_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"CreateCOMObject", bi_createcomobject},
        {"CreateCOMObjectFrom", bi_createcomobjectfrom},
        {"FreeCOMObject", bi_freecomobject},
        {"GetProperty", bi_getproperty},
        {"SetProperty", bi_setproperty},
        {"Invoke", bi_invoke},
        {"Dispatch", bi_dispatch},
        {"QueryInterface", bi_queryinterface},
        {"T", bi_t},
        {"VariantType", bi_varianttype},
        {"ToFloat", bi_tofloat},
        {"SafeArray", bi_safearray},
        {"SafeArrayDestroy", bi_safearraydestroy},
        {"RegisterDLL", bi_registerdll},
        {"COMLoadTypeLib", bi_comloadtypelib},
        {"COMMethods", bi_commethods},
        {"COMProperties", bi_comproperties},
        {"COMInfo", bi_cominfo},
        {"COMObjects", bi_comobjects},
        {"ActiveX", bi_activex},
        {"FreeActiveX", bi_freeactivex},
        {"SetActiveXPos", bi_setactivexpos},
        {"ActiveXObject", bi_activexobject},
        {"ActiveXEvents", bi_activexevents},
        {"ActiveXWnd", bi_activexwnd},
        {"ActiveXDraw", bi_activexdraw},
        {nullptr, nullptr},
    };
    // The null pair at the end marks the end of the table for whoever reads it.
    return list;
}

}  // namespace zal::com

namespace zal {
// Forwards to the table in the com namespace.
const BuiltinBinding* com_builtin_bindings() { return com::com_builtin_bindings(); }
}  // namespace zal
