// Internal to the assembler: the state of one assembly and the rules that
// build instructions from operands.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "asm/arm_words.h"
#include "asm/assembler.h"

namespace zal::armasm {

// Mem comes in two forms: a base register plus offset, or reg -1 with an absolute address in value
// plus offset. A local is Mem on r12 with its frame offset.
struct Operand {
    enum Kind { None, Reg, Mem, Imm } kind = None;
    int reg = -1;          // Reg: the register; Mem: base register, -1 when the base is an address
    uint32_t value = 0;    // Imm: the value; Mem with an address base: the address
    int32_t offset = 0;    // Mem
    std::string text;      // as the listing shows it

    static Operand make_reg(int r);
    bool is_reg(int r) const { return kind == Reg && reg == r; }
};

// name includes the function prefix for labels inside a function; address is absolute.
struct LabelRecord {
    std::string name;
    uint32_t address;
};
// base is the branch word without its offset, location the absolute address of the placeholder,
// and target the full name that resolve_branches looks up.
struct PendingBranch {
    uint32_t base;
    uint32_t location;
    std::string target;
};
// base is the load word without its offset, location the address of the placeholder, and slot the
// pool word that place_pool assigns.
struct LiteralReference {
    uint32_t value;
    uint32_t base;
    uint32_t location;
    uint32_t slot;
};
// The offset is from r12: negative for VAR locals, 8 and up for parameters. The level is 1 in a
// function and 0 in main, and find_local matches it exactly.
struct LocalRecord {
    std::string name;   // lower case
    int32_t offset;
    int level;
};

enum class Op { Add, Sub, And, Or, Xor, Mul, Cmp, Swp };
// Helpers that need full words set size_flag_ to kSizeWord32 and restore the previous value
// afterwards.
enum Size { kSizeWord32 = 0, kSizeByte = 1, kSizeHalf = 2 };

class Assembler {
public:
    Assembler(Diagnostics& diag, uint8_t* block, uint32_t base, size_t size, const AsmEnvironment& env,
              bool listing);
    AsmResult run(const TokenList& tokens);

private:
    // Emission (assembler.cpp).
    uint32_t here() const { return base_ + cursor_; }
    void emit(uint32_t word);
    void emit_listed(uint32_t word, const std::string& line);
    void patch(uint32_t address, uint32_t word);
    void list(const std::string& line);
    void list_raw(const std::string& line);
    void add_reference(uint32_t value, uint32_t base_word);
    void error(std::string_view message, const Token* at);

    // Source structure (assembler.cpp).
    void label(const Token* t);
    void function_header(const Token* t);
    void var_declaration(const Token* t);
    void add_local(const std::string& name, int32_t offset, const Token* at);
    void add_label(const std::string& name, uint32_t address, const Token* at);
    void rewrite_local_space();
    void finish();
    void resolve_branches();
    void place_pool();

    // Operands (assembler_operands.cpp).
    const Token* take() { const Token* t = tok_; if (tok_) tok_ = tok_->next; return t; }
    bool next_is(std::string_view text) const { return tok_ && tok_->view() == text; }
    bool parse_operand(Operand& op, int position);
    bool parse_word(const Token* t, Operand& op);
    bool parse_two(Operand& d, Operand& s);
    const LocalRecord* find_local(const std::string& lower_name) const;
    const LabelRecord* find_label(const std::string& name) const;

    // Instructions (assembler_rules.cpp, assembler_calls.cpp).
    void instruction(const Token* t);
    bool build(const std::string& mn, const Token* t);
    void load_immediate(int reg, uint32_t value);
    void transfer(bool store, int reg, const Operand& mem);
    void resolve_base(Operand& mem, int scratch);
    void move(Operand d, Operand s);
    void arithmetic(Op op, Operand d, Operand s);
    void register_op(Op op, int d, int s);
    void immediate_op(Op op, int d, uint32_t value);
    void negate(Operand d);
    void push(Operand s);
    void pop(Operand d);
    void save(bool with_r0);
    void restore(bool with_r0);
    void call(uint32_t address);
    void call_service(Service s) { call(env_.service_address(s)); }
    void load_arguments(std::vector<Operand> args);
    void branch(int condition, bool link, const Token* t);
    void zal_call(const Token* t);
    void debug_log();
    void divide_or_shift(Service s, Operand d, Operand s2);
    void ret(const Token* t);
    void frame_push();
    void frame_pop();
    void line_hook(const Token* t);
    void profile_point(const Token* t);
    void store_locals_for_debugger();

    Diagnostics& diag_;
    uint8_t* block_;
    uint32_t base_;
    size_t size_;
    const AsmEnvironment& env_;
    bool listing_;
    uint32_t cursor_ = 0;
    const Token* tok_ = nullptr;
    const Token* inst_ = nullptr;   // mnemonic of the instruction being built

    std::vector<LabelRecord> labels_;
    std::vector<PendingBranch> branches_;
    std::vector<LiteralReference> references_;
    bool references_exhausted_ = false;
    std::vector<LocalRecord> locals_;
    // The open function's name, put before labels and plain jump targets; empty in main.
    std::string prefix_;
    int level_ = 0;
    // Counts VAR locals of the current block and sets the SUB size; parameters are not included.
    int local_count_ = 0;
    // Wider than an address so that -1 can mean no placeholder while any 32-bit address still
    // fits.
    int64_t local_space_at_ = -1;     // address of the open SUB placeholder
    bool function_open_ = false;
    bool had_structure_ = false;      // a label or function header was seen
    // Once set, VAR is rejected until the next label or function header clears it.
    bool block_started_ = false;
    bool block_is_entry_ = false;     // main block or function block
    bool main_seen_ = false;
    uint32_t entry_ = 0;
    int size_flag_ = kSizeWord32;
    uint32_t code_bytes_ = 0;
};

std::string lower(std::string_view s);
std::string upper(std::string_view s);
std::string hex_text(uint32_t value);   // "%02Xh"
const char* register_name(int reg);

}  // namespace zal::armasm
