// One assembly: the walk over the tokens, labels, functions and locals,
// branch resolution and the literal pool.
#include <cstdio>
#include <cstring>

#include "asm/assembler_impl.h"

namespace zal::armasm {

// ASCII only: bytes outside A–Z pass through unchanged, so the result always has the length of the
// input.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The mirror of lower; label, function and variable names are compared in this upper-case form.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Upper-case hex with at least two digits and an h suffix: 5 gives "05h", 300 gives "12Ch".
std::string hex_text(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02Xh", value);
    return buf;
}

// Indices 13–15 print as sp, lr and pc; any index outside 0–15 yields "?".
const char* register_name(int reg) {
    static const char* const names[16] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
                                          "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc"};
    return reg >= 0 && reg < 16 ? names[reg] : "?";
}

// The listing text comes from the register name, so an operand built here prints as r0 to pc.
Operand Operand::make_reg(int r) {
    Operand op;
    op.kind = Reg;
    op.reg = r;
    op.text = register_name(r);
    return op;
}

// The listing is on only when the caller asks for it and the environment supplies a listing
// callback, which is what lets list and list_raw call env_.listing without checking it.
Assembler::Assembler(Diagnostics& diag, uint8_t* block, uint32_t base, size_t size, const AsmEnvironment& env,
                     bool listing)
    : diag_(diag), block_(block), base_(base), size_(size), env_(env), listing_(listing && env.listing) {}

// A null token is passed where no source position applies, as for unresolved labels and pool
// overflow.
void Assembler::error(std::string_view message, const Token* at) { report(diag_, nullptr, message, at, -1, false); }

// The last word of the block is never written.
void Assembler::emit(uint32_t word) {
    // With size 16, words go to offsets 0, 4 and 8; at 12 the test is 16 < 16 and fails. cursor_
    // still advances, so here() and later addresses keep the layout and used_bytes reports the
    // bytes the code needed.
    if (size_t(cursor_) + 4 < size_) {
        std::memcpy(block_ + cursor_, &word, 4);
    } else {
        error("Buffer size too small!", nullptr);
    }
    cursor_ += 4;
}

void Assembler::emit_listed(uint32_t word, const std::string& line) {
    list(line);
    emit(word);
}

void Assembler::patch(uint32_t address, uint32_t word) {
    // Addresses are absolute, so base_ is subtracted to get the block offset; an offset that fails
    // the same last-word test as emit leaves the block untouched.
    uint32_t at = address - base_;
    if (size_t(at) + 4 < size_) std::memcpy(block_ + at, &word, 4);
}

void Assembler::list_raw(const std::string& line) {
    if (listing_) env_.listing(line);
}

// Lines have the form "mnemonic;operands": the part before the first semicolon is padded to ten
// columns before the rest. Lines without a semicolon are only indented, and text beyond the
// 512-byte buffer is cut off.
void Assembler::list(const std::string& line) {
    if (!listing_) return;
    size_t semi = line.find(';');
    char buf[512];
    if (semi == std::string::npos)
        std::snprintf(buf, sizeof buf, "   %s", line.c_str());
    else
        std::snprintf(buf, sizeof buf, "   %-10s %s", line.substr(0, semi).c_str(), line.c_str() + semi + 1);
    env_.listing(buf);
}

// The word emitted here is a pool load of value; place_pool later patches it to base_word plus the
// offset of its slot from the pool start. A placeholder is emitted on both paths, so the code
// layout does not depend on hitting the limit.
void Assembler::add_reference(uint32_t value, uint32_t base_word) {
    // The environment callback runs once per assembly, but every dropped reference adds to the
    // error count.
    if (references_.size() >= size_t(kMaxReferences)) {
        if (!references_exhausted_ && env_.too_many_references) env_.too_many_references();
        references_exhausted_ = true;
        ++diag_.errors;   // the block must not run with a load left unpatched
        emit(0);
        return;
    }
    references_.push_back({value, base_word, here(), 0});
    emit(0);
}

// Duplicate names are not checked; find_label returns the first match, so the earlier definition
// wins.
void Assembler::add_label(const std::string& name, uint32_t address, const Token* at) {
    if (labels_.size() >= size_t(kMaxLabels)) {
        error("Too many labels", at);
        return;
    }
    labels_.push_back({name, address});
}

void Assembler::add_local(const std::string& name, int32_t offset, const Token* at) {
    if (locals_.size() >= size_t(kMaxLocals)) {
        error("Too many local variables", at);
        return;
    }
    locals_.push_back({name, offset, level_});
}

// Only locals of the current level match, and the name must already be lower case.
const LocalRecord* Assembler::find_local(const std::string& lower_name) const {
    for (const LocalRecord& l : locals_)
        if (l.level == level_ && l.name == lower_name) return &l;
    return nullptr;
}

const LabelRecord* Assembler::find_label(const std::string& name) const {
    for (const LabelRecord& l : labels_)
        if (l.name == name) return &l;
    return nullptr;
}

