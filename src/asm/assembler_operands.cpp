// Operands: registers, locals, variables, labels, numbers, string
// literals and memory operands in brackets.
#include "asm/assembler_impl.h"
#include "platform/numtext.h"

namespace zal::armasm {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only r0–r3, sp and sf are accepted by name; sf is the frame register, listed as r12.
int register_of(const std::string& lower_word) {
    if (lower_word == "r0") return kR0;
    if (lower_word == "r1") return kR1;
    if (lower_word == "r2") return kR2;
    if (lower_word == "r3") return kR3;
    if (lower_word == "sp") return kSp;
    if (lower_word == "sf") return kFrame;
    return -1;
}

// Value 256 with the name X% gives "100h(X%)".
std::string named_value(uint32_t value, const std::string& name) { return hex_text(value) + "(" + name + ")"; }

}  // namespace

// A single word: register, local, variable, label, number or string.
bool Assembler::parse_word(const Token* t, Operand& op) {
    // The order settles overlaps: registers, then locals of the current level, then ZAL variables
    // ending in $ or %, then labels under the current prefix, then numbers and strings. A local
    // therefore hides a label of the same name.
    std::string_view text = t->view();
    std::string low = lower(text);
    int reg = register_of(low);
    if (reg >= 0) {
        op = Operand::make_reg(reg);
        return true;
    }
    if (const LocalRecord* local = find_local(low)) {
        op.kind = Operand::Mem;
        op.reg = kFrame;
        op.offset = local->offset;
        // Offset -8 shows as "[r12 - #08h](name)".
        op.text = (local->offset < 0 ? "[r12 - #" + hex_text(uint32_t(-local->offset)) : "[r12 + #" + hex_text(uint32_t(local->offset))) +
                  "](" + local->name + ")";
        return true;
    }
    std::string up = upper(text);
    uint32_t address = 0;
    if (!up.empty() && (up.back() == '$' || up.back() == '%') && env_.variable_address &&
        env_.variable_address(up, &address)) {
        op.kind = Operand::Imm;
        op.value = address;
        op.text = named_value(address, up);
        return true;
    }
    // Only labels defined so far are found; a label used before its definition fails here.
    if (const LabelRecord* label = find_label(prefix_ + up)) {
        op.kind = Operand::Imm;
        op.value = label->address;
        op.text = named_value(label->address, up);
        return true;
    }
    if (!text.empty() && is_digit(text[0])) {
        op.kind = Operand::Imm;
        // The value from text_to_number is cut to its low 32 bits.
        op.value = static_cast<uint32_t>(to_int64(text_to_number(std::string(text).c_str())));
        op.text = "#" + hex_text(op.value);
        return true;
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        op.kind = Operand::Imm;
        // A string becomes the address of its kept copy, or 0 without keep_text.
        op.value = env_.keep_text ? env_.keep_text(std::string(text.substr(1, text.size() - 2))) : 0;
        op.text = "#" + hex_text(op.value);
        return true;
    }
    error("Syntax Error", t);
    return false;
}

// position 0 is the destination (a local base goes to r9), 1 the source
// (r10), 2 a third operand (r8).
bool Assembler::parse_operand(Operand& op, int position) {
    op = Operand{};
    const Token* t = take();
    if (!t) {
        error("Syntax error", nullptr);
        return false;
    }
    // Without a '[' the operand is a single word.
    if (t->view() != "[") return parse_word(t, op);
    const Token* inner_token = take();
    if (!inner_token) {
        error("Missing closing ]", t);
        return false;
    }
    Operand inner;
    if (!parse_word(inner_token, inner)) return false;
    int32_t offset = 0;
    bool has_offset = false;
    // At most one offset is allowed, a number after + or -: [r1 + 8] gives offset 8.
    if (next_is("+") || next_is("-")) {
        bool negative = take()->view() == "-";
        const Token* n = take();
        if (!n || !is_digit(n->text[0])) {
            error("Syntax error", n ? n : t);
            return false;
        }
        int64_t v = to_int64(text_to_number(n->text));
        offset = static_cast<int32_t>(negative ? -v : v);
        has_offset = true;
    }
    if (!next_is("]")) {
        error("Missing closing ]", tok_ ? tok_ : t);
        return false;
    }
    take();
    op.kind = Operand::Mem;
    op.offset = offset;
    std::string base_text;
    if (inner.kind == Operand::Reg) {
        // [sf] alone is refused; an explicit offset is required.
        if (inner.reg == kFrame && !has_offset) {
            error("[SF] usage is not permitted", inner_token);
            return false;
        }
        op.reg = inner.reg;
        base_text = inner.text;
    } else if (inner.kind == Operand::Mem) {
        // A local's value is the base: loaded now into this operand's scratch.
        int scratch = position == 0 ? kScratch9 : position == 1 ? kScratch10 : kScratch8;
        Operand dst = Operand::make_reg(scratch);
        int saved_size = size_flag_;
        size_flag_ = kSizeWord32;
        list("ldr;" + dst.text + ", " + inner.text);
        transfer(false, scratch, inner);
        size_flag_ = saved_size;
        op.reg = scratch;
        base_text = dst.text;
    } else {
        // A variable, label, number or string as base: its value is an absolute address, with reg
        // -1.
        op.reg = -1;
        op.value = inner.value;
        base_text = inner.text;
    }
    if (offset == 0)
        op.text = "[" + base_text + "]";
    else if (offset > 0)
        op.text = "[" + base_text + " + #" + hex_text(uint32_t(offset)) + "]";
    else
        op.text = "[" + base_text + " - #" + hex_text(uint32_t(-offset)) + "]";
    return true;
}

bool Assembler::parse_two(Operand& d, Operand& s) {
    if (!parse_operand(d, 0)) return false;
    // A missing comma is reported, but parsing goes on with the source operand.
    if (!next_is(",")) {
        error("Comma missing", tok_);
    } else {
        take();
    }
    return parse_operand(s, 1);
}

}  // namespace zal::armasm
