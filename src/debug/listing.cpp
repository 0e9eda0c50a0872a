// Listing lines of instruction nodes.
#include <cstdio>
#include <cstring>
#include "debug/listing.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/number_statement.h"
#include "vm/number_steps.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"

namespace zal {

namespace {

// Address of the node that follows the jump target.
uint32_t after_target(const Node* n) {
    // Returns 0 when the node has no jump target.
    return n->target ? arena::address_of(n->target->next) : 0;
}

// A text of up to 30 characters is kept whole, and a longer one is cut to 29: 31 characters give
// 29.
std::string cut(const char* text) {
    if (!text) return {};
    size_t length = std::strlen(text);
    return length > 30 ? std::string(text, 29) : std::string(text);
}

// The text whose address is the number field: only a live block of the
// arena is read, so a plain number never becomes a wild read.
const char* text_at_number(const Node* n) {
    // A number of 0 is taken as no text.
    if (n->number == 0) return nullptr;
    void* p = arena::pointer_from(n->number);
    if (!p || !arena::contains(p) || arena::block_size(p) < 1) return nullptr;
    const char* text = static_cast<const char*>(p);
    // The block must hold a NUL within its size; otherwise no text is given.
    return std::memchr(text, 0, static_cast<size_t>(arena::block_size(p))) ? text : nullptr;
}

std::string whole_text_at_number(const Node* n) {
    const char* t = text_at_number(n);
    return t ? t : "";
}

std::string first_number(const Node* n) {
    double first = 0;
    // The first eight bytes of text are read as a double; nodes with two numbers keep the first
    // one this way.
    if (n->text) std::memcpy(&first, n->text, sizeof first);
    return number_to_text(first);
}

bool routine_named(const Node* n, std::initializer_list<const char*> names) {
    // The node's inner routine takes priority; the handler is used only when inner is unset.
    const char* own = registry_name_of_handler(n->inner ? n->inner : n->handler);
    if (!own) return false;
    for (const char* name : names)
        if (std::strcmp(own, name) == 0) return true;
    return false;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::string listing_name(const Node* n) {
    if (n->kind == NK_INTERNALCALL) return node_listing_name(n);
    if (n->kind == NK_API) return "CALLAPI";
    return node_kind_name(n->kind);
}

std::string listing_prefix(const Node* n) {
    // A number statement that makes its head's marks itself.
    if (n->handler == node_number_statement && n->aux) {
        uint8_t marks = reinterpret_cast<const number_steps::Program*>(n->aux)->head_marks;
        if (marks) return marks == 2 ? "(savesp2) " : "(savesp) ";
    }
    // A prefix handler is present only when the node's own routine has been moved into inner.
    if (!n->inner) return {};
    char buf[32];
    if (n->handler == prefix_save_mark) return "(savesp) ";
    if (n->handler == prefix_double_save_mark) return "(savesp2) ";
    if (n->handler == prefix_drop) return "(dropstack) ";
    if (n->handler == prefix_jump_if_false) {
        std::snprintf(buf, sizeof buf, "(jeq 0X%x) ", after_target(n));
        return buf;
    }
    if (n->handler == prefix_jump) {
        std::snprintf(buf, sizeof buf, "(jmp 0X%x) ", after_target(n));
        return buf;
    }
    return {};
}

std::string listing_operand(const Node* n) {
    // Both texts are built for every kind, though each case uses at most what it needs.
    std::string T = cut(n->text);
    std::string N = number_to_text(n->number);
    char buf[64];
    switch (n->kind) {
    case NK_PUSHINT:
    case NK_PUSHCASE:
        return N;
    case NK_PUSHSTR:
        return quoted(T);
    case NK_PUSHVAR:
    case NK_NGPUSHVAR:
        return n->text ? n->text : "";
    case NK_PULLCASE:
        std::snprintf(buf, sizeof buf, "%d", to_int32(n->number));
        return buf;
    case NK_PUSHINTSTR: return N + ", " + quoted(T);
    case NK_PUSHSTRINT: return quoted(T) + ", " + N;
    case NK_PUSHINTVAR: return N + ", " + T;
    case NK_PUSHVARINT:
    case NK_PUSHNGVARINT: return T + ", " + N;
    // In the mixed text and variable kinds, the text behind the number field comes first and text
    // is second.
    case NK_PUSHSTRVAR: return quoted(whole_text_at_number(n)) + ", " + T;
    case NK_PUSHVARSTR:
    case NK_PUSHNGVARSTR: return whole_text_at_number(n) + ", " + quoted(T);
    case NK_PUSHSTRSTR: return quoted(T) + ", " + quoted(cut(text_at_number(n)));
    case NK_PUSHVARVAR:
    case NK_PARMSPUSHVARVAR:
    case NK_NGPUSHVARVAR: return cut(text_at_number(n)) + ", " + T;
    // The first operand comes from the bytes of text and the second from number.
    case NK_PUSHINTINT: return first_number(n) + ", " + N;
    case NK_PUSHINTCASE:
        std::snprintf(buf, sizeof buf, ", 0x%x", after_target(n));
        return first_number(n) + ", " + N + buf;
    case NK_STARTPROC: case NK_STARTPROCUNDEF: case NK_PARMSPUSHVAR: case NK_OBJRUN: case NK_ENDPROC:
    case NK_RETURN: case NK_OFFSET2: case NK_OFFSET2_1: case NK_ASSIGN2: case NK_INC2: case NK_DEC2:
    case NK_INC4: case NK_DEC4: case NK_ADDEQ2: case NK_SUBEQ2: case NK_MULEQ2:
        return T;
    case NK_ADD4:
    case NK_SUB4: return quoted(T);
    case NK_ADD2: case NK_SUB2: case NK_MUL2: case NK_DIV2: case NK_EQ2: case NK_NE2: case NK_LT2: case NK_GT2:
    case NK_LE2: case NK_GE2:
        return N;
    case NK_ASSIGN3: case NK_INC3: case NK_DEC3: case NK_OFFSET2_2: case NK_ADD5: case NK_SUB5: case NK_MUL5:
    case NK_DIV5:
        return T + ", " + N;
    case NK_ADD6: case NK_SUB6: case NK_MUL6: case NK_DIV6: return N + ", " + T;
    case NK_ASSIGN5: return T + ", " + quoted(cut(text_at_number(n)));
    // With text set the operand is quoted text; otherwise it is the number.
    case NK_ASSIGN4: return n->text ? quoted(T) : N;
    case NK_API: {
        int index = to_int32(n->number);
        // The index is checked before the registry is read, and an invalid one gives an empty
        // operand.
        const char* name = registry_valid_index(index) ? registry_entry(index).name : nullptr;
        return name ? name : "";
    }
    case NK_CALL:
    case NK_SELFCALL:
        std::snprintf(buf, sizeof buf, ", 0x%x", after_target(n));
        return T + buf;
    case NK_PUSHPROCADDR:
        std::snprintf(buf, sizeof buf, ", 0x%x", static_cast<uint32_t>(to_int64(n->number)));
        return T + buf;
    case NK_BRANCH: case NK_IF: case NK_ELSE: case NK_WHILE: case NK_UNTIL:
        std::snprintf(buf, sizeof buf, "0x%x", after_target(n));
        return buf;
    case NK_INTERNALCALL:
        // Internal calls show operands only for ADDR (text and number) and for the compound
        // assignments (text).
        if (routine_named(n, {"ADDR"})) return T + ", " + N;
        if (routine_named(n, {"+=", "-=", "*=", "/=", "|=", "^=", "&="})) return T;
        return {};
    default:
        return {};
    }
}

std::string listing_line(const Node* n) {
    char head[64];
    // The node's hex address, a bar, three spaces, and the name padded to 20 columns, followed by
    // any prefix and operand.
    std::snprintf(head, sizeof head, "0x%x|   %-20s ", arena::address_of(n), listing_name(n).c_str());
    return head + listing_prefix(n) + listing_operand(n);
}

}  // namespace zal
