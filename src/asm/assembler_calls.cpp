// Runtime calls, branches, functions' ends and the debugger and profiler
// instrumentation.
#include "asm/assembler_impl.h"
#include "asm/register_file.h"

namespace zal::armasm {

// The flags go through r4 before r0 (optionally) to r4, r11 and r12 are pushed, so restore must
// get the same with_r0 to pop the same set before the flags are written back.
void Assembler::save(bool with_r0) {
    emit_listed(kReadStatus, "mrs;r4, cpsr");
    emit_listed(with_r0 ? kSaveWithR0 : kSaveWithoutR0,
                with_r0 ? "stmfd;sp!, {r0-r4, r11,r12}" : "stmfd;sp!, {r1-r4, r11,r12}");
}

void Assembler::restore(bool with_r0) {
    emit_listed(with_r0 ? kRestoreWithR0 : kRestoreWithoutR0,
                with_r0 ? "ldmia;sp!, {r0-r4, r11,r12}" : "ldmia;sp!, {r1-r4, r11,r12}");
    emit_listed(kWriteStatus, "msr;cpsr, r4");
}

// r11 and r12 are kept around the call. mov lr, pc directly before the pc load makes lr the
// address after that load, because pc reads two words ahead. The listed offset shows the target
// address; place_pool fills in the real pool offset.
void Assembler::call(uint32_t address) {
    emit_listed(kCallSave, "stmfd;sp!, {r11, r12}");
    emit_listed(kLinkPc, "mov;lr, pc");
    char line[64];
    std::snprintf(line, sizeof line, "ldr;pc, [r11, #0x%x]", address);
    list(line);
    add_reference(address, kJumpThroughPool);
    emit_listed(kCallRestore, "ldmia;sp!, {r11, r12}");
}

// Moves args[i] into register i. A register another argument still needs
// is not overwritten first; a cycle goes through r8.
void Assembler::load_arguments(std::vector<Operand> args) {
    int n = static_cast<int>(args.size());
    std::vector<bool> pending(n);
    // An argument already in its target register needs no move.
    for (int i = 0; i < n; ++i) pending[i] = !args[i].is_reg(i);
    for (;;) {
        int chosen = -1, any = -1;
        // Picks the first pending argument whose target register no other pending argument still
        // reads.
        for (int i = 0; i < n && chosen < 0; ++i) {
            if (!pending[i]) continue;
            any = i;
            bool needed = false;
            for (int j = 0; j < n; ++j)
                if (j != i && pending[j] && args[j].is_reg(i)) needed = true;
            if (!needed) chosen = i;
        }
        if (any < 0) return;
        // Every pending target is still read: a cycle. For args (r1, r0): r8 takes r1, argument 0
        // becomes r8, then r1 gets r0 and r0 gets r8. args is a copy, so this rewriting stays
        // local.
        if (chosen < 0) {
            emit(kMovReg | (kScratch8 << 12) | uint32_t(any));
            for (int j = 0; j < n; ++j)
                if (pending[j] && args[j].is_reg(any)) args[j] = Operand::make_reg(kScratch8);
            continue;
        }
        move(Operand::make_reg(chosen), args[chosen]);
        pending[chosen] = false;
    }
}

// The operands are loaded into r0 and r1 as full words and the service's r0 is copied back to d;
// r0 and r1 are overwritten with no save around them.
void Assembler::divide_or_shift(Service service, Operand d, Operand s) {
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    load_arguments({d, s});
    call_service(service);
    if (!d.is_reg(kR0)) move(d, Operand::make_reg(kR0));
    size_flag_ = saved_size;
}

void Assembler::branch(int condition, bool link, const Token* t) {
    const Token* target = take();
    if (!target) {
        error("Syntax error", t);
        return;
    }
    // condition indexes the seven-entry listing tables and kBranch, so it must be 0–6.
    std::string name = upper(target->view());
    // For BL with a parenthesized list, each argument is pushed in order before the call, matching
    // the offsets function_header gives parameters.
    if (link && next_is("(")) {
        take();
        while (tok_ && !next_is(")")) {
            Operand arg;
            if (!parse_operand(arg, 1)) break;
            push(arg);
            if (next_is(",")) {
                take();
            } else if (!next_is(")")) {
                error("Syntax error", tok_ ? tok_ : t);
                break;
            }
        }
        if (next_is(")")) take();
    }
    static const char* const shown_jumps[] = {"b", "beq", "bne", "bge", "bgt", "ble", "blt"};
    static const char* const shown_calls[] = {"bl", "bleq", "blne", "blge", "blgt", "blle", "bllt"};
    if (link) emit_listed(kLinkPc, "mov;lr, pc");
    list(std::string(link ? shown_calls[condition] : shown_jumps[condition]) + ";" + name);
    if (branches_.size() >= size_t(kMaxBranches)) {
        error("Too many jumps", t);
        emit(0);
        return;
    }
    // Calls look up the global name, plain jumps the name under the current prefix;
    // resolve_branches later patches the placeholder emitted below.
    branches_.push_back({link ? kBranchLink[condition] : kBranch[condition], here(), link ? name : prefix_ + name});
    emit(0);
    if (link && env_.debugger) frame_pop();
}

void Assembler::ret(const Token* t) {
    // The epilogue is emitted even for a misplaced RET so the layout stays the same. It pops the
    // r12 and lr saved by the function prologue into r12 and pc. State is reset only when a
    // function was open.
    if (!function_open_) error("Misplaced RET operator", t);
    emit_listed(kRestoreSp, "mov;sp, r12");
    emit_listed(kFunctionRestore, "ldmia;sp!, {r12, pc}");
    if (!function_open_) return;
    rewrite_local_space();
    locals_.clear();
    local_count_ = 0;
    level_ = 0;
    function_open_ = false;
}

void Assembler::zal_call(const Token* t) {
    const Token* name_token = take();
    if (!name_token) {
        error("Syntax error", t);
        return;
    }
    std::string name = upper(name_token->view());
    list("zal;" + name);
    ZalCallTarget target;
    // A missing callback is treated as not found.
    if (!env_.zal_target || !env_.zal_target(name, &target)) {
        error("ZAL function or proc/func not found", name_token);
        return;
    }
    // A built-in routine is called directly; a procedure goes through RunProcedure with the
    // application in r0, the first node in r1 and 0 in r2. r0–r4, r11, r12 and the flags are kept
    // around both.
    save(true);
    if (target.is_builtin) {
        call(target.routine);
    } else {
        load_immediate(kR0, target.app);
        load_immediate(kR1, target.node);
        load_immediate(kR2, 0);
        call_service(Service::RunProcedure);
    }
    restore(true);
}

void Assembler::debug_log() {
    if (tok_ && tok_->text[0] == '"') {
        const Token* literal = take();
        // Strips the quotes, both of which the token length counts. The text is expanded once
        // here, at assembly, and its kept copy's address goes to LogText.
        std::string text(literal->view().substr(1, literal->length - 2));
        if (env_.expand_template) text = env_.expand_template(text);
        list("debug;\"" + text + "\"");
        save(true);
        load_immediate(kR0, env_.keep_text ? env_.keep_text(text) : 0);
        call_service(Service::LogText);
        restore(true);
        return;
    }
    Operand s;
    // Anything other than a string literal is parsed as an operand and logged as a number.
    if (!parse_operand(s, 1)) return;
    list("debug;" + s.text);
    save(true);
    if (!s.is_reg(kR0)) move(Operand::make_reg(kR0), s);
    call_service(Service::LogNumber);
    restore(true);
}

// The local count, names and values into the register file.
void Assembler::store_locals_for_debugger() {
    // r9 holds the register-file address and r10 the value for each store, so both are
    // overwritten; the callers wrap this in save and restore. Names and values go to consecutive
    // 4-byte slots indexed only by locals of the current level.
    uint32_t file = env_.register_file;
    Operand at;
    at.kind = Operand::Mem;
    at.reg = kScratch9;
    load_immediate(kScratch9, file + kRegisterFileCountOffset);
    load_immediate(kScratch10, static_cast<uint32_t>(local_count_));
    transfer(true, kScratch10, at);
    int i = 0;
    for (const LocalRecord& l : locals_) {
        if (l.level != level_) continue;
        load_immediate(kScratch9, file + kRegisterFileNamesOffset + 4u * uint32_t(i));
        load_immediate(kScratch10, env_.keep_text ? env_.keep_text(l.name) : 0);
        transfer(true, kScratch10, at);
        Operand frame;
        frame.kind = Operand::Mem;
        frame.reg = kFrame;
        frame.offset = l.offset;
        transfer(false, kScratch10, frame);
        load_immediate(kScratch9, file + kRegisterFileValuesOffset + 4u * uint32_t(i));
        transfer(true, kScratch10, at);
        ++i;
    }
}

void Assembler::frame_push() {
    // Transfers are forced to full words for the duration, and the previous size flag comes back
    // at the end, as in every other instrumentation helper.
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    save(true);
    store_locals_for_debugger();
    load_immediate(kR0, env_.app_address);
    load_immediate(kR1, env_.keep_text ? env_.keep_text(prefix_) : 0);
    call_service(Service::PushFrame);
    restore(true);
    size_flag_ = saved_size;
}

void Assembler::frame_pop() {
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    save(true);
    load_immediate(kR0, env_.app_address);
    call_service(Service::PopFrame);
    restore(true);
    size_flag_ = saved_size;
}

void Assembler::line_hook(const Token* t) {
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    save(true);
    Operand at;
    at.kind = Operand::Mem;
    at.reg = kScratch9;
    // After save, r0–r3 and r12 still hold the instruction's values; they go to the first five
    // words of the register file, then sp goes to offset 20.
    load_immediate(kScratch9, env_.register_file);
    static const int saved_registers[] = {kR0, kR1, kR2, kR3, kFrame};
    for (int i = 0; i < 5; ++i) {
        at.offset = 4 * i;
        transfer(true, saved_registers[i], at);
    }
    // sp as the instruction sees it: above the seven saved words.
    emit(0xE28DA000 | 28);   // ADD r10, sp, #28
    at.offset = 20;
    transfer(true, kScratch10, at);
    store_locals_for_debugger();
    load_immediate(kR0, 0);
    // LineHook gets 0 in r0, the source line shifted by line_base in r1, and the kept file text in
    // r2.
    load_immediate(kR1, static_cast<uint32_t>(t->line + env_.line_base));
    load_immediate(kR2, env_.keep_text ? env_.keep_text(env_.file_text) : 0);
    call_service(Service::LineHook);
    restore(true);
    size_flag_ = saved_size;
}

void Assembler::profile_point(const Token* t) {
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    save(true);
    // ProfilePoint gets the line in r0 and the file text in r1; keep_text returns one address for
    // equal texts, so every point shares one copy.
    load_immediate(kR0, static_cast<uint32_t>(t->line + env_.line_base));
    load_immediate(kR1, env_.keep_text ? env_.keep_text(env_.file_text) : 0);
    call_service(Service::ProfilePoint);
    restore(true);
    size_flag_ = saved_size;
}

}  // namespace zal::armasm
