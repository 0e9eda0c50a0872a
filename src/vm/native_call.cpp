// Calling a declared native function: the arguments are popped into
// machine words (numbers as 32-bit integers, texts and buffers as their
// addresses, 8-bit texts of wide declarations as UTF-16 copies), the
// resolved address is called with them and a function's result is read
// as a signed 32-bit integer.
#include "vm/native_call.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/scope.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "platform/wide_detect.h"
#include "vm/native_library.h"

namespace zal {

namespace {

using Word = intptr_t;

// The UTF-16 copies made for one call, released when it returns. Kept per
// call rather than per process, so that a native function that calls back
// into ZAL code and makes another native call loses nothing.
struct ConvertedTexts {
    void* blocks[kMaxNativeArguments];
    int count = 0;
    ~ConvertedTexts() {
        for (int i = 0; i < count; ++i) arena::free(blocks[i]);
    }
};

// A 32-bit integer: truncated toward zero, wrapped to 32 bits (so that
// 0xFFFFFFFF and -1 give the same word), then sign-extended to the word.
Word number_word(double number) { return static_cast<Word>(static_cast<int32_t>(to_uint32(number))); }

bool passes_as_wide(const Cell& c, const Var* v) {
    if (c.flags & CF_WIDE) return true;
    if (!v || !(v->flags & VF_MEMORY_BLOCK)) return false;   // an 8-bit text value
    long size = arena::block_size(c.data);
    return size > 0 && buffer_looks_wide(static_cast<const unsigned char*>(c.data), static_cast<size_t>(size));
}

Word wide_copy(const char* text, ConvertedTexts& converted) {
    size_t n = std::strlen(text);
    auto* copy = static_cast<char16_t*>(arena::alloc(nullptr, (n + 1) * sizeof(char16_t)));
    if (!copy) return 0;
    for (size_t i = 0; i < n; ++i) copy[i] = cp1252_to_unicode(static_cast<unsigned char>(text[i]));
    converted.blocks[converted.count++] = copy;
    return reinterpret_cast<Word>(copy);
}

Word argument_word(const Cell& c, bool wide, ConvertedTexts& converted) {
    if (!c.data) return number_word(c.number);
    if (!wide) return reinterpret_cast<Word>(c.data);
    const Var* v = c.var ? resolve_alias(c.var) : nullptr;
    // Structures, their fields and arrays go as the address of their bytes.
    if (v && ((v->flags & VF_STRUCTURE) || v->field_offset || v->elem_count)) return reinterpret_cast<Word>(c.data);
    if (passes_as_wide(c, v)) return reinterpret_cast<Word>(c.data);
    return wide_copy(static_cast<const char*>(c.data), converted);
}

template <size_t... I>
Word invoke(void* function, const Word* words, std::index_sequence<I...>) {
    using Function = Word (*)(decltype((void)I, Word{})...);
    return reinterpret_cast<Function>(function)(words[I]...);
}

// An entry whose address is still empty (declared by import while no
// program was being built) is resolved at its first call. What cannot be
// resolved is reported: a missing library once, a missing export at every
// call.
void* resolve_at_call(int index, bool results) {
    NativeLinkResult r = native_resolve(index);
    const RegistryEntry& e = registry_entry(index);
    if (r.link == NativeLink::Linked) return results ? e.native_function : e.native_procedure;
    if (r.link == NativeLink::NoLibrary) {
        if (r.first_failure) report_runtime_error(true, "Cannot load library %s (%s)", e.library, r.why.c_str());
        return nullptr;
    }
    report_runtime_error(true, "Error linking function %s from library %s", e.function ? e.function : "",
                         e.library ? e.library : "");
    return nullptr;
}

template <int N, bool Results, bool Standard>
void api_call(Node* node) {
    const int index = static_cast<int>(node->number);
    const RegistryEntry& e = registry_entry(index);
    Word words[N > 0 ? N : 1] = {};
    ConvertedTexts converted;
    const bool wide = e.wide_api != 0;
    for (int i = N - 1; i >= 0; --i) words[i] = argument_word(*pop_cell(), wide, converted);
    void* function = Results ? e.native_function : e.native_procedure;
    if (__builtin_expect(!function, 0)) function = resolve_at_call(index, Results);
    Word result = function ? invoke(function, words, std::make_index_sequence<N>{}) : 0;
    if constexpr (Results) push_number(static_cast<int32_t>(static_cast<uint32_t>(result)));
}

template <bool Results, bool Standard, size_t... N>
constexpr auto routines(std::index_sequence<N...>) {
    return std::array<Handler, sizeof...(N)>{api_call<static_cast<int>(N), Results, Standard>...};
}

constexpr auto kRoutines = std::array{
    routines<false, false>(std::make_index_sequence<kMaxNativeArguments + 1>{}),
    routines<true, false>(std::make_index_sequence<kMaxNativeArguments + 1>{}),
    routines<false, true>(std::make_index_sequence<kMaxNativeArguments + 1>{}),
    routines<true, true>(std::make_index_sequence<kMaxNativeArguments + 1>{}),
};

}  // namespace

Handler native_call_routine(int arg_count, bool results, bool standard) {
    if (arg_count < 0 || arg_count > kMaxNativeArguments) return nullptr;
    return kRoutines[(standard ? 2 : 0) + (results ? 1 : 0)][static_cast<size_t>(arg_count)];
}

}  // namespace zal
