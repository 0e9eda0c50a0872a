// Making the region of a loop's body (see vm/number_region.h).
#include <cstring>
#include <vector>
#include "platform/arena.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_function.h"
#include "vm/number_region.h"
#include "vm/number_statement.h"

namespace zal::number_steps {

namespace {

// Nodes that change a variable by themselves: ++ and -- and the
// increments by a constant (code Increment, number: the change), = of a
// constant (code SetNumber). Their routines need the nodes' aux, so they
// stay and the region keeps their steps. False for other kinds.
bool single_node_statement(const Node* n, Code* code, double* number) {
    *code = Code::Increment;
    switch (n->kind) {
    case NK_INC2: case NK_INC4: *number = 1; return true;
    case NK_DEC2: case NK_DEC4: *number = -1; return true;
    case NK_INC3: *number = n->number; return true;
    case NK_DEC3: *number = -n->number; return true;
    case NK_ASSIGN3: *code = Code::SetNumber; *number = n->number; return true;
    default: return false;
    }
}

struct Draft {
    Node* head;
    const Program* program;   // a statement's own steps (not for single nodes)
    Code code;                // a single node's step
    double number;
    bool single;
    bool marker;              // a profile point
    Node* goes_on;            // the node run after the entry
    Node* if_false;           // a condition's node when false
};

size_t program_size(uint32_t steps) { return sizeof(Program) + (steps - 1) * sizeof(Step); }

}  // namespace

const Region* make_region(App* app, Node* first, Node* end, const Node* loop_head, const Program* end_program) {
    std::vector<Draft> drafts;
    for (Node* s = first; s != end;) {
        if (!s || drafts.size() == kMaxRegionEntries) return nullptr;
        if (s->kind == NK_PUSHINT && s->handler == prefix_jump_if_false && s->inner == node_kind_handler(NK_PUSHINT) &&
            s->target && s->target->next) {
            // A constant condition (WHILE (1)): a jump, or none.
            drafts.push_back({s, nullptr, Code::Increment, 0, false, false,
                              s->number != 0 ? s->next : s->target->next, nullptr});
            s = s->next;
            continue;
        }
        if (s->inner) return nullptr;
        Code code = Code::Increment;
        double number = 0;
        if (s->handler == node_number_statement && !s->jump_target) {
            const auto* p = reinterpret_cast<const Program*>(s->aux);
            const bool condition = p->steps[p->count - 1].code == Code::JumpIfFalse;
            drafts.push_back({s, p, Code::Increment, 0, false, false, p->last->next,
                              condition ? p->last->target->next : nullptr});
            s = p->last->next;
        } else if (single_node_statement(s, &code, &number) && s->handler == node_kind_handler(s->kind) &&
                   s->text && !s->target) {
            drafts.push_back({s, nullptr, code, number, true, false, s->next, nullptr});
            s = s->next;
        } else if (s->kind == NK_INTERNALCALL && s->text && !s->target && s->handler == profile_point_routine()) {
            drafts.push_back({s, nullptr, Code::Increment, 0, false, true, s->next, nullptr});
            s = s->next;
        } else if (s->target && s->target->next &&
                   (s->handler == node_branch || s->handler == node_number_while_loop ||
                    // CONTINUE of the counted loop: what its jump back does.
                    (s->target->next == loop_head &&
                     (s->handler == node_branch_to_counted_loop || s->handler == node_counted_number_loop)))) {
            drafts.push_back({s, nullptr, Code::Increment, 0, false, false, s->target->next, nullptr});
            s = s->next;
        } else {
            return nullptr;
        }
    }
    if (drafts.empty()) return nullptr;
    auto index_of = [&](const Node* n, uint16_t* out) {
        if (n == end || (loop_head && n == loop_head)) return *out = kRegionEnd, true;
        if (n == end->next) return *out = kRegionExit, true;
        for (size_t k = 0; k < drafts.size(); ++k)
            if (drafts[k].head == n) return *out = static_cast<uint16_t>(k), true;
        return false;
    };
    // One block: the region, then the single nodes' programs, then a copy
    // of the end expression's.
    const size_t count = drafts.size();
    size_t size = sizeof(Region) + (count - 1) * sizeof(RegionEntry);
    const size_t programs_at = size;
    for (const Draft& d : drafts)
        if (d.single) size += program_size(1);
    const size_t end_at = size;
    if (end_program) size += program_size(end_program->count);
    auto* block = static_cast<char*>(arena::alloc(app->heap, size));
    if (!block) return nullptr;
    auto* r = reinterpret_cast<Region*>(block);
    r->count = static_cast<uint32_t>(count);
    r->end = nullptr;
    if (end_program) {
        std::memcpy(block + end_at, end_program, program_size(end_program->count));
        r->end = reinterpret_cast<const Program*>(block + end_at);
    }
    size_t next_program = programs_at;
    for (size_t k = 0; k < count; ++k) {
        const Draft& d = drafts[k];
        RegionEntry& e = r->entries[k];
        EntryKind kind = d.single ? (d.code == Code::SetNumber ? EntryKind::SetNumber : EntryKind::Increment)
                         : d.marker ? EntryKind::Marker
                         : d.program ? EntryKind::Statement : EntryKind::Jump;
        e = {d.head, d.program, d.head->handler, d.number, kind, 0, kRegionExit};
        if (!index_of(d.goes_on, &e.next) || (d.if_false && !index_of(d.if_false, &e.on_false))) {
            arena::free(block);
            return nullptr;
        }
        if (d.single) {
            auto* p = reinterpret_cast<Program*>(block + next_program);
            next_program += program_size(1);
            p->last = d.head;
            p->count = 1;
            p->misses = 0;
            p->steps[0] = {d.code, Op::None, 0, d.head, d.number, nullptr};
            e.program = p;
        }
    }
    return r;
}

}  // namespace zal::number_steps
