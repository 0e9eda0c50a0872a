// Kind number -> listing name -> handler.
#include <cstring>
#include "core/element_nodes.h"
#include "platform/arena.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_statement.h"
#include "vm/number_steps.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// One row of the kind table: the listing name and the routine run by a node of that kind. An unset
// row has a null name and a null handler.
struct KindEntry {
    const char* name;
    Handler handler;
};

// Kinds index g_kinds directly, so every NK_ value given to set must lie below this count. Any
// kind at or above it has no name and no handler.
constexpr uint32_t kKindCount = 109;

// Rows not named in fill_table stay null, and set_node_kind_handler changes only rows that have a
// name.
KindEntry g_kinds[kKindCount] = {};

// No bounds check here; only the NK_ constants listed in fill_table reach it.
void set(uint32_t kind, const char* name, Handler handler) { g_kinds[kind] = {name, handler}; }

// Several kinds share a routine: WHILE and UNTIL run node_if, ELSE runs node_branch, and EXPECT,
// STARTPROCUNDEF and FIRST_OP run node_startproc. Kinds given node_not_available keep their names
// for listings. API and INTERNALCALL get no handler here. set_node_kind_handler can replace any of
// these afterwards.
bool fill_table() {
    set(NK_STARTPROC, "STARTPROC", node_startproc);
    set(NK_ENDPROC, "ENDPROC", node_endproc);
    set(NK_BRANCH, "BRANCH", node_branch);
    set(NK_PUSHINT, "PUSHINT", node_pushint);
    set(NK_PUSHSTR, "PUSHSTR", node_pushstr);
    set(NK_PUSHVAR, "PUSHVAR", node_pushvar);
    set(NK_NGPUSHVAR, "NGPUSHVAR", node_ngpushvar);
    set(NK_INITFOREACH, "INITFOREACH", node_initforeach);
    set(NK_INITFOR, "INITFOR", node_initfor);
    set(NK_PARMSPUSHVAR, "PARMSPUSHVAR", node_parmspushvar);
    set(NK_IF, "IF", node_if);
    set(NK_EXPECT, "EXPECT", node_startproc);
    set(NK_WHILE, "WHILE", node_if);
    set(NK_FOR, "FOR", node_for);
    set(NK_FOREACH, "FOREACH", node_foreach_step);
    set(NK_TRY, "TRY", node_try);
    set(NK_UNTIL, "UNTIL", node_if);
    set(NK_BREAK, "BREAK", node_break);
    set(NK_PUSHPROCADDR, "PUSHPROCADDR", node_pushprocaddr);
    set(NK_PULLCASE, "PULLCASE", node_pullcase);
    set(NK_PUSHCASE, "PUSHCASE", node_pushcase);
    set(NK_ADDR, "ADDR", node_addr);
    set(NK_RETURN, "RETURN", node_return);
    set(NK_CALL, "CALL", node_call);
    set(NK_SELFCALL, "SELFCALL", node_selfcall);
    set(NK_OBJRUN, "OBJRUN", node_not_available);
    set(NK_NPARMS, "NPARMS", node_nparms);
    set(NK_RANGEMODE, "RANGEMODE", node_rangemode);
    set(NK_EXPLICITMODE, "EXPLICITMODE", node_explicitmode);
    set(NK_RUNFILE, "RUNFILE", node_not_available);
    set(NK_API, "API", nullptr);
    set(NK_ASSIGN2, "=2", node_assign2);
    set(NK_INTERNALCALL, "INTERNALCALL", nullptr);
    set(NK_INC2, "++2", node_inc2);
    set(NK_DEC2, "--2", node_dec2);
    set(NK_INC4, "++4", node_inc4);
    set(NK_DEC4, "--4", node_dec4);
    set(NK_OFFSET2, "OFFSET2", node_offset2);
    set(NK_OFFSET2_1, "OFFSET2_1", node_offset2_1);
    set(NK_CLASS4, "CLASS4", node_not_available);
    set(NK_DROPFCTSTACK, "DROPFCTSTACK", node_dropfctstack);
    set(NK_DROPALLFCTSTACK, "DROPALLFCTSTACK", node_dropallfctstack);
    set(NK_SAVESP2, "SAVESP2", node_savesp2);
    set(NK_PUSHINTINT, "PUSHINTINT", node_pushintint);
    set(NK_PUSHINTSTR, "PUSHINTSTR", node_pushintstr);
    set(NK_PUSHVARINT, "PUSHVARINT", node_pushvarint);
    set(NK_PUSHNGVARINT, "PUSHNGVARINT", node_pushngvarint);
    set(NK_PUSHINTCASE, "PUSHINTCASE", node_pushintcase);
    set(NK_PUSHINTVAR, "PUSHINTVAR", node_pushintvar);
    set(NK_PUSHSTRVAR, "PUSHSTRVAR", node_pushstrvar);
    set(NK_PUSHSTRSTR, "PUSHSTRSTR", node_pushstrstr);
    set(NK_PUSHVARSTR, "PUSHVARSTR", node_pushvarstr);
    set(NK_PUSHNGVARSTR, "PUSHNGVARSTR", node_pushngvarstr);
    set(NK_ASSIGN3, "=3", node_assign3);
    set(NK_ASSIGN4, "=4", node_assign4);
    set(NK_INC3, "++3", node_inc3);
    set(NK_DEC3, "--3", node_dec3);
    set(NK_ASSIGN5, "=5", node_assign5);
    set(NK_EQ2, "==2", node_eq2);
    set(NK_LT2, "<2", node_lt2);
    set(NK_GT2, ">2", node_gt2);
    set(NK_LE2, "<=2", node_le2);
    set(NK_GE2, ">=2", node_ge2);
    set(NK_ADD2, "+2", node_add2);
    set(NK_ADD4, "+4", node_add4);
    set(NK_SUB2, "-2", node_sub2);
    set(NK_SUB4, "-4", node_sub4);
    set(NK_MUL2, "*2", node_mul2);
    set(NK_DIV2, "/2", node_div2);
    set(NK_OFFSET2_2, "OFFSET2_2", node_offset2_2);
    set(NK_ADDR2, "ADDR2", node_not_available);
    set(NK_ADDEQ2, "+=2", node_addeq2);
    set(NK_SUBEQ2, "-=2", node_subeq2);
    set(NK_MULEQ2, "*=2", node_muleq2);
    set(NK_OREQ2, "|=2", node_oreq2);
    set(NK_XOREQ2, "^=2", node_xoreq2);
    set(NK_ANDEQ2, "&=2", node_andeq2);
    set(NK_STARTPROCUNDEF, "STARTPROCUNDEF", node_startproc);
    set(NK_ELSE, "ELSE", node_branch);
    set(NK_EXCEPT, "EXCEPT", node_except);
    set(NK_PUSHSTRINT, "PUSHSTRINT", node_pushstrint);
    set(NK_NE2, "<>2", node_ne2);
    set(NK_LPOS2, "LPOS2", node_not_available);
    set(NK_POP2, "POP2", node_not_available);
    set(NK_VARTYPE2, "VARTYPE2", node_not_available);
    set(NK_LTYPE2, "LTYPE2", node_not_available);
    set(NK_VMAX2, "VMAX2", node_not_available);
    set(NK_ADDR3, "ADDR3", node_not_available);
    set(NK_OBJADDR2, "OBJADDR2", node_objaddr2);
    set(NK_GETKEYLIST2, "GETKEYLIST2", node_not_available);
    set(NK_ADD5, "+5", node_add5);
    set(NK_ADD6, "+6", node_add6);
    set(NK_SUB5, "-5", node_sub5);
    set(NK_SUB6, "-6", node_sub6);
    set(NK_MUL5, "*5", node_mul5);
    set(NK_MUL6, "*6", node_mul6);
    set(NK_DIV5, "/5", node_div5);
    set(NK_DIV6, "/6", node_div6);
    set(NK_FIRST_OP, "FIRST_OP", node_startproc);
    set(NK_PUSHVARVAR, "PUSHVARVAR", node_pushvarvar);
    set(NK_PARMSPUSHVARVAR, "PARMSPUSHVARVAR", node_parmspushvarvar);
    set(NK_NGPUSHVARVAR, "NGPUSHVARVAR", node_ngpushvarvar);
    // The bool only lets the table be filled by a namespace-scope initialiser.
    return true;
}

