// The instruction table and the move and arithmetic rules: which words an
// instruction with its operands becomes.
#include <cstdlib>

#include "asm/assembler_impl.h"

namespace zal::armasm {

namespace {

// The register number is shifted unchanged into the ARM fields these words use: bits 12-15
// (destination), 16-19 (base or first operand), 8-11 (multiplier) and 0-3 (second operand).
uint32_t reg_field(int r) { return static_cast<uint32_t>(r); }

// Indexed by the Op value, so the array must follow the enumerator order of Op; "or" and "xor" are
// listed as orr and eor.
const char* op_name(Op op) {
    static const char* const names[] = {"add", "sub", "and", "orr", "eor", "mul", "cmp", "swp"};
    return names[static_cast<int>(op)];
}

}  // namespace

void Assembler::load_immediate(int reg, uint32_t value) {
    // A non-negative result is the operand field of a data-processing immediate; a negative one
    // means the value has no such encoding.
    int32_t enc = rotated_immediate(value);
    if (enc >= 0) {
        emit_listed(kMovImm | (reg_field(reg) << 12) | uint32_t(enc),
                    std::string("mov;") + register_name(reg) + ", #" + hex_text(value));
    } else {
        // Other values are listed as an ldr from the pool and handed to add_reference together
        // with the kLoadPool word carrying reg.
        list(std::string("ldr;") + register_name(reg) + ", =" + hex_text(value));
        add_reference(value, kLoadPool | (reg_field(reg) << 12));
    }
}

// A load or store between reg and a memory operand whose base is a register.
void Assembler::transfer(bool store, int reg, const Operand& mem) {
    int32_t o = mem.offset;
    // The sign is dropped in 64 bits, so INT32_MIN gives 0x80000000 instead of overflowing.
    uint32_t magnitude = static_cast<uint32_t>(o < 0 ? -int64_t(o) : o);
    // The sign picks the table column; the offset field itself holds only the magnitude.
    bool negative = o < 0;
    uint32_t fields = (reg_field(mem.reg) << 16) | (reg_field(reg) << 12);
    // Halfword transfers have an 8-bit offset split into two nibbles: 0xAB becomes 0xA00 | 0xB.
    if (size_flag_ == kSizeHalf) {
        if (magnitude > 255) {
            // The error is reported and the offset dropped to 0, so one word is still emitted.
            error("Offset out of range", inst_);
            magnitude = 0;
        }
        emit(kHalfTransfer[store][negative] | fields | ((magnitude & 0xF0) << 4) | (magnitude & 0x0F));
        return;
    }
    // Word and byte transfers take a 12-bit offset, 0 to 4095 in either direction.
    if (magnitude > 4095) {
        error("Offset out of range", inst_);
        magnitude = 0;
    }
    // Indexed [store][negative]; any size other than byte and half uses the word table.
    const uint32_t(&table)[2][2] = size_flag_ == kSizeByte ? kByteTransfer : kWordTransfer;
    emit(table[store][negative] | fields | magnitude);
}

// A memory operand whose base is an address gets the address (plus its
// offset) into scratch.
void Assembler::resolve_base(Operand& mem, int scratch) {
    // Register-based memory operands and other kinds are left as they are.
    if (mem.kind != Operand::Mem || mem.reg >= 0) return;
    uint32_t address = mem.value;
    int32_t o = mem.offset;
    uint32_t magnitude = static_cast<uint32_t>(o < 0 ? -int64_t(o) : o);
    int32_t enc = rotated_immediate(magnitude);
    // An encodable nonzero offset is applied after loading the bare address: address 0x1000 with
    // offset -8 gives a load of 0x1000, then sub scratch, scratch, #8.
    if (o != 0 && enc >= 0) {
        load_immediate(scratch, address);
        uint32_t op = o > 0 ? 0xE2800000u : 0xE2400000u;
        emit_listed(op | (reg_field(scratch) << 16) | (reg_field(scratch) << 12) | uint32_t(enc),
                    std::string(o > 0 ? "add;" : "sub;") + register_name(scratch) + ", " + register_name(scratch) +
                        ", #" + hex_text(magnitude));
    } else {
        // Otherwise the sum, wrapping modulo 2^32, is loaded as one value.
        load_immediate(scratch, address + static_cast<uint32_t>(o));
    }
    // The operand now reads as [scratch] with no offset, which transfer takes as a register base.
    mem.reg = scratch;
    mem.offset = 0;
}

// An immediate destination is used as an absolute address; the scratch registers r8-r10 are chosen
// so that a base held in one is read before it is reused.
void Assembler::move(Operand d, Operand s) {
    if (d.kind == Operand::Reg) {
        if (s.kind == Operand::Reg) {
            if (size_flag_ == kSizeWord32) {
                emit(kMovReg | (reg_field(d.reg) << 12) | reg_field(s.reg));
                return;
            }
            // Through a word of the block: stored whole, loaded back sized.
            load_immediate(kScratch10, env_.scratch_word ? env_.scratch_word() : 0);
            Operand word;
            word.kind = Operand::Mem;
            word.reg = kScratch10;
            // The store is forced to word size and the caller's size restored for the load, so
            // only the load is sized.
            int sized = size_flag_;
            size_flag_ = kSizeWord32;
            transfer(true, s.reg, word);
            size_flag_ = sized;
            transfer(false, d.reg, word);
        } else if (s.kind == Operand::Imm) {
            load_immediate(d.reg, s.value);
        } else {
            resolve_base(s, kScratch10);
            transfer(false, d.reg, s);
        }
        return;
    }
    if (d.kind == Operand::Mem) {
        if (s.kind == Operand::Reg) {
            resolve_base(d, kScratch10);
            transfer(true, s.reg, d);
        } else if (s.kind == Operand::Imm) {
            // The value takes r10 first, so the destination's address base goes to r9.
            load_immediate(kScratch10, s.value);
            resolve_base(d, kScratch9);
            transfer(true, kScratch10, d);
        } else {
            // The value goes in r9, or in r8 when the destination's base already is r9, so loading
            // it does not overwrite that base.
            int value = d.reg == kScratch9 ? kScratch8 : kScratch9;
            bool both_addresses = d.reg < 0 && s.reg < 0;
            // With two address bases the source base and the value share r9, since the load reads
            // its base before writing; r10 stays free for the destination address.
            resolve_base(s, both_addresses ? kScratch9 : kScratch10);
            transfer(false, value, s);
            // The source is read before r10 is reused for the destination's address.
            resolve_base(d, kScratch10);
            transfer(true, value, d);
        }
        return;
    }
    if (d.kind == Operand::Imm) {
        Operand at;
        at.kind = Operand::Mem;
        if (s.kind == Operand::Reg) {
            load_immediate(kScratch10, d.value);
            at.reg = kScratch10;
            transfer(true, s.reg, at);
        } else if (s.kind == Operand::Imm) {
            load_immediate(kScratch9, d.value);
            load_immediate(kScratch10, s.value);
            at.reg = kScratch9;
            transfer(true, kScratch10, at);
        } else {
            // The source value waits in r9 while r10 is reused for the destination address.
            resolve_base(s, kScratch10);
            transfer(false, kScratch9, s);
            load_immediate(kScratch10, d.value);
            at.reg = kScratch10;
            transfer(true, kScratch9, at);
        }
    }
}

// Two-operand form d = d op s: each data-processing word names d as first operand and destination,
// and s as the second operand.
void Assembler::register_op(Op op, int d, int s) {
    uint32_t D = reg_field(d), S = reg_field(s);
    switch (op) {
    case Op::Add: emit(0xE0800000 | D << 16 | D << 12 | S); break;
    case Op::Sub: emit(0xE0400000 | D << 16 | D << 12 | S); break;
    case Op::And: emit(0xE0000000 | D << 16 | D << 12 | S); break;
    case Op::Or: emit(0xE1800000 | D << 16 | D << 12 | S); break;
    case Op::Xor: emit(0xE0200000 | D << 16 | D << 12 | S); break;
    case Op::Mul:
        // With r8 as the multiplier the two fields swap, r8 taking the low operand field and d the
        // multiplier field; the product is the same.
        if (s == kScratch8)
            emit(0xE0000098 | D << 16 | D << 8);   // MUL d, r8, d
        else
            emit(kMulReg | D << 16 | S << 8 | D);
        break;
    case Op::Cmp: emit(kCmpReg | D << 16 | S); break;
    // SWP with s as the address register: d receives the word at [s], and that word receives the
    // old d.
    case Op::Swp: emit(kSwpReg | S << 16 | D << 12 | D); break;
    }
}

void Assembler::immediate_op(Op op, int d, uint32_t value) {
    // The immediate forms of add, sub, and, orr and eor, indexed by Op, so these must be the first
    // five enumerators in that order.
    static const uint32_t immediate_form[] = {0xE2800000, 0xE2400000, 0xE2000000, 0xE3800000, 0xE2200000};
    int32_t enc = rotated_immediate(value);
    if (op <= Op::Xor && enc >= 0) {
        uint32_t D = reg_field(d);
        emit(immediate_form[static_cast<int>(op)] | D << 16 | D << 12 | uint32_t(enc));
        return;
    }
    // The value comes into r8 from the pool; register_op then sees r8 and, for Mul, uses the
    // swapped form.
    add_reference(value, kLoadPool | (kScratch8 << 12));
    register_op(op, d, kScratch8);
}

void Assembler::arithmetic(Op op, Operand d, Operand s) {
    if (op == Op::Swp && s.kind == Operand::Imm) {
        error("Invalid register", inst_);
        return;
    }
    // Only cmp accepts an immediate on the left: it is loaded into r9 and compared as a register.
    if (d.kind == Operand::Imm) {
        if (op != Op::Cmp) {
            error("Indexing is missing", inst_);
            return;
        }
        load_immediate(kScratch9, d.value);
        d = Operand::make_reg(kScratch9);
    }
    // cmp only sets flags and swp writes memory itself, so neither writes a result back to a
    // memory destination.
    bool stores = op != Op::Cmp && op != Op::Swp;
    if (d.kind == Operand::Reg) {
        if (s.kind == Operand::Reg) {
            register_op(op, d.reg, s.reg);
        } else if (s.kind == Operand::Imm) {
            immediate_op(op, d.reg, s.value);
        } else {
            resolve_base(s, kScratch10);
            transfer(false, kScratch10, s);
            register_op(op, d.reg, kScratch10);
        }
        return;
    }
    if (d.kind != Operand::Mem) {
        error("Invalid indexing type", inst_);
        return;
    }
    // A memory destination is read, changed and written back as a whole word; the instruction's
    // size is restored at the end.
    int saved_size = size_flag_;
    size_flag_ = kSizeWord32;
    if (s.kind == Operand::Imm) {
        // Value and address base always take different registers of r9 and r10: an address base
        // gives value r9 and base r10, a base of r9 gives value r10.
        int value = d.reg == kScratch9 ? kScratch10 : kScratch9;
        resolve_base(d, value == kScratch9 ? kScratch10 : kScratch9);
        transfer(false, value, d);
        // An unencodable immediate goes through r8, which neither of them uses.
        immediate_op(op, value, s.value);
        if (stores) transfer(true, value, d);
    } else if (s.kind == Operand::Reg) {
        resolve_base(d, kScratch9);
        transfer(false, kScratch10, d);
        register_op(op, kScratch10, s.reg);
        if (stores) transfer(true, kScratch10, d);
    } else {
        resolve_base(s, kScratch10);
        transfer(false, kScratch10, s);
        // The source sits in r10; the destination's value takes r8 only when its base is r9, and
        // an address base goes into r8 with the value in r9.
        int value = d.reg == kScratch9 ? kScratch8 : kScratch9;
        resolve_base(d, kScratch8);
        transfer(false, value, d);
        register_op(op, value, kScratch10);
        if (stores) transfer(true, value, d);
    }
    size_flag_ = saved_size;
}

// The operand is rewritten in place with the kMvnReg word, which names it as both destination and
// source.
void Assembler::negate(Operand d) {
    if (d.kind == Operand::Reg) {
        emit(kMvnReg | reg_field(d.reg) << 12 | reg_field(d.reg));
    } else if (d.kind == Operand::Mem) {
        resolve_base(d, kScratch9);
        transfer(false, kScratch10, d);
        emit(kMvnReg | kScratch10 << 12 | kScratch10);
        transfer(true, kScratch10, d);
    } else {
        error("Invalid value", inst_);
    }
}

void Assembler::push(Operand s) {
    if (s.kind == Operand::Reg) {
        list("stmfd;sp!, {" + s.text + "}");
        // The register list holds one bit per register number, so only s.reg is pushed.
        emit(kPushOne | (1u << s.reg));
        return;
    }
    // Any other operand reaches the stack through r10.
    move(Operand::make_reg(kScratch10), s);
    emit_listed(kPushOne | (1u << kScratch10), "stmfd;sp!, {r10}");
}

void Assembler::pop(Operand d) {
    if (d.kind == Operand::Reg) {
        if (d.reg == kSp) {
            error("Invalid register", inst_);
            return;
        }
        emit_listed(kPopOne | (1u << d.reg), "ldmia;sp!, {" + d.text + "}");
    } else if (d.kind == Operand::Mem) {
        // The popped word goes through r10 and is stored at word size through a base in r9.
        emit_listed(kPopOne | (1u << kScratch10), "ldmia;sp!, {r10}");
        resolve_base(d, kScratch9);
        int saved_size = size_flag_;
        size_flag_ = kSizeWord32;
        transfer(true, kScratch10, d);
        size_flag_ = saved_size;
    } else {
        error("Indexing is missing", inst_);
    }
}

// Instruction dispatch; false for an unknown mnemonic.
bool Assembler::build(const std::string& mn, const Token* t) {
    static const struct {
        const char* name;
        Op op;
    } arithmetic_ops[] = {{"add", Op::Add}, {"sub", Op::Sub}, {"and", Op::And}, {"or", Op::Or},
                          {"xor", Op::Xor}, {"mul", Op::Mul}, {"cmp", Op::Cmp}, {"swp", Op::Swp}};
    static const char* const jumps[] = {"jmp", "jeq", "jne", "jge", "jgt", "jle", "jlt"};
    static const char* const calls[] = {"jsr", "jsreq", "jsrne", "jsrge", "jsrgt", "jsrle", "jsrlt"};
    // The listing shows "byte" for byte size and "word" for halfword size; word size shows
    // nothing.
    const char* size_word = size_flag_ == kSizeByte ? "byte" : size_flag_ == kSizeHalf ? "word" : "";
    // These helpers list the instruction only after a successful parse; on failure the callers
    // still return true, since the mnemonic was known, but emit no code.
    auto two = [&](const char* shown, Operand& d, Operand& s) {
        if (!parse_two(d, s)) return false;
        list(std::string(shown) + " " + size_word + ";" + d.text + ", " + s.text);
        return true;
    };
    auto one = [&](const char* shown, Operand& d) {
        if (!parse_operand(d, 0)) return false;
        list(std::string(shown) + " " + size_word + ";" + d.text);
        return true;
    };
    Operand d, s;
    if (mn == "mov" || mn == "movb") {
        if (two(mn.c_str(), d, s)) move(d, s);
        return true;
    }
    for (const auto& a : arithmetic_ops)
        if (mn == a.name) {
            if (two(op_name(a.op), d, s)) arithmetic(a.op, d, s);
            return true;
        }
    // The same index picks the condition in both tables and is passed to branch together with
    // whether the mnemonic is a call.
    for (int i = 0; i < 7; ++i) {
        if (mn == jumps[i]) {
            branch(i, false, t);
            return true;
        }
        if (mn == calls[i]) {
            branch(i, true, t);
            return true;
        }
    }
    if (mn == "div" || mn == "rol" || mn == "ror") {
        if (two(mn.c_str(), d, s))
            divide_or_shift(mn == "div" ? Service::Divide : mn == "rol" ? Service::ShiftLeft : Service::ShiftRight, d, s);
        return true;
    }
    if (mn == "neg") {
        if (one("neg", d)) negate(d);
        return true;
    }
    if (mn == "push") {
        if (parse_operand(s, 1)) push(s);
        return true;
    }
    if (mn == "pop") {
        if (parse_operand(d, 0)) pop(d);
        return true;
    }
    if (mn == "ret") {
        ret(t);
        return true;
    }
    if (mn == "pushad" || mn == "popad" || mn == "beginscene" || mn == "update") {
        // Sources may carry a placeholder number after these four.
        if (tok_ && tok_->text[0] >= '0' && tok_->text[0] <= '9') take();
        if (mn == "pushad") save(true);
        else if (mn == "popad") restore(true);
        else call_service(mn == "beginscene" ? Service::BeginScene : Service::Update);
        return true;
    }
    if (mn == "savesp") {
        ZalCallTarget target;
        save(true);
        // When the environment cannot resolve __SAVESP, only the save and restore are emitted.
        if (env_.zal_target && env_.zal_target("__SAVESP", &target)) call(target.routine);
        restore(true);
        return true;
    }
    if (mn == "zalpush" || mn == "zalpushstr") {
        if (!one(mn.c_str(), s)) return true;
        save(true);
        if (!s.is_reg(kR0)) move(Operand::make_reg(kR0), s);
        call_service(Service::PushInteger);
        ZalCallTarget target;
        // zalpushstr also calls the PTR routine, when the environment resolves it, after the
        // integer push.
        if (mn == "zalpushstr" && env_.zal_target && env_.zal_target("PTR", &target)) call(target.routine);
        restore(true);
        return true;
    }
    if (mn == "zalpull") {
        save(false);
        call_service(Service::Pull);
        restore(false);
        return true;
    }
    if (mn == "zal") {
        zal_call(t);
        return true;
    }
    if (mn == "debug") {
        debug_log();
        return true;
    }
    if (mn == "setpixel") {
        Operand c;
        if (!parse_two(d, s)) return true;
        // A missing comma is reported, but the third operand is still parsed.
        if (!next_is(",")) error("Comma missing", tok_);
        else take();
        if (!parse_operand(c, 2)) return true;
        list("setpixel;" + d.text + ", " + s.text + ", " + c.text);
        save(true);
        load_arguments({d, s, c});
        call_service(Service::SetPixel);
        restore(true);
        return true;
    }
    if (mn == "getpixel") {
        if (!two("getpixel", d, s)) return true;
        // Unlike setpixel, getpixel has no save and restore around the service call.
        load_arguments({d, s});
        call_service(Service::GetPixel);
        return true;
    }
    return false;
}

void Assembler::instruction(const Token* t) {
    std::string mn = lower(t->view());
    inst_ = t;
    // Each instruction starts at word size; only BYTE or WORD after the mnemonic changes it.
    size_flag_ = kSizeWord32;
    if (tok_) {
        std::string word = upper(tok_->view());
        if (word == "BYTE" || word == "WORD") {
            size_flag_ = word == "BYTE" ? kSizeByte : kSizeHalf;
            // Only mov and movb take a size; other mnemonics get an error, but the size word is
            // still consumed and applied.
            if (mn != "mov" && mn != "movb")
                error(word == "BYTE" ? "Cannot use BYTE size on this operand" : "Cannot use WORD size on this operand",
                      tok_);
            take();
        }
    }
    // Only the first instruction of a block pushes the debugger frame, and only for the entry
    // block with the debugger on.
    if (!block_started_) {
        block_started_ = true;
        if (block_is_entry_ && env_.debugger) frame_push();
    }
    if (env_.debugger) line_hook(t);
    // Comparing against this count tells whether building this instruction raised an error.
    int errors_before = diag_.errors;
    bool known = build(mn, t);
    // After a bad operand the rest of the instruction's operands are not
    // taken for mnemonics.
    if (known && diag_.errors > errors_before)
        while (next_is(",") || next_is("]")) {
            take();
            // A token starting with ':' or '!' after a separator is left in place.
            if (tok_ && tok_->text[0] != ':' && tok_->text[0] != '!') take();
        }
    if (!known) {
        error("Unknown operand error", t);
        // The operands of the unknown instruction are not taken for mnemonics.
        while (tok_ && (tok_->view() == "," || (tok_->prev && tok_->prev->view() == ",") || tok_->prev == t) &&
               tok_->text[0] != ':' && tok_->text[0] != '!')
            take();
    } else if (env_.profiling) {
        // Profile points follow known instructions only.
        profile_point(t);
    }
    // Reset so that a size never carries over to the next instruction.
    size_flag_ = kSizeWord32;
}

}  // namespace zal::armasm
