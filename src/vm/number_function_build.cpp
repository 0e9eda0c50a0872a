// Lowering a procedure's nodes to register code (see number_function.h).
//
// The nodes are read in chain order with a model of the operand stack:
// each entry is a constant, a variable's register or its own register
// (parameters first, then locals, then one register per stack position). Operators and
// assignments take their operands from the model, so a push of a constant
// or a parameter costs no instruction. Jumps go between statements only,
// where the model is empty.
#include <strings.h>
#include <unordered_map>
#include <vector>
#include <string>
#include "core/scope.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "registry/registry.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/number_function.h"
#include "vm/number_ops.h"
#include "vm/number_statement.h"
#include "vm/stack_builtins.h"

namespace zal {

using namespace number_steps;

namespace {

constexpr int kMaxRegisters = 200;

// While lowering, locals and stack positions get numbers of their own
// ranges; they become registers after the parameters once every local is
// known.
constexpr uint16_t kLocalBase = 0x4000;
constexpr uint16_t kStackBase = 0x8000;

struct Entry {
    bool constant;
    bool target;       // a variable pushed as the target of an assignment
    uint16_t reg;
    double k;
};

struct Label {
    uint32_t index;    // first instruction after the node
    bool settled;      // the model is empty there
};

class Lowering {
public:
    explicit Lowering(Node* start) : start_(start) {}

    // The register code of the body, or false when it does not qualify.
    bool run();

    std::vector<RegInstr> code;
    uint16_t params = 0;
    uint16_t locals = 0;
    int depth = 0;                        // deepest operand stack
    std::vector<uint32_t> name_hashes;    // parameters, then locals
    bool calls = false;
    bool profiled = false;

private:
    bool bind_parameters(Node*& m);
    void relocate();
    bool statement_node(Node*& m);
    bool own_routine(Node* m, Handler own);
    int reg_of(const char* name);
    int known_reg(const char* name) const;
    bool push(Entry e);
    bool push_reg(uint16_t r) { return push({false, false, r, 0}); }
    bool push_constant(double k) { return push({true, false, 0, k}); }
    bool push_variable(const char* name, bool target = false);
    Entry pop() {
        Entry e = stack_.back();
        stack_.pop_back();
        return e;
    }
    uint16_t home(size_t position) const { return static_cast<uint16_t>(kStackBase + position); }
    bool is_stack(uint16_t r) const { return r >= kStackBase; }
    void place(size_t position);
    bool binary(Op op);
    bool store(uint16_t r, const Entry& value);
    bool update(uint16_t r, Op op, const Entry& value);
    bool jump_if_false(Node* target);
    void jump(Node* target);
    bool call(Node*& m);
    bool give_back();
    void mark(int count) { marks_.insert(marks_.end(), static_cast<size_t>(count), stack_.size()); }
    void emit(RegCode c, Op op, uint16_t dst, uint16_t a, uint16_t b, double k, Node* node = nullptr) {
        code.push_back({c, op, dst, a, b, 0, k, node});
    }
    uint32_t here() const { return static_cast<uint32_t>(code.size()); }

