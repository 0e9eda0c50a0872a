// Internal to the number loops: the body of a loop as a run of number
// statements and plain jumps, run one statement after the other in one
// routine (see vm/number_statement.h).
//
// A region covers the nodes from its first one up to a loop's own jump
// back (not included). Its entries are the number statements in it (a
// statement routine at the head, or an increment node, which keeps its own
// routine), the plain jumps in it (a nested WHILE loop's jump back, the
// jump over an ELSE part) and the profile points between them. Every jump of an entry lands on the head of an
// entry, on the loop's jump back (the end of a pass) or just after it (out
// of the loop); a region whose jumps go anywhere else is not made.
//
// Trust: an entry whose statement computed in a checked run keeps the
// records that run found for the rest of the loop routine's run, since
// nothing but these statements (which write bare numbers into bare-number
// variables and number arrays) runs in between. An entry that read a list
// variable, or ran while temporaries were pending, stays checked.
#pragma once
#include <cstdint>
#include "vm/node_handlers.h"
#include "vm/number_program_run.h"

namespace zal::number_steps {

// Where an entry goes on: an entry's index, or one of these.
constexpr uint16_t kRegionEnd = 0xFFFE;    // the loop's jump back
constexpr uint16_t kRegionExit = 0xFFFF;   // after the loop's jump back
constexpr uint32_t kMaxRegionEntries = 64;  // one bit each for trust

enum class EntryKind : uint8_t { Statement, Jump, Increment, SetNumber, Marker };

struct RegionEntry {
    Node* head;
    const Program* program;   // null for a jump
    Handler own;              // the head's routine while the entry runs here
    double number;            // Increment: the change; SetNumber: the value
    EntryKind kind;
    uint16_t next;            // after the statement, or the jump's landing
    uint16_t on_false;        // a condition that is false
};

struct Region {
    const Program* end;       // a counted loop's end expression, or null
    uint32_t count;
    RegionEntry entries[1];
};

enum class RegionOutcome : uint8_t { End, Exit, Fallback };

// Runs the entries from the first one until a jump reaches the loop's jump
// back (End) or leaves the loop (Exit), or an entry cannot be made here
// (Fallback, *at: the node the chain must run from; nothing of that entry
// was done). trusted holds one bit per entry (see above); a trusted entry
// also had its routine tested, which nothing run here changes.
inline RegionOutcome run_region(const Region* r, uint64_t& trusted, Node** at) {
    uint32_t k = 0;
    for (;;) {
        if (k >= r->count) return k == kRegionEnd ? RegionOutcome::End : RegionOutcome::Exit;
        const RegionEntry& e = r->entries[k];
        const uint64_t bit = uint64_t{1} << k;
        Node* last = nullptr;
        if (__builtin_expect((trusted & bit) != 0, 1)) {
            switch (e.kind) {
            case EntryKind::Jump:
                k = e.next;
                continue;
            case EntryKind::Increment:
                e.head->cached_var->number += e.number;
                k = e.next;
                continue;
            case EntryKind::SetNumber:
                e.head->cached_var->number = e.number;
                k = e.next;
                continue;
            case EntryKind::Statement:
                last = run_trusted(e.program);
                break;
            case EntryKind::Marker:
                // A profile point: its own routine, which changes no variable.
                e.head->handler(e.head);
                k = e.next;
                continue;
            }
        } else {
            if (e.head->handler != e.own) {
                *at = e.head;
                return RegionOutcome::Fallback;
            }
            if (e.kind == EntryKind::Marker) {
                e.head->handler(e.head);
                trusted |= bit;
                k = e.next;
                continue;
            }
            if (e.kind == EntryKind::Jump) {
                // A constant condition frees pending temporaries as its node
                // does; none are made in the region after that.
                if (vm.app->temporaries && e.own == prefix_jump_if_false)
                    free_temporaries(vm.app, vm.app->call_depth);
                trusted |= bit;
                k = e.next;
                continue;
            }
            bool read_list = false;
            last = run_program(e.program, &read_list);
            if (last && !read_list && !vm.app->temporaries) trusted |= bit;
        }
        if (__builtin_expect(!last, 0)) {
            *at = e.head;
            return RegionOutcome::Fallback;
        }
        k = last == e.program->last ? e.next : e.on_false;
    }
}

// The region of the nodes from first up to end (not included), kept in one
// block of the application heap (with end_program copied into it when
// given); null when they do not form one. loop_head, when given, is the
// head of the counted loop whose body the region is: a jump landing there
// (CONTINUE) ends the pass as the loop's jump back does.
const Region* make_region(App* app, Node* first, Node* end, const Node* loop_head = nullptr,
                          const Program* end_program = nullptr);

}  // namespace zal::number_steps