void Assembler::label(const Token* t) {
    // The leading ':' is dropped. MAIN clears the prefix, so it and the labels after it are
    // global; other labels are stored under the current prefix_, the open function's name, which
    // scopes jumps and label operands to that function.
    std::string name = upper(t->view().substr(1));
    if (name == "MAIN") {
        // entry_ and main_seen_ are read by finish, which turns the prologue word at base_+40 into
        // the jump to this address.
        entry_ = here();
        prefix_.clear();
        main_seen_ = true;
        block_is_entry_ = true;
    } else {
        block_is_entry_ = false;
    }
    list_raw("");
    list_raw(std::string(t->view()));
    add_label(prefix_ + name, here(), t);
    had_structure_ = true;
    // Clearing block_started_ lets a VAR declaration follow this label.
    block_started_ = false;
}

// The SUB placeholder of the locals of the function (or main part) that ends.
void Assembler::rewrite_local_space() {
    // A negative local_space_at_ means no placeholder is open. The SUB reserves 4 bytes per
    // declared local: three VAR names patch it to reserve 12 bytes.
    if (local_space_at_ < 0) return;
    patch(static_cast<uint32_t>(local_space_at_),
          kReserveLocals | static_cast<uint32_t>(rotated_immediate(4u * static_cast<uint32_t>(local_count_))));
    local_space_at_ = -1;
}

void Assembler::function_header(const Token* t) {
    // Both messages are reported, but the open function is not closed; its locals are dropped
    // below and the new function takes over.
    if (function_open_) {
        error("Cannot embbed two functions", t);
        error("RET operator missing at end of function", t);
    }
    // Locals of the main part declared before the header keep their space.
    rewrite_local_space();
    std::string name = upper(t->view().substr(1));
    list_raw("");
    list_raw(std::string(t->view()));
    add_label(name, here(), t);
    prefix_ = name;
    block_is_entry_ = true;
    function_open_ = true;
    had_structure_ = true;
    locals_.clear();
    level_ = 1;
    local_count_ = 0;
    block_started_ = false;
    // The prologue saves r12 and lr, then points r12 at the new stack top; locals are addressed
    // from r12.
    emit_listed(kFunctionSave, "stmfd;sp!, {r12, lr}");
    emit_listed(kSetFrame, "mov;r12, sp");
    if (!next_is("(")) return;
    take();
    std::vector<std::string> names;
    while (tok_ && !next_is(")")) {
        const Token* n = take();
        // A parameter must start with a letter or underscore; any other token is reported and the
        // loop goes on with the next token.
        char c = n->text[0];
        bool is_name = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!is_name) {
            error("Syntax error", n);
            continue;
        }
        names.push_back(lower(n->view()));
        if (next_is(",")) {
            take();
        } else if (!next_is(")")) {
            // After a missing comma, the rest of the list is skipped up to the ')'.
            error("Syntax error", tok_ ? tok_ : n);
            while (tok_ && !next_is(")")) take();
        }
    }
    if (next_is(")")) take();
    int n = static_cast<int>(names.size());
    // Parameters become level-1 locals at positive offsets above the saved r12 and lr, the last
    // one nearest: (a, b, c) gives c at 8, b at 12 and a at 16.
    for (int i = 0; i < n; ++i) add_local(names[i], 8 + 4 * (n - 1 - i), t);
}

void Assembler::var_declaration(const Token* t) {
    if (block_started_) {
        error("Invalid VAR operator location", t);
    } else if (!had_structure_) {
        error("Local variable declaration must be inside a label or a function", t);
    }
    // When VAR is not allowed, the names are still consumed so parsing resumes after the list.
    bool allowed = !block_started_ && had_structure_;
    // Only the first VAR of a block emits the SUB placeholder. Its immediate stays 0 until
    // rewrite_local_space patches in the final count. Parameters do not raise local_count_, so
    // they do not block this.
    if (allowed && local_space_at_ < 0 && local_count_ == 0) {
        local_space_at_ = here();
        emit_listed(kReserveLocals, "sub;sp, sp, #00h");
    }
    do {
        const Token* n = take();
        if (!n) break;
        if (allowed) {
            // VAR locals sit below r12: the first at -4, the next at -8, and so on; each is set to
            // zero through r10 at once.
            int32_t offset = -4 * (local_count_ + 1);
            if (locals_.size() < size_t(kMaxLocals)) {
                ++local_count_;
                add_local(lower(n->view()), offset, n);
                emit_listed(kMovImm | (kScratch10 << 12), "mov;r10, #00h");
                emit_listed(kWordTransfer[1][1] | (kFrame << 16) | (kScratch10 << 12) | uint32_t(-offset),
                            "str;r10, [r12 - #" + hex_text(uint32_t(-offset)) + "](" + lower(n->view()) + ")");
            } else {
                // At the limit add_local is called only for its error; local_count_ does not grow,
                // so the reserved space matches the stored locals.
                add_local(lower(n->view()), offset, n);   // reports the limit
            }
        }
    } while (next_is(",") && take());
}

