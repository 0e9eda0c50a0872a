// The built-in registry: every keyword, operator, built-in function and
// declared native function, found by the hash of its upper-case name.
// Indexes are stable for the life of the process and are stored in
// compiled files, so the registration order is part of the file format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace zal {

struct Node;
using Handler = void (*)(Node* node);

// h = h * 65599 + b over the bytes taken as signed 8-bit values, 32-bit
// wrapping, bit 31 cleared. Case-sensitive: callers upper-case first.
uint32_t name_hash(const char* text, size_t length);
inline uint32_t name_hash(std::string_view s) { return name_hash(s.data(), s.size()); }
// Hash of the upper-cased text (what registry and variable lookups use).
uint32_t name_hash_upper(std::string_view s);

struct RegistryEntry {
    char* name = nullptr;        // upper-case copy, owned
    uint32_t hash = 0;
    Handler handler = nullptr;   // none for compiler keywords and natives
    char* library = nullptr;     // natives: library file name, owned
    char* function = nullptr;    // natives: exported name, owned
    uint8_t arg_count = 0;
    uint8_t results = 0;
    void* native_procedure = nullptr;
    void* native_function = nullptr;
    uint8_t wide_api = 0;
    uint8_t variable_args = 0;
    uint8_t stack_mark = 0;
    uint8_t standard_decl = 1;
};

constexpr int kRegistryNotFound = -1;

// Room for every built-in registered at start-up plus the native functions
// that programs declare. A registration that needs a new entry when all are
// taken is refused: it returns -1 and writes one line to standard error.
constexpr int kBuiltinRegistrations = 771;
constexpr int kMaxNativeEntries = 4096;
constexpr int kRegistryCapacity = kBuiltinRegistrations + kMaxNativeEntries;

int registry_register(std::string_view name, Handler handler);
int registry_register_fixed(std::string_view name, Handler handler, int arg_count, int results);
int registry_register_variable(std::string_view name, Handler handler, int variable_args, int stack_mark);
int registry_register_variable_result(std::string_view name, Handler handler, int variable_args,
                                      int stack_mark, int results);
int registry_register_native(std::string_view name, std::string_view library, std::string_view function,
                             int arg_count, int results, int wide_api, int standard_decl);
void registry_clear_entry(int index);
void registry_clear_all();
int registry_lookup(uint32_t hash);                 // first entry with that hash, or kRegistryNotFound
int registry_lookup_name(std::string_view name);    // upper-cases and hashes first
int registry_count();
// An index outside 0 .. count-1 (from a damaged compiled file, say) gives a
// blank entry rather than memory outside the registry.
RegistryEntry& registry_entry(int index);
bool registry_valid_index(int index);
// Registry name of the entry whose handler is this routine, or nullptr.
const char* registry_name_of_handler(Handler handler);

// The routine that entries without an implementation carry (the machine's
// stand-in); registry_name_of_handler never names it.
void registry_set_standin(Handler standin);

}  // namespace zal
