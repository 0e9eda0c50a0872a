/*
 * Converts between interpreter cells and VARIANTs for calls through IDispatch-style members.
 * convert_args builds an argument VARIANT for each declared parameter into a CallArgs, which also
 * owns the by-reference VARIANT slots and copied BSTRs until its destructor. push_variant turns a
 * result into a stack cell, and store_variant writes one into a variable by borrowing the stack.
 * Dates cross as 16-byte blocks of eight 16-bit fields (year, month, weekday, day, hour, minute,
 * second, millisecond) in the arena, converted by the two date helpers.
 */
#include "com/variant_values.h"

#include <cmath>
#include <cstring>

#include "com/com_support.h"
#include "core/builtin_args.h"
#include "core/scope.h"
#include "lib/cell_text.h"
#include "lib/raw_address.h"
#include "platform/arena.h"
#include "platform/text.h"

namespace zal::com {

namespace {

// Counts proleptic Gregorian days with the year starting in March, so a leap day falls last.
// January and February count as months 11 and 12 of the year before. Example: January 1 gives doy
// 306.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The exact inverse of days_from_civil, using the same March-based years and 400-year eras.
void civil_from_days(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

// Subtracting this day count turns a civil day count into a DATE day number, and adding it turns
// one back.
const int64_t kEpochDays = days_from_civil(1899, 12, 30);

// Bytes from the address argument may be passed by reference only when
// they lie inside one live block of the arena.
void* checked_address(const Cell& c, size_t bytes) {
    // A memory block variable stands for its buffer, however it was pushed.
    Var* block = c.var ? resolve_alias(c.var) : nullptr;
    // A block variable with no slot passes its own buffer; anything else goes through
    // address_argument, whose limit is used when known.
    RawAddress a;
    if (block && (block->flags & VF_MEMORY_BLOCK) && !c.slot) a.p = static_cast<unsigned char*>(block->data);
    else a = address_argument(c);
    if (!a.p) return nullptr;
    if (a.limit) return bytes <= a.limit ? a.p : nullptr;
    void* start = nullptr;
    size_t size = 0;
    // Otherwise the address must lie in a live arena block with enough room left. Example: 8 bytes
    // at offset 12 of a 16-byte block leaves only 4, so the result is null.
    if (!arena::block_containing(a.p, &start, &size)) return nullptr;
    size_t offset = static_cast<size_t>(a.p - static_cast<unsigned char*>(start));
    return bytes <= size - offset ? a.p : nullptr;
}

// Gives the size of the pointee that is passed through raw memory. A 0 result makes convert_args
// reject the by-reference type.
size_t byref_bytes(VARTYPE base) {
    switch (base) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: return 8;
    default: return 0;
    }
}

// A memory-block variable counts as a number here, so its buffer travels as an address, not as
// text.
bool cell_has_text(const Cell& c) { return c.data != nullptr && !(c.var && (c.var->flags & VF_MEMORY_BLOCK)); }

}  // namespace

std::u16string widen(std::string_view s) { return narrow_to_wide(s); }
std::string narrow(std::u16string_view s) { return wide_to_narrow(s); }

// The weekday field st[2] is ignored, and a zero month or day is read as 1. For negative days the
// fraction is subtracted, because the time of day is carried by the magnitude. Example: day -1 at
// 06:00 gives -1.25.
DATE date_from_systemtime(const uint16_t st[8]) {
    int64_t days = days_from_civil(st[0], st[1] ? st[1] : 1, st[3] ? st[3] : 1) - kEpochDays;
    double fraction = (st[4] * 3600.0 + st[5] * 60.0 + st[6] + st[7] / 1000.0) / 86400.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

void systemtime_from_date(DATE d, uint16_t st[8]) {
    std::memset(st, 0, 16);
    // A non-finite value, or one beyond the accepted day range, leaves every field zero.
    if (!std::isfinite(d) || std::fabs(d) > 2958465.0) return;
    double whole = std::trunc(d);
    double fraction = std::fabs(d - whole);
    int64_t days = static_cast<int64_t>(whole);
    auto ms = static_cast<int64_t>(std::llround(fraction * 86400000.0));
    // Rounding can reach a full day, so the time wraps to zero on the next day away from zero.
    // Example: 1.75 gives day 1 at 18:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += d >= 0 ? 1 : -1;
    }
    int y;
    unsigned m, day;
    civil_from_days(days + kEpochDays, y, m, day);
    st[0] = static_cast<uint16_t>(y);
    st[1] = static_cast<uint16_t>(m);
    st[2] = static_cast<uint16_t>(((days + kEpochDays) % 7 + 7 + 4) % 7);   // 1970-01-01 was a Thursday
    st[3] = static_cast<uint16_t>(day);
    st[4] = static_cast<uint16_t>(ms / 3600000);
    st[5] = static_cast<uint16_t>(ms / 60000 % 60);
    st[6] = static_cast<uint16_t>(ms / 1000 % 60);
    st[7] = static_cast<uint16_t>(ms % 1000);
}

// Arrays, interface pointers and by-reference values are not cleared through args, because
// convert_args took no ownership of them. Their outputs and texts targets are released by the next
// two loops.
CallArgs::~CallArgs() {
    for (VARIANT& v : args)
        if (!(v.vt & VT_BYREF) && !(v.vt & VT_ARRAY) && v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) zalcom_variant_clear(&v);
    for (VARIANT& v : outputs) zalcom_variant_clear(&v);
    for (BSTR b : texts) zalcom_bstr_free(b);
}

// At most 256 parameters are accepted. Cells beyond the declared parameters are ignored, and a
// missing or VT_NULL-marked cell becomes the DISP_E_PARAMNOTFOUND error that marks an omitted
// argument.
HRESULT convert_args(const MemberEntry& m, const Cell* cells, size_t count, CallArgs& ca) {
    size_t n = m.params.size();
    if (n > 256) return E_INVALIDARG;
    ca.args.assign(n, VARIANT{});
    for (size_t p = 0; p < n; ++p) {
        VARIANT& v = ca.arg(p);
        const Cell* c = p < count ? &cells[p] : nullptr;
        // A type mark on the cell overrides the declared parameter type.
        VARTYPE vt = c && c->type_mark ? c->type_mark : m.params[p];
        if (!c || vt == VT_NULL) {
            v.vt = VT_ERROR;
            v.scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        double number = cell_number(c);
        if (vt & VT_ARRAY) {
            // The number is read as an arena address. A null pointer passes as a null array, but a
            // non-null one must be a known array. BYREF is dropped, so the array goes by value.
            auto* a = static_cast<SAFEARRAY*>(arena::pointer_from(number));
            if (a && !array_known(a)) return E_INVALIDARG;
            v.vt = vt & ~VT_BYREF;
            v.parray = a;
            continue;
        }
        if (vt & VT_BYREF) {
            VARTYPE base = vt & VT_TYPEMASK;
            v.vt = vt;
            if (base == VT_VARIANT) {
                // All n slots are allocated at once, so the pvarVal pointers taken for earlier
                // parameters stay valid.
                if (ca.outputs.empty()) ca.outputs.assign(n, VARIANT{});
                v.pvarVal = &ca.outputs[p];
            } else if (base == VT_BSTR) {
                // The callee may replace the text: it gets a copy of its own.
                if (ca.texts.empty()) ca.texts.reserve(n);
                CellText text(*c);
                ca.texts.push_back(bstr_from(text.units()));
                v.pbstrVal = &ca.texts.back();
            } else if (size_t bytes = byref_bytes(base)) {
                v.byref = checked_address(*c, bytes);
                if (!v.byref) return E_INVALIDARG;
            } else {
                return E_INVALIDARG;
            }
            continue;
        }
        switch (vt) {
        // The value is truncated to 32 bits first and then narrowed again to 16.
        case VT_I2: v.vt = VT_I2; v.iVal = static_cast<int16_t>(to_int32(number)); break;
        case VT_I4: case VT_ERROR: v.vt = vt; v.lVal = to_int32(number); break;
        case VT_DISPATCH: case VT_UNKNOWN: {
            // Only interfaces the program was given travel as pointers.
            void* ptr = arena::pointer_from(number);
            v.vt = vt;
            v.punkVal = pointer_exposed(ptr) ? static_cast<IUnknown*>(ptr) : nullptr;
            break;
        }
        case VT_R4: v.vt = VT_R4; v.fltVal = static_cast<float>(number); break;
        case VT_R8: v.vt = VT_R8; v.dblVal = number; break;
        case VT_CY: v.vt = VT_CY; v.cyVal.int64 = to_int64(number); break;
        case VT_BOOL: v.vt = VT_BOOL; v.boolVal = static_cast<int16_t>(to_int32(number)); break;
        case VT_UI1: v.vt = VT_UI1; v.bVal = static_cast<uint8_t>(to_int32(number)); break;
        case VT_BSTR: {
            CellText text(*c);
            v.vt = VT_BSTR;
            v.bstrVal = bstr_from(text.units());
            break;
        }
        case VT_DATE: {
            v.vt = VT_DATE;
            // A date argument is the address of a 16-byte block, copied locally before conversion.
            auto* st = static_cast<const uint16_t*>(checked_address(*c, 16));
            if (!st) return E_INVALIDARG;
            uint16_t copy[8];
            std::memcpy(copy, st, 16);
            v.date = date_from_systemtime(copy);
            break;
        }
        case VT_VARIANT:
            // An untyped cell with text becomes a BSTR, and any other cell becomes a 32-bit
            // integer, losing fractions.
            if (cell_has_text(*c)) {
                CellText text(*c);
                v.vt = VT_BSTR;
                v.bstrVal = bstr_from(text.units());
            } else {
                v.vt = VT_I4;
                v.lVal = to_int32(number);
            }
            break;
        // Any other type gets its vt set with a zeroed value.
        default: v.vt = vt; break;
        }
    }
    return S_OK;
}

namespace {

// Allocates the block in the application heap when one exists. It returns 0 if allocation fails,
// otherwise the block's address as a number.
double date_block(DATE d) {
    auto* st = static_cast<uint16_t*>(arena::alloc(vm.app ? vm.app->heap : nullptr, 16));
    if (!st) return 0;
    systemtime_from_date(d, st);
    return arena::address_of(st);
}

double pointer_number(const void* p) { return static_cast<double>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void push_variant(const VARIANT& v, bool date_as_nothing) {
    switch (v.vt) {
    case VT_EMPTY: push_number(0); return;
    case VT_BSTR: push_text_result(narrow(bstr_view(v.bstrVal))); return;
    case VT_DATE:
        // When date_as_nothing is set, 0 is pushed and no block is allocated.
        push_number(date_as_nothing ? 0 : date_block(v.date));
        return;
    // Dispatch pointers are wrapped as interpreter objects, while unknown pointers are pushed as
    // raw address numbers.
    case VT_DISPATCH: push_number(v.pdispVal ? object_create(v.pdispVal) : 0); return;
    case VT_I2: push_number(v.iVal); return;
    case VT_I4: case VT_ERROR: case VT_INT: push_number(v.lVal); return;
    case VT_UI4: case VT_UINT: push_number(static_cast<uint32_t>(v.lVal)); return;
    case VT_I1: push_number(static_cast<int8_t>(v.bVal)); return;
    case VT_UI1: push_number(v.bVal); return;
    case VT_UI2: push_number(static_cast<uint16_t>(v.iVal)); return;
    case VT_R4: push_number(v.fltVal); return;
    case VT_R8: push_number(v.dblVal); return;
    case VT_CY: case VT_I8: push_number(static_cast<double>(v.llVal)); return;
    case VT_UI8: push_number(static_cast<double>(static_cast<uint64_t>(v.llVal))); return;
    // VARIANT true is -1, so abs makes it 1.
    case VT_BOOL: push_number(std::abs(static_cast<int>(v.boolVal))); return;
    case VT_UNKNOWN: push_number(pointer_number(v.punkVal)); return;
    default: break;
    }
    if (v.vt & VT_ARRAY) {
        push_number(pointer_number(v.parray));
        return;
    }
    if (v.vt & VT_BYREF) {
        VARTYPE base = v.vt & VT_TYPEMASK;
        // A null reference pushes 0 before any dereference.
        if (!v.byref) return (void)push_number(0);
        switch (base) {
        case VT_I2: push_number(*v.piVal); return;
        case VT_I4: push_number(*v.plVal); return;
        case VT_R4: push_number(*v.pfltVal); return;
        case VT_R8: push_number(*v.pdblVal); return;
        case VT_I8: case VT_CY: push_number(static_cast<double>(*v.pllVal)); return;
        case VT_UI1: push_number(*v.pbVal); return;
        case VT_BOOL: push_number(std::abs(static_cast<int>(*v.pboolVal))); return;
        case VT_BSTR: push_text_result(narrow(bstr_view(*v.pbstrVal))); return;
        case VT_VARIANT: push_variant(*v.pvarVal, date_as_nothing); return;
        default: break;
        }
    }
    // Anything not handled above pushes the stored pointer value as a number.
    push_number(pointer_number(v.byref));
}

// One level of BYREF VARIANT is unwrapped. Text is stored narrow with its terminator counted and
// the wide flag cleared, and a date is stored as a new block address. All other values reuse
// push_variant's conversions.
void store_variant(Var* target, const VARIANT& v) {
    if (!target) return;
    const VARIANT& d = v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? *v.pvarVal : v;
    if (d.vt == VT_BSTR) {
        std::string text = narrow(bstr_view(d.bstrVal));
        set_value(target, text.data(), 0, nullptr, static_cast<long>(text.size() + 1));
        target->flags &= ~VF_WIDE;
        return;
    }
    if (d.vt == VT_DATE) {
        set_value(target, nullptr, date_block(d.date), nullptr, 0);
        return;
    }
    App* app = vm.app;
    // Restoring stack_top after reading the number discards the temporary cell that push_variant
    // pushed.
    Cell* before = app->stack_top;
    push_variant(d, false);
    double n = cell_number(app->stack_top);
    app->stack_top = before;
    set_value(target, nullptr, n, nullptr, 0);
}

}  // namespace zal::com