// Runs during this file's static initialisation. The lookups below see a filled table once static
// initialisation is over; other files' static initialisers have no fixed order relative to this
// one.
const bool g_table_filled = fill_table();

}  // namespace

// An unknown or out-of-range kind gives an empty string, never null, so the result can be printed
// directly.
const char* node_kind_name(uint32_t kind) {
    if (kind >= kKindCount || !g_kinds[kind].name) return "";
    return g_kinds[kind].name;
}

// Null for an out-of-range kind, and for API and INTERNALCALL unless a handler has been set for
// them.
Handler node_kind_handler(uint32_t kind) {
    if (kind >= kKindCount) return nullptr;
    return g_kinds[kind].handler;
}

// Unknown or out-of-range kinds are ignored without any report.
void set_node_kind_handler(uint32_t kind, Handler handler) {
    if (kind < kKindCount && g_kinds[kind].name) g_kinds[kind].handler = handler;
}

// Linear, case-sensitive search. The result 0 comes both from an unknown name and from the kind
// numbered 0 when that kind has this name.
uint32_t node_kind_of_name(const char* name) {
    for (uint32_t k = 0; k < kKindCount; ++k)
        if (g_kinds[k].name && std::strcmp(g_kinds[k].name, name) == 0) return k;
    return 0;
}

// INTERNALCALL and API nodes are listed by their registry name; every other node is listed by its
// kind's name.
const char* node_listing_name(const Node* node) {
    if (node->kind == NK_INTERNALCALL) {
        // A merged prefix action sits in handler, with the node's own routine in inner, so inner
        // is preferred when it is set.
        Handler own = node->inner ? node->inner : node->handler;
        // The head of a number statement keeps its routine with the steps.
        if (own == node_number_statement && node->aux)
            own = reinterpret_cast<const number_steps::Program*>(node->aux)->head_routine;
        // Found by routine, so the listing follows the routine actually run rather than the node's
        // text.
        if (const char* name = registry_name_of_handler(own)) return name;
        // With neither a registered routine nor text, the node falls through to "INTERNALCALL".
        if (node->text) return node->text;   // a built-in without its routine yet
    } else if (node->kind == NK_API) {
        int index = static_cast<int>(node->number);
        // For API nodes the number field is the registry index. An index outside the registry, or
        // an entry without a name, falls back to "API".
        if (index >= 0 && index < registry_count() && registry_entry(index).name) return registry_entry(index).name;
    }
    return node_kind_name(node->kind);
}

}  // namespace zal
