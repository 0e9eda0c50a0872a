/*
 * Turns a built-in's address argument into a pointer with an optional byte limit, checks a byte
 * range against that limit or against the live arena block holding it, and then performs the
 * access. Callers take address_argument, pass its result to raw_range_allowed, and call a raw_
 * routine only when that returns true; those routines do no range checks of their own. Arena
 * memory may go through memmove and memset, while other memory goes through byte loops on volatile
 * pointers.
 */
#include "lib/raw_address.h"

#include <cinttypes>
#include <cstring>

#include "core/scope.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

RawAddress address_argument(const Cell& c) {
    RawAddress a;
    Var* v = c.var ? resolve_alias(c.var) : nullptr;
    // This test comes before the number, so a block variable passed by value gives its buffer even
    // when its number is non-zero. A slot or by-reference cell of such a variable falls through to
    // the cases below.
    if (v && (v->flags & VF_MEMORY_BLOCK) && !c.slot && !(c.flags & CF_BYREF)) {
        a.p = static_cast<unsigned char*>(v->data);
    } else if (c.number != 0) {
        a.p = static_cast<unsigned char*>(arena::pointer_from(c.number));
        // addr() of a plain variable: its number field and nothing beyond.
        if ((c.flags & CF_BYREF) && v && !c.slot && a.p == reinterpret_cast<unsigned char*>(&v->number))
            a.limit = sizeof v->number;
    } else if (c.slot) {
        a.p = static_cast<unsigned char*>(c.slot);
    } else {
        a.p = static_cast<unsigned char*>(c.data);
    }
    return a;
}

bool raw_range_allowed(const char* builtin, const RawAddress& a, double count) {
    // NaN fails !(count >= 0), and counts above 4294967295 are refused, which keeps the cast below
    // in range. A fractional count such as 3.7 passes and is truncated to 3.
    if (!(count >= 0) || count > 4294967295.0) {
        report_runtime_error(false, "%s: %s is not a byte count", builtin, number_to_text(count).c_str());
        return false;
    }
    return raw_range_allowed(builtin, a, static_cast<size_t>(count));
}

bool raw_range_allowed(const char* builtin, const RawAddress& a, size_t count) {
    // Zero bytes touch nothing, so any address passes, null included.
    if (count == 0) return true;
    const uint32_t address = arena::address_of(a.p);
    // A limit from the argument replaces the arena lookup: with a limit of 8, a count of 8 passes
    // and a count of 9 is refused.
    if (a.limit) {
        if (count <= a.limit) return true;
        report_runtime_error(false, "%s: %zu bytes at 0x%08" PRIX32 " run past the end of the variable's %zu bytes",
                             builtin, count, address, a.limit);
        return false;
    }
    // Memory outside the arena is not checked here; a bad address faults during the access itself.
    if (!arena::contains(a.p)) return true;
    void* start = nullptr;
    size_t size = 0;
    if (!arena::block_containing(a.p, &start, &size)) {
        report_runtime_error(false, "%s: address 0x%08" PRIX32 " is not inside a live memory block", builtin,
                             address);
        return false;
    }
    size_t offset = static_cast<size_t>(a.p - static_cast<unsigned char*>(start));
    // Written as size - offset so that no sum can wrap. In a 16-byte block with p 12 bytes in, 4
    // bytes pass and 5 are refused.
    if (count <= size - offset) return true;
    report_runtime_error(false,
                         "%s: %zu bytes at 0x%08" PRIX32 " run past the end of the memory block of %zu bytes at 0x%08" PRIX32,
                         builtin, count, address, size, arena::address_of(start));
    return false;
}

// Volatile byte loops: the compiler may not turn them into library calls,
// and the sanitizer does not check them, so a fault outside the arena
// happens at the program's own address.
__attribute__((no_sanitize("address", "undefined")))
void raw_read(void* to, const void* from, size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    auto* s = static_cast<const volatile unsigned char*>(from);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

__attribute__((no_sanitize("address", "undefined")))
void raw_write(void* to, const void* from, size_t n) {
    auto* d = static_cast<volatile unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

__attribute__((no_sanitize("address", "undefined")))
void raw_move(void* to, const void* from, size_t n) {
    // When either end lies outside the arena, the volatile loops below do the copy instead, so a
    // fault names that address.
    if (arena::contains(to) && arena::contains(from)) {
        std::memmove(to, from, n);   // both ranges were checked against their blocks
        return;
    }
    auto* d = static_cast<volatile unsigned char*>(to);
    auto* s = static_cast<const volatile unsigned char*>(from);
    if (d == s || n == 0) return;
    // Copies forward when the destination is lower and backward otherwise, so overlapping bytes
    // are read before they are overwritten. Moving 4 bytes from offset 0 to offset 1 copies index
    // 3 first.
    if (reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s)) {
        for (size_t i = 0; i < n; ++i) d[i] = s[i];
    } else {
        for (size_t i = n; i-- > 0;) d[i] = s[i];
    }
}

__attribute__((no_sanitize("address", "undefined")))
void raw_fill(void* to, unsigned char value, size_t n) {
    if (arena::contains(to)) {
        std::memset(to, value, n);
        return;
    }
    auto* d = static_cast<volatile unsigned char*>(to);
    for (size_t i = 0; i < n; ++i) d[i] = value;
}

__attribute__((no_sanitize("address", "undefined")))
int raw_compare(const void* a, const void* b, size_t n) {
    auto* x = static_cast<const volatile unsigned char*>(a);
    auto* y = static_cast<const volatile unsigned char*>(b);
    // Compares unsigned bytes and stops at the first difference: 0x80 against 0x7F gives 1.
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

__attribute__((no_sanitize("address", "undefined")))
long raw_find(const void* p, unsigned char value, size_t n) {
    auto* x = static_cast<const volatile unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (x[i] == value) return static_cast<long>(i);
    return -1;
}

}  // namespace zal
