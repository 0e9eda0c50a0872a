// The procedure table of one load: every PROC, FUNC, NPROC and NFUNC in
// order of definition, found by signature ("NAME(params,kind)").
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zal {

struct Node;

struct ProcEntry {
    std::string signature;   // "NAME(3,1)"; MAIN and WINMAIN as entries: the bare name
    std::string name;        // the part before "("
    int param_count = 0;
    bool function = false;
    bool variadic = false;   // NPROC / NFUNC: arguments arrive in ARGS$
    bool forward = false;
    bool private_member = false;   // class member, or a name starting with "_"
    bool declared_private = false; // written PRIVATE: callable only from its own class's code
    uint32_t ns = 0;
    Node* first_node = nullptr;   // filled by the node builder
};

class ProcTable {
public:
    // Adds an entry (or, for a definition after its FORWARD, completes it);
    // returns its index.
    int add(const ProcEntry& entry);
    // The call lookup: four tries alternating the two kinds (first_kind,
    // second_kind, first_kind, second_kind); the first try compares whole
    // signatures, the later ones also accept a function for a function call
    // whatever its argument count. Returns the index or -1.
    int find_call(const std::string& name, int args, int first_kind, int second_kind, uint32_t current_ns) const;
    // Any entry of that name (address of a procedure); the latest wins.
    int find_name(const std::string& name, uint32_t current_ns) const;
    int find_signature(const std::string& signature) const;
    // The latest entry of that signature defined in exactly that namespace.
    int find_in_namespace(const std::string& signature, uint32_t ns) const;
    // The latest entry of that signature reachable from current_ns (its own or the default namespace).
    int find_reachable(const std::string& signature, uint32_t current_ns) const;

    const ProcEntry& operator[](size_t i) const { return entries_[i]; }
    ProcEntry& operator[](size_t i) { return entries_[i]; }
    size_t size() const { return entries_.size(); }
    void clear();

private:
    bool matches(const ProcEntry& e, const std::string& name, int args, int kind, bool relaxed) const;
    std::vector<ProcEntry> entries_;
    std::unordered_map<std::string, std::vector<int>> by_name_;
};

std::string make_signature(const std::string& name, int params, int kind);

}  // namespace zal
