// Raw memory built-ins: fills, copies, searches and comparisons at
// addresses, fixed-width accessors, typed peek and poke, memsize, isvalid.
// Every range is checked by raw_range_allowed before a byte is touched.
#include <cstring>

#include "core/builtin_args.h"
#include "core/typed_slot.h"
#include "lib/raw_address.h"
#include "lib/raw_memory.h"
#include "platform/arena.h"
#include "platform/memory_probe.h"
#include "platform/numtext.h"
#include "registry/builtin_bind.h"

namespace zal {

namespace {

void push_address(const void* p) { push_number(arena::address_of(p)); }

double arg_count(const Cell& c) { return cell_number(&c); }

template <typename T>
bool read_at(const char* builtin, const Cell& where, T& out) {
    RawAddress a = address_argument(where);
    if (!raw_range_allowed(builtin, a, sizeof(T))) return false;
    raw_read(&out, a.p, sizeof(T));
    return true;
}

template <typename T>
void write_at(const char* builtin, const Cell& where, T value) {
    RawAddress a = address_argument(where);
    if (raw_range_allowed(builtin, a, sizeof(T))) raw_write(a.p, &value, sizeof(T));
}

// Bytes one value of a type code occupies at an address: fixed texts and
// unknown negative codes their magnitude, 0 as an unsigned byte.
size_t typed_bytes(int32_t type) {
    switch (type) {
        case 0: return 1;
        case ET_U8: case ET_I16: case ET_PTR: case ET_I32: case ET_U32: case ET_F64: case ET_I64:
            return element_size(type);
        default: return type < 0 ? static_cast<size_t>(-int64_t(type)) : static_cast<size_t>(type);
    }
}

}  // namespace

void bi_memset(Node*) {
    ArgCells args(3);
    RawAddress a = address_argument(args[0]);
    double count = arg_count(args[2]);
    if (raw_range_allowed("memset", a, count))
        raw_fill(a.p, static_cast<unsigned char>(to_uint32(cell_number(&args[1]))), static_cast<size_t>(count));
    push_address(a.p);
}

// memcpy copies as memmove does: the same bytes when the ranges do not
// overlap, and defined ones when they do.
void copy_bytes(const char* builtin) {
    ArgCells args(3);
    RawAddress to = address_argument(args[0]);
    RawAddress from = address_argument(args[1]);
    double count = arg_count(args[2]);
    // Both ranges are checked before anything is written.
    if (raw_range_allowed(builtin, from, count) && raw_range_allowed(builtin, to, count))
        raw_move(to.p, from.p, static_cast<size_t>(count));
    push_address(to.p);
}

void bi_memcpy(Node*) { copy_bytes("memcpy"); }
void bi_memmove(Node*) { copy_bytes("memmove"); }

void bi_memchr(Node*) {
    ArgCells args(3);
    RawAddress a = address_argument(args[0]);
    double count = arg_count(args[2]);
    long at = -1;
    if (raw_range_allowed("memchr", a, count))
        at = raw_find(a.p, static_cast<unsigned char>(to_uint32(cell_number(&args[1]))), static_cast<size_t>(count));
    push_number(at < 0 ? 0 : arena::address_of(a.p + at));
}

void bi_memcmp(Node*) {
    ArgCells args(3);
    RawAddress a = address_argument(args[0]);
    RawAddress b = address_argument(args[1]);
    double count = arg_count(args[2]);
    int order = 0;
    if (raw_range_allowed("memcmp", a, count) && raw_range_allowed("memcmp", b, count))
        order = raw_compare(a.p, b.p, static_cast<size_t>(count));
    push_number(order);
}

// -1 for an address that does not start a live block.
void bi_memsize(Node*) {
    ArgCells args(1);
    push_number(static_cast<double>(arena::block_size(address_argument(args[0]).p)));
}

void bi_peek(Node*) {
    ArgCells args(2);
    RawAddress a = address_argument(args[0]);
    int32_t type = to_int32(cell_number(&args[1]));
    size_t n = typed_bytes(type);
    if (!raw_range_allowed("peek", a, n)) {
        push_number(0);
        return;
    }
    unsigned char bytes[8] = {};
    if (n <= 8 && type <= 0) raw_read(bytes, a.p, n);
    switch (type) {
        case 0:
        case ET_U8: push_number(bytes[0]); return;
        case ET_I16: { int16_t x; std::memcpy(&x, bytes, 2); push_number(x); return; }
        case ET_PTR:
        case ET_I32: { int32_t x; std::memcpy(&x, bytes, 4); push_number(x); return; }
        case ET_U32: { uint32_t x; std::memcpy(&x, bytes, 4); push_number(x); return; }
        case ET_F64: { double x; std::memcpy(&x, bytes, 8); push_number(x); return; }
        case ET_I64: { int64_t x; std::memcpy(&x, bytes, 8); push_number(static_cast<double>(x)); return; }
        default: break;
    }
    char* text = new_temp_text(n);
    raw_read(text, a.p, n);
    push_cell(0, text, nullptr, nullptr, 0);
}

void bi_poke(Node*) {
    ArgCells args(3);
    RawAddress a = address_argument(args[0]);
    const Cell& value = args[1];
    int32_t type = to_int32(cell_number(&args[2]));
    size_t n = typed_bytes(type);
    if (!raw_range_allowed("poke", a, n)) return;
    if (type > 0 || (type < ET_I64 || type == -6 || type == -7)) {
        // Fixed text: a text's bytes, as many as it has; a number changes nothing.
        if (value.data) {
            long avail = value_size(value.data);
            raw_write(a.p, value.data, std::min(n, static_cast<size_t>(avail > 0 ? avail : 0)));
        }
        return;
    }
    unsigned char bytes[8] = {};
    if (value.data) {
        // A text goes in as its address, or as its first character code in the narrow types.
        uint32_t address = arena::address_of(value.data);
        double as_double = address;
        int64_t as_wide = address;
        if (type == 0 || type == ET_U8 || type == ET_I16) bytes[0] = *static_cast<unsigned char*>(value.data);
        else if (type == ET_F64) std::memcpy(bytes, &as_double, 8);
        else if (type == ET_I64) std::memcpy(bytes, &as_wide, 8);
        else std::memcpy(bytes, &address, 4);
    } else {
        double number = value.number;
        uint32_t word = to_uint32(number);
        int64_t wide = to_int64(number);
        if (type == ET_F64) std::memcpy(bytes, &number, 8);
        else if (type == ET_I64) std::memcpy(bytes, &wide, 8);
        else std::memcpy(bytes, &word, 4);   // little-endian: the narrow types take its low bytes
    }
    raw_write(a.p, bytes, n);
}

void bi_setbyte(Node*) {
    ArgCells args(2);
    write_at<uint8_t>("setbyte", args[0], static_cast<uint8_t>(to_uint32(cell_number(&args[1]))));
}
void bi_setshort(Node*) {
    ArgCells args(2);
    write_at<uint16_t>("setshort", args[0], static_cast<uint16_t>(to_uint32(cell_number(&args[1]))));
}
void bi_setint(Node*) {
    ArgCells args(2);
    write_at<uint32_t>("setint", args[0], to_uint32(cell_number(&args[1])));
}
void bi_setdouble(Node*) {
    ArgCells args(2);
    write_at<double>("setdouble", args[0], cell_number(&args[1]));
}

// Reads one value of type T at the address argument (0 when refused).
template <typename T>
void push_value_at(const char* name) {
    ArgCells args(1);
    T x = 0;
    read_at(name, args[0], x);
    push_number(x);
}

void bi_getbyte(Node*) { push_value_at<uint8_t>("getbyte"); }
void bi_getshort(Node*) { push_value_at<int16_t>("getshort"); }
void bi_getint(Node*) { push_value_at<int32_t>("getint"); }
void bi_getdouble(Node*) { push_value_at<double>("getdouble"); }

// 1 when the byte at the address cannot be written, 0 when it can. Arena
// memory counts as writable only inside a live block.
void bi_isvalid(Node*) {
    ArgCells args(1);
    RawAddress a = address_argument(args[0]);
    bool writable;
    if (!a.p) writable = false;
    else if (a.limit) writable = true;
    else if (arena::contains(a.p)) {
        void* start;
        size_t size;
        writable = arena::block_containing(a.p, &start, &size);
    } else {
        writable = address_writable(reinterpret_cast<uintptr_t>(a.p));
    }
    push_number(writable ? 0 : 1);
}

const BuiltinBinding* raw_memory_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"memset", bi_memset},     {"memcpy", bi_memcpy},       {"memmove", bi_memmove},
        {"memchr", bi_memchr},     {"memcmp", bi_memcmp},       {"memsize", bi_memsize},
        {"peek", bi_peek},         {"poke", bi_poke},           {"setbyte", bi_setbyte},
        {"getbyte", bi_getbyte},   {"setshort", bi_setshort},   {"getshort", bi_getshort},
        {"setint", bi_setint},     {"getint", bi_getint},       {"setdouble", bi_setdouble},
        {"getdouble", bi_getdouble}, {"isvalid", bi_isvalid},   {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
