// The registry table: registration, replacement in place, lookup by hash.
#include "registry/registry.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "registry/keyword_hashes.h"

namespace zal {

namespace {

// Fixed storage, so an index returned by a registration keeps addressing the same entry; only
// slots below entry_count are in use.
RegistryEntry entries[kRegistryCapacity];
int entry_count = 0;
// Hash -> lowest index holding it, so lookups answer what a scan from
// index 0 would. Cleared entries hold hash 0 and are indexed like any other.
std::unordered_map<uint32_t, int> first_index;

// Heap copy with a terminating NUL, freed later by reset_fields; an allocation failure ends the
// process rather than leaving an entry without its text.
char* copy_text(std::string_view s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (p == nullptr) std::abort();
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

// Only ASCII a-z are changed, so the copy hashes the same way name_hash_upper hashes the original
// text.
char* upper_copy(std::string_view s) {
    char* p = copy_text(s);
    for (size_t i = 0; i < s.size(); ++i)
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 'a' + 'A');
    return p;
}

// Clamps to the byte fields of an entry: -3 becomes 0 and 300 becomes 255.
uint8_t to_u8(int value) {
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<uint8_t>(value);
}

// The owned strings are freed before the reset, so a reused slot leaks nothing.
void reset_fields(RegistryEntry& e) {
    std::free(e.name);
    std::free(e.library);
    std::free(e.function);
    e = RegistryEntry{};   // all zero, standard declaration 1
}

// Keeps the lowest index: indexing slot 7 under a hash already mapped to slot 3 leaves 3.
void index_hash(uint32_t hash, int index) {
    auto it = first_index.find(hash);
    if (it == first_index.end() || index < it->second) first_index[hash] = index;
}

// Called after entry `index` stopped holding `hash`.
void unindex_hash(uint32_t hash, int index) {
    auto it = first_index.find(hash);
    if (it == first_index.end() || it->second != index) return;
    // When the removed index was the first holder, the next higher index with the same hash takes
    // over; with none left, the hash leaves the map.
    for (int i = index + 1; i < entry_count; ++i) {
        if (entries[i].hash == hash) {
            it->second = i;
            return;
        }
    }
    first_index.erase(it);
}

}  // namespace

uint32_t name_hash(const char* text, size_t length) { return hash_of(text, length); }

// Gives the same result as upper-casing into a copy and calling name_hash, without the allocation,
// so "abc" and "ABC" hash alike.
uint32_t name_hash_upper(std::string_view s) {
    uint32_t h = 0;
    for (char c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    }
    return h & 0x7FFFFFFFu;
}

// A name whose hash is already registered is replaced at that same index, keeping stored indexes
// valid; only a new hash takes a fresh slot at the end.
int registry_register(std::string_view name, Handler handler) {
    char* upper = upper_copy(name);
    uint32_t hash = name_hash(upper, name.size());
    int index = registry_lookup(hash);
    if (index == kRegistryNotFound) {
        if (entry_count >= kRegistryCapacity) {
            std::fprintf(stderr, "Built-in registry is full (%d entries): cannot register %s\n",
                         kRegistryCapacity, upper);
            std::free(upper);
            return kRegistryNotFound;
        }
        index = entry_count++;
        reset_fields(entries[index]);
        index_hash(hash, index);
    } else {
        reset_fields(entries[index]);   // same hash stays indexed here
    }
    RegistryEntry& e = entries[index];
    // The entry takes ownership of the upper-case copy; on the refused path above it was freed
    // instead.
    e.name = upper;
    e.hash = hash;
    e.handler = handler;
    return index;
}

// The extra fields are set after registration because registry_register resets every field of a
// reused entry; on refusal nothing more is written.
int registry_register_fixed(std::string_view name, Handler handler, int arg_count, int results) {
    int index = registry_register(name, handler);
    if (index == kRegistryNotFound) return index;
    entries[index].arg_count = to_u8(arg_count);
    entries[index].results = to_u8(results);
    return index;
}

int registry_register_variable(std::string_view name, Handler handler, int variable_args, int stack_mark) {
    int index = registry_register(name, handler);
    if (index == kRegistryNotFound) return index;
    entries[index].variable_args = to_u8(variable_args);
    entries[index].stack_mark = to_u8(stack_mark);
    return index;
}

int registry_register_variable_result(std::string_view name, Handler handler, int variable_args,
                                      int stack_mark, int results) {
    int index = registry_register_variable(name, handler, variable_args, stack_mark);
    if (index == kRegistryNotFound) return index;
    entries[index].results = to_u8(results);
    return index;
}

int registry_register_native(std::string_view name, std::string_view library, std::string_view function,
                             int arg_count, int results, int wide_api, int standard_decl) {
    // Natives carry no handler, and both native pointers start empty here.
    int index = registry_register(name, nullptr);
    if (index == kRegistryNotFound) return index;
    RegistryEntry& e = entries[index];
    e.library = copy_text(library);
    e.function = copy_text(function);
    e.arg_count = to_u8(arg_count);
    e.results = to_u8(results);
    e.wide_api = to_u8(wide_api);
    e.standard_decl = to_u8(standard_decl);
    e.native_procedure = nullptr;
    e.native_function = nullptr;
    return index;
}

// The slot stays in place so later indexes keep their numbers; a cleared entry is then indexed
// under hash 0 like any other blank.
void registry_clear_entry(int index) {
    if (!registry_valid_index(index)) return;
    uint32_t old_hash = entries[index].hash;
    reset_fields(entries[index]);
    if (old_hash != 0) {
        unindex_hash(old_hash, index);
        index_hash(0, index);
    }
}

// Frees every entry's strings and forgets all hashes; the next registration starts again at index
// 0.
void registry_clear_all() {
    for (int i = 0; i < entry_count; ++i) reset_fields(entries[i]);
    entry_count = 0;
    first_index.clear();
}

int registry_lookup(uint32_t hash) {
    auto it = first_index.find(hash);
    return it == first_index.end() ? kRegistryNotFound : it->second;
}

int registry_lookup_name(std::string_view name) { return registry_lookup(name_hash_upper(name)); }

int registry_count() { return entry_count; }

bool registry_valid_index(int index) { return index >= 0 && index < entry_count; }

// The blank is reset on each call, so anything a caller wrote into it earlier never shows up in
// later answers.
RegistryEntry& registry_entry(int index) {
    if (registry_valid_index(index)) return entries[index];
    static RegistryEntry blank;
    blank = RegistryEntry{};
    return blank;
}

namespace {
Handler standin_handler = nullptr;
}

void registry_set_standin(Handler standin) { standin_handler = standin; }

const char* registry_name_of_handler(Handler handler) {
    // The stand-in of built-ins without a routine names none of them.
    if (handler == nullptr || handler == standin_handler) return nullptr;
    // Linear scan from index 0, so when several entries share a handler the lowest one gives the
    // name.
    for (int i = 0; i < entry_count; ++i)
        if (entries[i].handler == handler) return entries[i].name;
    return nullptr;
}

}  // namespace zal