    Node* start_;
    std::vector<Entry> stack_;
    std::vector<size_t> marks_;
    std::vector<std::pair<const char*, uint16_t>> names_;
    std::unordered_map<const Node*, Label> labels_;
    std::vector<std::pair<uint32_t, Node*>> jumps_;
};

int Lowering::known_reg(const char* name) const {
    for (const auto& [known, reg] : names_)
        if (strcasecmp(known, name) == 0) return reg;
    return -1;
}

// A parameter's register, or a local's (made on its first use); -1 for a
// name that is no plain local: dotted names, shared names and the records
// a call makes itself.
int Lowering::reg_of(const char* name) {
    if (!name) return -1;
    if (int r = known_reg(name); r >= 0) return r;
    std::string up = upper_name(name);
    if (!is_valid_var_name(name) || up.find('.') != std::string::npos || is_shared_name(up) || up == "SELF$" ||
        up == "OBJECTNAME$" || up == "ARGS$" || locals >= kMaxRegisters / 2)
        return -1;
    uint16_t r = static_cast<uint16_t>(kLocalBase + locals++);
    names_.push_back({name, r});
    name_hashes.push_back(name_hash(up));
    return r;
}

bool Lowering::push(Entry e) {
    stack_.push_back(e);
    if (static_cast<int>(stack_.size()) > depth) depth = static_cast<int>(stack_.size());
    return stack_.size() < static_cast<size_t>(kMaxRegisters);
}

bool Lowering::push_variable(const char* name, bool target) {
    int r = reg_of(name);
    return r >= 0 && push({false, target, static_cast<uint16_t>(r), 0});
}

// The leading parameter nodes: each binds the argument at its position.
bool Lowering::bind_parameters(Node*& m) {
    std::vector<const char*> at;
    auto bind = [&](const char* name, intptr_t position) {
        if (!name || position < 0 || position >= kMaxRegisters / 2 || is_shared_name(upper_name(name))) return false;
        auto index = static_cast<size_t>(position);
        if (index >= at.size()) at.resize(index + 1, nullptr);
        if (at[index] || known_reg(name) >= 0) return false;
        at[index] = name;
        names_.push_back({name, static_cast<uint16_t>(position)});
        return true;
    };
    for (; m && !m->inner && !m->jump_target; m = m->next) {
        if (m->kind == NK_PARMSPUSHVAR && m->handler == node_parmspushvar) {
            if (!bind(m->text, m->aux)) return false;
        } else if (m->kind == NK_PARMSPUSHVARVAR && m->handler == node_parmspushvarvar) {
            if (!bind(node_first_text(m), m->aux + 1) || !bind(m->text, m->aux)) return false;
        } else {
            break;
        }
    }
    for (const char* name : at) {
        if (!name) return false;
        name_hashes.push_back(name_hash(upper_name(name)));
    }
    params = static_cast<uint16_t>(at.size());
    return true;
}

// Locals after the parameters, the operand stack after the locals.
void Lowering::relocate() {
    auto reg = [this](uint16_t& r) {
        if (r >= kStackBase) r = static_cast<uint16_t>(params + locals + (r - kStackBase));
        else if (r >= kLocalBase) r = static_cast<uint16_t>(params + (r - kLocalBase));
    };
    for (RegInstr& i : code) {
        switch (i.code) {
        case RegCode::Move: reg(i.dst); reg(i.a); break;
        case RegCode::Load: reg(i.dst); break;
        case RegCode::OpRR: reg(i.dst); reg(i.a); reg(i.b); break;
        case RegCode::OpRK: reg(i.dst); reg(i.a); break;
        case RegCode::OpKR: reg(i.dst); reg(i.b); break;
        case RegCode::JumpIfFalse: reg(i.a); break;
        case RegCode::TestRR: reg(i.a); reg(i.b); break;
        case RegCode::TestRK: reg(i.a); break;
        case RegCode::Call: reg(i.dst); break;
        case RegCode::Return: reg(i.a); break;
        case RegCode::Jump: case RegCode::ReturnK: case RegCode::ReturnNone: case RegCode::Marker: break;
        }
    }
}

// Puts the entry at a stack position into that position's register.
void Lowering::place(size_t position) {
    Entry& e = stack_[position];
    uint16_t r = home(position);
    if (e.constant) emit(RegCode::Load, Op::None, r, 0, 0, e.k);
    else if (e.reg != r) emit(RegCode::Move, Op::None, r, e.reg, 0, 0);
    e = {false, false, r, 0};
}

bool Lowering::binary(Op op) {
    if (op == Op::None || stack_.size() < 2) return false;
    Entry right = pop();
    Entry left = pop();
    if (left.target || right.target) return false;
    if (left.constant && right.constant) return push_constant(apply(op, left.k, right.k));
    uint16_t r = home(stack_.size());
    if (left.constant) emit(RegCode::OpKR, op, r, 0, right.reg, left.k);
    else if (right.constant) emit(RegCode::OpRK, op, r, left.reg, 0, right.k);
    else emit(RegCode::OpRR, op, r, left.reg, right.reg, 0);
    return push_reg(r);
}

// r takes the value. An operator that made the value in its stack register
// just before writes r instead (no jump lands between the two: jumps land
// only where the operand stack is empty).
bool Lowering::store(uint16_t r, const Entry& value) {
    if (value.target) return false;
    if (value.constant) {
        emit(RegCode::Load, Op::None, r, 0, 0, value.k);
        return true;
    }
    RegCode last = code.empty() ? RegCode::Jump : code.back().code;
    if ((last == RegCode::OpRR || last == RegCode::OpRK || last == RegCode::OpKR) && is_stack(value.reg) &&
        code.back().dst == value.reg) {
        code.back().dst = r;
        return true;
    }
    if (value.reg != r) emit(RegCode::Move, Op::None, r, value.reg, 0, 0);
    return true;
}

bool Lowering::update(uint16_t r, Op op, const Entry& value) {
    if (op == Op::None || value.target) return false;
    if (value.constant) emit(RegCode::OpRK, op, r, r, 0, value.k);
    else emit(RegCode::OpRR, op, r, r, value.reg, 0);
    return true;
}

// The condition leaves the stack; a comparison made just before becomes
// a compare-and-jump.
bool Lowering::jump_if_false(Node* target) {
    if (stack_.empty() || !target) return false;
    Entry cond = pop();
    if (cond.target) return false;
    if (cond.constant) {
        if (cond.k == 0) jump(target);
        return true;
    }
    RegInstr* last = code.empty() ? nullptr : &code.back();
    auto comparison = [](Op op) {
        return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Gt || op == Op::Le || op == Op::Ge;
    };
    // k < r is r > k, and so on.
    auto swapped = [](Op op) {
        switch (op) {
        case Op::Lt: return Op::Gt;
        case Op::Gt: return Op::Lt;
        case Op::Le: return Op::Ge;
        case Op::Ge: return Op::Le;
        default: return op;
        }
    };
    if (last && is_stack(cond.reg) && last->dst == cond.reg && comparison(last->op) &&
        (last->code == RegCode::OpRR || last->code == RegCode::OpRK || last->code == RegCode::OpKR)) {
        if (last->code == RegCode::OpRR) {
            last->code = RegCode::TestRR;
        } else if (last->code == RegCode::OpRK) {
            last->code = RegCode::TestRK;
        } else {
            last->code = RegCode::TestRK;
            last->op = swapped(last->op);
            last->a = last->b;
        }
        jumps_.push_back({here() - 1, target});
        return true;
    }
    emit(RegCode::JumpIfFalse, Op::None, 0, cond.reg, 0, 0);
    jumps_.push_back({here() - 1, target});
    return true;
}

void Lowering::jump(Node* target) {
    emit(RegCode::Jump, Op::None, 0, 0, 0, 0);
    jumps_.push_back({here() - 1, target});
}

// A call with as many arguments as the callee's parameters, then the trim
// of its results to none or one.
bool Lowering::call(Node*& m) {
    Node* drop = m->next;
    if (marks_.empty() || !m->target || m->aux <= 0 || !drop || drop->kind != NK_DROPFCTSTACK || drop->inner ||
        drop->handler != node_dropfctstack || drop->jump_target)
        return false;
    size_t mark = marks_.back();
    marks_.pop_back();
    if (mark > stack_.size()) return false;
    size_t count = stack_.size() - mark;
    if (static_cast<intptr_t>(count) != m->aux - 1) return false;
    for (size_t i = mark; i < stack_.size(); ++i)
        if (stack_[i].target) return false;
    for (size_t i = mark; i < stack_.size(); ++i) place(i);
    uint16_t base = home(mark);
    stack_.resize(mark);
    emit(RegCode::Call, Op::None, base, static_cast<uint16_t>(count), 0, 0, m);
    calls = true;
    int keep = drop->number > 0 ? static_cast<int>(drop->number) : 0;
    if (keep > 1) return false;
    // The callee's frame starts at base: at least its result lies there.
    if (static_cast<int>(mark) + 1 > depth) depth = static_cast<int>(mark) + 1;
    if (keep == 1 && !push_reg(base)) return false;
    m = drop;
    return true;
}

// RETURN: the values above its mark are the results.
bool Lowering::give_back() {
    if (marks_.empty()) return false;
    size_t mark = marks_.back();
    marks_.pop_back();
    if (mark > stack_.size() || stack_.size() - mark > 1) return false;
    if (stack_.size() == mark) {
        emit(RegCode::ReturnNone, Op::None, 0, 0, 0, 0);
    } else {
        Entry value = pop();
        if (value.target) return false;
        if (value.constant) emit(RegCode::ReturnK, Op::None, 0, 0, 0, value.k);
        else emit(RegCode::Return, Op::None, 0, value.reg, 0, 0);
    }
    stack_.resize(mark);
    return true;
}

// What the node's own routine does to the model.
bool Lowering::own_routine(Node* m, Handler own) {
    bool number_first = false;
    Op op;
    switch (m->kind) {
    case NK_PUSHINT: return own == node_pushint && push_constant(m->number);
    case NK_PUSHVAR: return own == node_pushvar && push_variable(m->text);
    case NK_PUSHVARVAR: return own == node_pushvarvar && push_variable(node_first_text(m)) && push_variable(m->text);
    case NK_PUSHVARINT: return own == node_pushvarint && push_variable(m->text) && push_constant(m->number);
    case NK_PUSHINTVAR: return own == node_pushintvar && push_constant(m->number) && push_variable(m->text);
    case NK_PUSHINTINT: return own == node_pushintint && push_constant(first_number_of(m)) && push_constant(m->number);
    case NK_NGPUSHVAR: return own == node_ngpushvar && push_variable(m->text, true);
    case NK_ASSIGN2: {
        int r = reg_of(m->text);
        return own == node_kind_handler(m->kind) && r >= 0 && !stack_.empty() && store(uint16_t(r), pop());
    }
    case NK_ASSIGN5: {
        if (own != node_kind_handler(m->kind) || m->text || stack_.empty() || !stack_.back().target) return false;
        Entry target = pop();
        emit(RegCode::Load, Op::None, target.reg, 0, 0, m->number);
        return true;
    }
    case NK_INTERNALCALL:
        if (own == node_savesp || own == node_savesp2) {
            mark(own == node_savesp ? 1 : 2);
            return true;
        }
        if (own == bi_dropstack) {
            if (stack_.empty()) return false;
            pop();
            return true;
        }
        if ((op = builtin_op(own)) != Op::None) return binary(op);
        if (own == profile_point_routine() && m->text && !m->inner) {
            emit(RegCode::Marker, Op::None, 0, 0, 0, 0, m);
            profiled = true;
            return true;
        }
        if (own == op_assign || (op = stack_store_op(own)) != Op::None) {
            if (stack_.size() < 2 || !stack_[stack_.size() - 2].target) return false;
            Entry value = pop();
            Entry target = pop();
            return own == op_assign ? store(target.reg, value) : update(target.reg, op, value);
        }
        return false;
    default:
        break;
    }
    if (own != node_kind_handler(m->kind)) return false;
    if ((op = stack_number_op(m->kind)) != Op::None) return push_constant(m->number) && binary(op);
    if ((op = variable_number_op(m->kind, &number_first)) != Op::None) {
        if (number_first) return push_constant(m->number) && push_variable(m->text) && binary(op);
        return push_variable(m->text) && push_constant(m->number) && binary(op);
    }
    switch (m->kind) {
    case NK_INC2: case NK_INC4: case NK_DEC2: case NK_DEC4: case NK_INC3: case NK_DEC3: {
        int r = reg_of(m->text);
        bool by_number = m->kind == NK_INC3 || m->kind == NK_DEC3;
        bool up = m->kind == NK_INC2 || m->kind == NK_INC4 || m->kind == NK_INC3;
        return r >= 0 && update(uint16_t(r), up ? Op::Add : Op::Sub, {true, false, 0, by_number ? m->number : 1});
    }
    default:
        break;
    }
    if ((op = named_store_op(m->kind)) != Op::None) {
        int r = reg_of(m->text);
        return r >= 0 && !stack_.empty() && update(uint16_t(r), op, pop());
    }
    return false;
}

// One node (with its prefix action); m may move on to a node it took in.
bool Lowering::statement_node(Node*& m) {
    Handler prefix = m->inner ? m->handler : nullptr;
    Handler own = m->inner ? m->inner : m->handler;
    if (own == node_number_statement) own = node_kind_handler(m->kind);
    if (prefix == prefix_save_mark || prefix == prefix_double_save_mark) {
        mark(prefix == prefix_save_mark ? 1 : 2);
    } else if (prefix == prefix_jump) {
        if (!stack_.empty() || !marks_.empty()) return false;
        jump(m->target);
        return true;
    } else if (prefix && prefix != prefix_jump_if_false && prefix != prefix_drop) {
        return false;
    }
    switch (m->kind) {
    case NK_SAVESP2:
        if (own != node_savesp2) return false;
        mark(2);
        break;
    case NK_CALL:
        if (own != node_call && own != node_call_then_drop) return false;
        if (!call(m)) return false;
        break;
    case NK_RETURN:
        if (own != node_return || !give_back()) return false;
        break;
    case NK_IF:
    case NK_WHILE:
    case NK_UNTIL:
        if (own != node_if || !jump_if_false(m->target)) return false;
        break;
    case NK_BRANCH:
    case NK_ELSE:
        if (own != node_branch) return false;
        jump(m->target);
        break;
    default:
        if (!own_routine(m, own)) return false;
        break;
    }
    if (prefix == prefix_jump_if_false) return jump_if_false(m->target);
    if (prefix == prefix_drop) {
        if (stack_.empty()) return false;
        pop();
    }
    return true;
}

bool Lowering::run() {
    if (start_->kind != NK_STARTPROC || start_->aux) return false;
    Node* m = start_->next;
    if (!bind_parameters(m)) return false;
    labels_[m ? m->prev : nullptr] = {0, true};
    for (; m && m->kind != NK_ENDPROC; m = m->next) {
        if (m->kind == NK_STARTPROC || m->kind == NK_STARTPROCUNDEF) return false;
        if (!statement_node(m)) return false;
        bool settled = stack_.empty() && marks_.empty();
        labels_[m] = {here(), settled};
    }
    if (!m || m->handler != node_endproc || m->inner) return false;
    if (!stack_.empty() || !marks_.empty()) return false;
    emit(RegCode::ReturnNone, Op::None, 0, 0, 0, 0);
    // A jump to a node goes on after it, where the operand stack must be empty.
    for (const auto& [index, target] : jumps_) {
        auto found = labels_.find(target);
        if (found == labels_.end() || !found->second.settled) return false;
        code[index].target = found->second.index;
    }
    // A local is the record of the activation's scope that a node found or
    // made by name; a scope is kept for the next call, so which record a
    // name finds depends on earlier activations. A body without calls has
    // one such scope, made by its first call on the nodes (see
    // call_number_function); a recursive one may have many.
    if (locals && calls) return false;
    relocate();
    return true;
}

enum class Callees { Ready, NotYet, Refused };

// Profile points counted by register code that stops at a callee would be
// counted again by the nodes: a body with them calls only itself and
// procedures already lowered.
Callees callees_of(const Lowering& lowering, const Node* start) {
    for (const RegInstr& i : lowering.code) {
        if (i.code != RegCode::Call) continue;
        const Node* callee = i.call->target;
        if (callee == start) continue;
        uint8_t state = callee ? __atomic_load_n(&callee->number_state, __ATOMIC_ACQUIRE) : uint8_t(NS_REFUSED);
        if (state == NS_REFUSED || state == NS_NONE) return Callees::Refused;
        if (state != NS_LOWERED) return Callees::NotYet;
    }
    return Callees::Ready;
}

}  // namespace

bool g_profiled_lowered = false;

Handler profile_point_routine() {
    static const Handler routine = [] {
        int index = registry_lookup_name("__PROFILE");
        return index == kRegistryNotFound ? Handler(nullptr) : registry_entry(index).handler;
    }();
    return routine;
}

void lower_number_function(App* app, Node* start) {
    Lowering lowering(start);
    NumberFunction* f = nullptr;
    bool ran = lowering.run();
    if (ran && lowering.profiled) {
        Callees callees = callees_of(lowering, start);
        if (callees == Callees::NotYet) {
            __atomic_store_n(&start->number_state, NS_CANDIDATE, __ATOMIC_RELEASE);
            return;
        }
        ran = callees == Callees::Ready;
    }
    if (ran) {
        size_t bytes = sizeof(NumberFunction) + (lowering.code.size() - 1) * sizeof(RegInstr);
        f = static_cast<NumberFunction*>(arena::alloc(app->heap, bytes));
        auto* hashes = static_cast<uint32_t*>(arena::alloc(app->heap, lowering.name_hashes.size() * sizeof(uint32_t) + 4));
        if (!f || !hashes) {
            arena::free(f);
            arena::free(hashes);
            f = nullptr;
        }
        if (f) {
            std::copy(lowering.name_hashes.begin(), lowering.name_hashes.end(), hashes);
            f->params = lowering.params;
            f->locals = lowering.locals;
            f->frame = static_cast<uint16_t>(lowering.params + lowering.locals + lowering.depth);
            f->name_hashes = hashes;
            f->checked_names = 0;
            f->scope_made = 0;
            f->profiled = lowering.profiled ? 1 : 0;
            f->leaf = lowering.calls ? 0 : 1;
            if (f->profiled) g_profiled_lowered = true;
            f->misses = 0;
            f->count = static_cast<uint32_t>(lowering.code.size());
            std::copy(lowering.code.begin(), lowering.code.end(), f->code);
        }
    }
    start->number_function = f;
    __atomic_store_n(&start->number_state, f ? NS_LOWERED : NS_REFUSED, __ATOMIC_RELEASE);
}

}  // namespace zal
