// The debugger's view requests: locals, globals, the parameter stack, the
// machine-code frames and registers, facts about the application, a
// listing around the current node and evaluated expressions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "asm/machine_frames.h"
#include "asm/register_file.h"
#include "core/scope.h"
#include "debug/debug_markers.h"
#include "debug/debugger_link.h"
#include "debug/listing.h"
#include "lib/group_separators.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "registry/registry.h"
#include "ui/window_record.h"
#include "vm/machine.h"
#include "vm/runtime_error.h"

namespace zal {

namespace {

constexpr size_t kShownText = 128;

// The arena address as eight upper-case hex digits, e.g. "00001A2C".
std::string hex8(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", arena::address_of(p));
    return buf;
}

// The text at p, read no further than its arena block (or 4 KiB outside
// the arena), with each CR LF (or, for stack cells, each LF) as 0x01 and
// cut to 128 characters.
std::string shown_text(const char* p, bool lone_line_feeds) {
    // Inside the arena the limit is the rest of the block: with a 64-byte block and p 16 bytes in,
    // at most 48 bytes are read.
    size_t limit = 4096;
    void* start = nullptr;
    size_t size = 0;
    if (arena::block_containing(p, &start, &size))
        limit = size - static_cast<size_t>(p - static_cast<const char*>(start));
    std::string out;
    // Reading stops at a NUL, at the limit, or once 128 characters have been produced.
    for (size_t i = 0; i < limit && p[i] && out.size() < kShownText; ++i) {
        // A CR LF pair is consumed as one 0x01, while a lone CR is kept.
        if (p[i] == '\r' && i + 1 < limit && p[i + 1] == '\n') {
            out.push_back('\x01');
            ++i;
        } else if (lone_line_feeds && p[i] == '\n') {
            out.push_back('\x01');
        } else {
            out.push_back(p[i]);
        }
    }
    return out;
}

// A text shows as 0x, its address and the quoted text, e.g. 0x00001234:"abc"; without data the
// number is shown instead.
std::string value_text(const void* data, double number, bool lone_line_feeds = false) {
    if (data)
        return "0x" + hex8(data) + ":\"" + shown_text(static_cast<const char*>(data), lone_line_feeds) + "\"";
    return number_to_text(number);
}

std::string named_value_line(const std::string& name, const void* data, double number) {
    return name + "|" + value_text(data, number);
}

// For name A with 3 elements, flags public and list, and elem_type -4, the result is "A [3]
// (U|L4b)". The element size follows the last letter with no bar, and its sign is dropped.
std::string type_descriptor(const Var* v) {
    std::string out = v->name;
    if (v->elem_count) out += " [" + std::to_string(v->elem_count) + "]";
    static const struct {
        uint32_t flag;
        char letter;
    } kLetters[] = {{VF_PUBLIC, 'U'}, {VF_OWNS_DATA, 'C'}, {VF_STRUCTURE, 'S'},     {VF_MATRIX, 'M'},
                    {VF_LIST, 'L'},   {VF_OBJECT, 'O'},    {VF_MEMORY_BLOCK, 'P'}, {VF_OBJECT_ELEMENTS, 'Y'}};
    std::string attributes;
    for (const auto& l : kLetters)
        if (v->flags & l.flag) attributes += std::string(1, l.letter) + "|";
    if (!attributes.empty()) attributes.pop_back();
    if (v->elem_type) attributes += std::to_string(std::abs(v->elem_type)) + "b";
    if (!attributes.empty()) out += " (" + attributes + ")";
    return out;
}

void variable_lines(Var* head, std::vector<std::string>& lines) {
    for (Var* v = head; v; v = v->next) {
        // Entries without a name are left out.
        if (!v->name) continue;
        Value value = get_value(v, nullptr);
        lines.push_back(type_descriptor(v) + "|" + value_text(value.data, value.number));
    }
}

void stack_lines(std::vector<std::string>& lines) {
    App* app = vm.app;
    if (!app || !app->stack_top) return;
    static const struct {
        uint32_t flag;
        char letter;
    } kLetters[] = {{0x1, 'R'}, {0x10, 'M'}, {0x100, 'C'}, {0x1000000, 'P'}, {0x10000000, 'O'}};
    // Cells are numbered from the top cell's depth downward and listed while each one has a cell
    // below it, so the lowest cell is not listed.
    uint32_t number = app->stack_top->depth;
    for (Cell* c = app->stack_top; c && c->down; c = c->down, --number) {
        std::string label = "Item #" + std::to_string(number) + " ";
        for (const auto& l : kLetters)
            if (c->flags & l.flag) label += std::string(1, l.letter) + "|";
        // Dropping the last character removes either the trailing bar or, with no flags, the
        // space. Flags 0x11 give "Item #5 R|M", and no flags give "Item #5".
        label.pop_back();
        if (c->var && c->var->name) label = std::string(c->var->name) + " (" + label + ")";
        // Wide text is not decoded; such a cell is shown through cell_number.
        bool text = c->data && !(c->flags & CF_WIDE);
        lines.push_back(label + "|" + value_text(text ? c->data : nullptr, text ? 0 : cell_number(c), true));
    }
}

void disassembly_lines(std::vector<std::string>& lines) {
    Node* current = vm.node;
    if (!current) return;
    Node* from = current;
    // Up to ten non-marker nodes are walked back. Debug markers are passed over without being
    // counted, so they never take listing room.
    for (int passed = 0; from->prev && passed < 10;) {
        from = from->prev;
        if (!is_debug_marker(from)) ++passed;
    }
    int listed = 0;
    for (Node* n = from; n && listed < 20; n = n->next) {
        if (is_debug_marker(n)) continue;
        // The star marks the node after the current one, not the current node itself.
        lines.push_back((n == current->next ? "*" : " ") + listing_line(n));
        ++listed;
    }
}

std::string grouped(uint64_t n) { return with_group_separators(std::to_string(n)); }

void application_lines(std::vector<std::string>& lines) {
    App* app = vm.app;
    if (!app) return;
    // The cell count is the top depth plus one, so depth 0 means one cell.
    uint32_t cells = app->stack_top ? app->stack_top->depth + 1 : 0;
    lines.push_back(std::string("Name|") + (app->name ? app->name : ""));
    lines.push_back(std::string("Path|") + (app->path ? app->path : ""));
    lines.push_back("BufferSize|" + grouped(app->code_size));
    lines.push_back("Stack count|" + grouped(cells));
    lines.push_back("Windows count|" + grouped(app->forms ? app->forms->records.size() : 0));
}

ExpressionRunner g_run_expression = nullptr;

// For each expression the stack depth is saved, ERROR% is cleared and the runner is called. The
// row then shows the error text, else the new top cell, else 0. Without a runner every row is 0.
void trace_lines(const std::vector<std::string>& expressions, std::vector<std::string>& lines) {
    App* app = vm.app;
    if (!app) return;
    for (const std::string& expression : expressions) {
        Cell* top = app->stack_top;
        uint32_t depth = top ? top->depth : 0;
        set_error_text("");
        if (g_run_expression) g_run_expression(expression.c_str());
        // vm.app is set back because the nested load may leave another application current.
        vm.app = app;
        std::string error;
        if (Var* e = g_shared_list ? find_in_list_hash(g_shared_list, name_hash_upper("ERROR%")) : nullptr; e && e->data && !(e->flags & VF_WIDE)) error = static_cast<const char*>(e->data);
        if (!error.empty()) {
            lines.push_back(expression + "|0x" + hex8(error.c_str()) + ":\"" + shown_text(error.c_str(), true) + "\"");
        } else if (app->stack_top && app->stack_top->depth > depth) {
            Cell* c = app->stack_top;
            bool text = c->data && !(c->flags & CF_WIDE);
            lines.push_back(expression + "|" + value_text(text ? c->data : nullptr, text ? 0 : cell_number(c), true));
            while (app->stack_top->depth > depth) drop_cell_blocks(pop_cell());
        } else {
            lines.push_back(expression + "|0");
        }
    }
}

// Without an argument the id is 0, which machine_frame rejects.
uint32_t frame_address(const std::vector<std::string>& args) {
    return args.empty() ? 0 : static_cast<uint32_t>(to_int64(text_to_number(args[0].c_str())));
}

// Machine-code frames are named by their depth, 1 for the oldest, which
// stays the same while the frame lives.
const armasm::MachineCodeFrame* machine_frame(const std::vector<armasm::MachineCodeFrame>& newest_first, uint32_t id) {
    // With three frames newest first, id 1 is index 2 (the oldest) and id 3 is index 0.
    if (id == 0 || id > newest_first.size()) return nullptr;
    return &newest_first[newest_first.size() - id];
}

// A local's name in the register file: an arena address of a text.
std::string machine_text(uint32_t address) {
    const char* p = static_cast<const char*>(arena::pointer_from(address));
    void* start = nullptr;
    size_t size = 0;
    if (p == nullptr || !arena::block_containing(p, &start, &size)) return "";
    // The name is read only up to the end of its arena block, even when it has no NUL.
    return std::string(p, strnlen(p, static_cast<const char*>(start) + size - p));
}

}  // namespace

void set_expression_runner(ExpressionRunner run) { g_run_expression = run; }

bool debugger_view(const std::string& name, const std::vector<std::string>& args, std::vector<std::string>& lines) {
    // The frame list is built for every call, even for words that turn out to be no view.
    const std::vector<armasm::MachineCodeFrame> frames = armasm::active_machine_frames();
    if (name == "LOCAL") {
        variable_lines(vm.local_scope, lines);
    } else if (name == "APPGLOBAL") {
        if (vm.app) variable_lines(vm.app->globals, lines);
    } else if (name == "GLOBAL") {
        variable_lines(g_shared_list, lines);
    } else if (name == "LOCALSTACK") {
        if (const armasm::MachineCodeFrame* f = machine_frame(frames, frame_address(args)))
            for (const auto& [local, value] : f->locals)
                lines.push_back(named_value_line(local, nullptr, static_cast<int32_t>(value)));
    } else if (name == "STACKPARAMS") {
        // Frames of assembler code carry no parameter records.
    } else if (name == "TRACE") {
        trace_lines(args, lines);
    } else if (name == "CALLSTACK") {
        for (size_t i = 0; i < frames.size(); ++i) {
            // The text from the first '(' on is dropped. The id shown, frames.size() - i, follows
            // machine_frame's numbering, so the newest frame has the highest id.
            std::string shown = frames[i].name.substr(0, frames[i].name.find('('));
            char id[16];
            std::snprintf(id, sizeof id, "%08zX", frames.size() - i);
            lines.push_back(shown + "|0x" + id);
        }
    } else if (name == "REGISTERS") {
        static const char* const kNames[] = {"R0", "R1", "R2", "R3", "SF", "SP"};
        const armasm::RegisterFile* regs = armasm::register_file();
        // Six fixed registers always appear, each as 0 when there is no register file.
        for (int i = 0; i < 6; ++i) lines.push_back(named_value_line(kNames[i], nullptr, regs ? regs->registers[i] : 0));
        // At most 128 named locals are listed, each name read from the arena.
        if (regs)
            for (uint32_t i = 0; i < regs->count && i < 128; ++i)
                lines.push_back(named_value_line(machine_text(regs->names[i]), nullptr, static_cast<int32_t>(regs->values[i])));
    } else if (name == "STACK") {
        stack_lines(lines);
    } else if (name == "APPLICATION") {
        application_lines(lines);
    } else if (name == "DISASM") {
        disassembly_lines(lines);
    } else {
        return false;
    }
    return true;
}

}  // namespace zal
