// asm, doasm, callasm and freeasm.
#include <string>
#include <vector>

#include "asm/asm_runtime.h"
#include "asm/code_blocks.h"
#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "registry/builtin_bind.h"

namespace zal {

namespace {

using namespace armasm;

// A text passes its address, any other value its number as an integer.
uint32_t argument_word(const Cell& c) {
    // A cell with data passes the arena address of its text or block; any other cell passes its
    // number.
    if (c.data) return arena::address_of(c.data);
    return static_cast<uint32_t>(to_int64(c.number));
}

std::string source_text(const Cell& c) {
    CellText text(c);
    return std::string(text.narrow());
}

void bi_asm(Node*) {
    uint32_t handle;
    {
        ArgCells a(2);
        // The argument cells are scoped so they are released before the handle is pushed; the
        // handle is 0 when assembly failed.
        handle = assemble_source(to_int64(cell_number(&a[0])), source_text(a[1]));
    }
    push_number(handle);
}

void bi_doasm(Node*) {
    MachineResult result;
    {
        ArgCells a(release_marked_count());
        if (a.size() < 2) return;
        std::vector<uint32_t> args;
        // Arguments are the cells between the size (first) and the source (last): doasm with four
        // cells passes only the second and third.
        for (size_t i = 1; i + 1 < a.size(); ++i) args.push_back(argument_word(a[i]));
        if (!store_arguments(args)) return;
        uint32_t handle = assemble_source(to_int64(cell_number(&a[0])), source_text(a[a.size() - 1]));
        if (handle == 0) return;
        result = call_code(handle);
        // doasm's block lives only for this one call; callasm leaves its block in place until
        // freeasm.
        free_code_block(handle);
    }
    // The fault is raised after the scope closes, since the long jump in raise_machine_fault would
    // skip the ArgCells destructor.
    if (result.faulted) raise_machine_fault(result.fault);
}

void bi_callasm(Node*) {
    MachineResult result;
    {
        ArgCells a(release_marked_count());
        if (a.empty()) return;
        std::vector<uint32_t> args;
        for (size_t i = 1; i < a.size(); ++i) args.push_back(argument_word(a[i]));
        if (!store_arguments(args)) return;
        // The first cell is the handle asm returned; the rest become AARGS$ entries in order.
        uint32_t handle = static_cast<uint32_t>(to_int64(cell_number(&a[0])));
        if (handle == 0) return;
        result = call_code(handle);
    }
    if (result.faulted) raise_machine_fault(result.fault);
}

void bi_freeasm(Node*) {
    ArgCells a(1);
    free_code_block(static_cast<uint32_t>(to_int64(cell_number(&a[0]))));
}

}  // namespace

const BuiltinBinding* asm_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"asm", bi_asm},
        {"doasm", bi_doasm},
        {"callasm", bi_callasm},
        {"freeasm", bi_freeasm},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
