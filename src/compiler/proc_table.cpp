/*
 * Holds the procedures of one load in a vector in order of definition, with a name index that maps
 * each name to the positions of its entries. add completes a forward entry when its signature
 * arrives again, and otherwise appends. Every lookup goes through the name index and walks the
 * positions from newest to oldest, so the latest matching entry wins. The lookups differ only in
 * what must match: the whole signature; the signature and the exact namespace; the signature
 * within reach of the current namespace; the name alone; or, in find_call, a written argument
 * count with one of two kinds, first exactly and then in a relaxed form.
 */
#include "compiler/proc_table.h"

namespace zal {

// For example, ("SUM", 2, 1) gives "SUM(2,1)". In entries the kind is 1 for a function and 0 for a
// procedure.
std::string make_signature(const std::string& name, int params, int kind) {
    return name + "(" + std::to_string(params) + "," + std::to_string(kind) + ")";
}

int ProcTable::add(const ProcEntry& entry) {
    // A definition with the signature of a forward entry overwrites it at the same index, so
    // anything already holding that index reaches the definition, and the name index needs no
    // change. When an entry with that signature exists but is not forward, a second one is
    // appended; being newer, it is the one every lookup finds.
    int existing = find_signature(entry.signature);
    if (existing >= 0 && entries_[existing].forward) {
        bool still_forward = entry.forward;
        entries_[existing] = entry;
        entries_[existing].forward = still_forward;
        return existing;
    }
    entries_.push_back(entry);
    int index = static_cast<int>(entries_.size() - 1);
    by_name_[entry.name].push_back(index);
    return index;
}

void ProcTable::clear() {
    entries_.clear();
    by_name_.clear();
}

int ProcTable::find_signature(const std::string& signature) const {
    // A signature without "(" (such as bare MAIN) uses the whole string as its name, because
    // substr with npos takes everything.
    size_t paren = signature.find('(');
    auto found = by_name_.find(signature.substr(0, paren));
    if (found == by_name_.end()) return -1;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
        if (entries_[*it].signature == signature) return *it;
    return -1;
}

// Written "NAME(args,kind)" against an entry. A variadic entry takes the
// written argument count. The relaxed form compares only up to the
// character before the last digit of the entry's parameter count, for a
// function entry and a function call.
bool ProcTable::matches(const ProcEntry& e, const std::string& name, int args, int kind, bool relaxed) const {
    // For example, take a function entry FOO with 12 parameters, so entry_sig is "FOO(12,1)".
    // compare_length is 3+1+2-1 = 5, so only "FOO(1" is compared, and a written "FOO(15,1)"
    // matches. With 3 parameters the length is 4 ("FOO("), so any argument count matches. Because
    // the comparison stops before the comma, the written kind is not compared either, beyond
    // having to be at least 1.
    int entry_params = e.variadic ? args : e.param_count;
    std::string entry_sig = make_signature(e.name, entry_params, e.function ? 1 : 0);
    std::string written = make_signature(name, args, kind);
    if (entry_sig == written) return true;
    if (!relaxed || !e.function || kind < 1) return false;
    std::string count = std::to_string(entry_params);
    size_t compare_length = e.name.size() + 1 + count.size() - 1;
    return written.compare(0, compare_length, entry_sig, 0, compare_length) == 0;
}

int ProcTable::find_call(const std::string& name, int args, int first_kind, int second_kind,
                         uint32_t current_ns) const {
    auto found = by_name_.find(name);
    if (found == by_name_.end()) return -1;
    // Only the first try is exact. Tries two to four are relaxed, so the third repeats first_kind
    // in relaxed form after second_kind has had its relaxed chance. On every try, entries outside
    // namespace 0 and the current namespace are skipped.
    const int kinds[4] = {first_kind, second_kind, first_kind, second_kind};
    for (int attempt = 0; attempt < 4; ++attempt) {
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
            const ProcEntry& e = entries_[*it];
            if (e.ns != 0 && e.ns != current_ns) continue;
            if (matches(e, name, args, kinds[attempt], attempt > 0)) return *it;
        }
    }
    return -1;
}

int ProcTable::find_in_namespace(const std::string& signature, uint32_t ns) const {
    // Unlike find_reachable, a namespace-0 entry does not match here unless ns is 0.
    auto found = by_name_.find(signature.substr(0, signature.find('(')));
    if (found == by_name_.end()) return -1;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
        if (entries_[*it].signature == signature && entries_[*it].ns == ns) return *it;
    return -1;
}

int ProcTable::find_reachable(const std::string& signature, uint32_t current_ns) const {
    auto found = by_name_.find(signature.substr(0, signature.find('(')));
    if (found == by_name_.end()) return -1;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        const ProcEntry& e = entries_[*it];
        if (e.signature == signature && (e.ns == 0 || e.ns == current_ns)) return *it;
    }
    return -1;
}

// Parameter count and kind are ignored. Example: with FOO(1,0) defined after FOO(2,1), the
// FOO(1,0) entry is returned.
int ProcTable::find_name(const std::string& name, uint32_t current_ns) const {
    auto found = by_name_.find(name);
    if (found == by_name_.end()) return -1;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
        if (entries_[*it].ns == 0 || entries_[*it].ns == current_ns) return *it;
    return -1;
}

}  // namespace zal
