// Automation objects: a dispatch interface with the member table read
// from its type information, held by ZAL programs as a handle from a
// table (a made-up or freed handle finds nothing).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "com/com_interfaces.h"

namespace zal::com {

struct MemberEntry {
    DISPID id = 0;
    std::u16string name;        // lower case
    uint16_t kind = 0;          // 1 method, 2 get, 4 put, 8 put by reference; 0 not invocable
    VARIANT result{};           // of the last call
    VARTYPE result_type = VT_EMPTY;
    std::vector<VARTYPE> params;
    std::vector<bool> outputs;
};

struct AutomationObject {
    IDispatch* dispatch = nullptr;   // one counted reference
    EXCEPINFO excep{};
    bool has_excep = false;
    int funcs = 0;
    int vars = 0;
    std::vector<MemberEntry> members;
    HRESULT last_error = 0;
    bool owned_by_site = false;      // a hosted control's object: freed with its site
    int calls = 0;                   // calls into the server in progress (ObjectInUse)
    bool free_pending = false;       // freed during such a call
};

// Wraps the interface (one more reference, COM initialised once); the
// member table is built from the type information given, else from the
// object's own. The handle, or 0.
uint32_t object_create(IDispatch* dispatch, ITypeInfo* info = nullptr, bool read_own_info = true);
AutomationObject* object_find(uint32_t handle);
AutomationObject* object_find(double handle);
// Releases the interface, empties the record, uninitialises COM once.
bool object_free(uint32_t handle);
// A call into the server may run ZAL code (an event procedure) that frees
// the object: while an ObjectInUse lives, its record and interface stay,
// and a free made meanwhile (the handle is gone at once) is finished when
// the last one ends.
void object_call_end(AutomationObject& o);
class ObjectInUse {
public:
    explicit ObjectInUse(AutomationObject* o) : o_(o) {
        if (o_) ++o_->calls;
    }
    ~ObjectInUse() {
        if (o_) object_call_end(*o_);
    }
    ObjectInUse(const ObjectInUse&) = delete;
    ObjectInUse& operator=(const ObjectInUse&) = delete;

private:
    AutomationObject* o_;
};
// Handles of live objects (for the shut-down audit).
size_t live_object_count();
// Frees every object left at shut-down; answers how many there were.
size_t free_all_objects();

// Member table of a type information; on failure empty, with the HRESULT
// (1 when the type is neither an interface nor a coclass) as last error.
void build_member_table(AutomationObject& o, ITypeInfo* info);
MemberEntry* find_member(AutomationObject& o, std::u16string_view lower_name, uint16_t kind);
void clear_call_state(AutomationObject& o, MemberEntry& m);
void clear_exception(AutomationObject& o);

// Interface pointers a program has been given as numbers (Dispatch,
// QueryInterface): only these are taken back as pointers.
void expose_pointer(void* p, uint32_t owner);
bool pointer_exposed(void* p);
void keep_interface(IUnknown* p);   // a reference the runtime holds until shut-down

// Safe arrays a program holds as numbers: made by SafeArray (the program
// destroys them) or held in a member's last result (the result owns them).
void array_made(SAFEARRAY* a, bool program_owned);
void array_gone(SAFEARRAY* a);
bool array_known(const SAFEARRAY* a);
bool array_program_owned(const SAFEARRAY* a);

std::u16string lower_wide(std::u16string_view s);

}  // namespace zal::com