AsmResult Assembler::run(const TokenList& tokens) {
    // The prologue layout is fixed for the later passes: save all registers, set r12, set r0–r3 to
    // zero, then the four words at base_+24..36 that place_pool fills with the pool address, then
    // the word at base_+40 that finish makes the jump to main.
    emit_listed(kMainSaveAll, "stmfd;sp!, {r0-r12, lr}");
    emit_listed(kSetFrame, "mov;r12, sp");
    for (int r = 0; r < 4; ++r) emit(kMovImm | (uint32_t(r) << 12));
    for (int i = 0; i < 4; ++i) emit(0);
    list("b;main");
    emit(0);
    tok_ = tokens.first;
    while (tok_) {
        const Token* t = take();
        std::string_view text = t->view();
        // Dispatch is by the first character: ':' a label, '!' a function header. A lone ':' or
        // '!' falls through to instruction.
        if (text.size() > 1 && text[0] == ':') {
            label(t);
        } else if (text.size() > 1 && text[0] == '!') {
            function_header(t);
        } else if (lower(text) == "var") {
            var_declaration(t);
        } else {
            instruction(t);
        }
    }
    finish();
    AsmResult result;
    // This is the cumulative Diagnostics count; assemble replaces it with the count of this
    // assembly alone.
    result.errors = diag_.errors;
    result.used_bytes = cursor_;
    result.code_bytes = code_bytes_;
    return result;
}

// Runs after all code is emitted, so forward labels are known. An unresolved target is reported
// for each branch using it, and its placeholder stays 0.
void Assembler::resolve_branches() {
    for (const PendingBranch& b : branches_) {
        const LabelRecord* target = find_label(b.target);
        if (!target) {
            error("Label (" + b.target + ") not found!", nullptr);
            continue;
        }
        patch(b.location, branch_word(b.base, b.location, target->address));
    }
    labels_.clear();
}

void Assembler::place_pool() {
    // The pool starts right after the code. Each byte of its address is added into its own
    // placeholder word at base_+24..36.
    uint32_t pool = here();
    patch(base_ + 24, kPoolBaseByte3 + (pool >> 24));
    patch(base_ + 28, kPoolBaseByte2 + ((pool >> 16) & 0xFF));
    patch(base_ + 32, kPoolBaseByte1 + ((pool >> 8) & 0xFF));
    patch(base_ + 36, kPoolBaseByte0 + (pool & 0xFF));
    bool out_of_reach = false;
    // References are walked from last to first, and a value that a later reference already placed
    // reuses that slot. For values A, B, A: the last A gets a slot first, then B, and the first A
    // reuses the slot of the last.
    for (size_t i = references_.size(); i-- > 0;) {
        LiteralReference& r = references_[i];
        uint32_t slot = 0;
        bool shared = false;
        for (size_t j = references_.size() - 1; j > i; --j)
            if (references_[j].value == r.value) {
                slot = references_[j].slot;
                shared = true;
                break;
            }
        if (!shared) {
            slot = here();
            emit(r.value);
        }
        r.slot = slot;
        // A slot beyond kMaxPoolOffset from the pool start is not patched; its load stays 0 and
        // one error is reported for all such loads.
        if (slot - pool > kMaxPoolOffset) {
            if (!out_of_reach) error("Too many values in the literal pool", nullptr);
            out_of_reach = true;
            continue;
        }
        patch(r.location, r.base + (slot - pool));
    }
    references_.clear();
}

void Assembler::finish() {
    // Order matters: the epilogue comes first so code_bytes counts it; branches resolve before the
    // entry reference is queued; main's local space is closed; and the pool is appended last,
    // after the code.
    if (env_.debugger) frame_pop();
    emit_listed(kRestoreSp, "mov;sp, r12");
    emit_listed(kMainRestoreAll, "ldmia;sp!, {r0-r12, pc}");
    uint32_t code_bytes = cursor_;
    code_bytes_ = code_bytes;
    if (listing_) {
        list_raw("");
        list_raw(":Total bytes generated: " + std::to_string(code_bytes));
        list_raw("");
    }
    resolve_branches();
    if (!main_seen_) {
        error("No main entry point defined!", nullptr);
    } else if (references_.size() < size_t(kMaxReferences)) {
        // The jump word at base_+40 becomes one more pool reference, to main's address.
        references_.push_back({entry_, kJumpThroughPool, base_ + 40, 0});
    }
    rewrite_local_space();
    place_pool();
    if (function_open_) error("RET operator missing at end of function", nullptr);
}

AsmResult assemble(const TokenList& tokens, Diagnostics& diag, uint8_t* block, uint32_t base, size_t size,
                   const AsmEnvironment& env, bool listing_on) {
    // diag may already hold earlier errors; the result counts only those this assembly adds.
    int errors_before = diag.errors;
    Assembler assembler(diag, block, base, size, env, listing_on);
    AsmResult result = assembler.run(tokens);
    result.errors = diag.errors - errors_before;
    return result;
}

}  // namespace zal::armasm
