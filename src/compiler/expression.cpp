// The expression grammar, loosest level first:
//   1 AND OR XOR (chains group to the right)
//   2 < <= == <> >= > << >> ASL ASR SHL SHR
//   3 + - | ^ &
//   4 * MOD
//   5 / DIV % NOT ~ (NOT and ~ also prefix a single operand)
//   6 unary - + @, primaries
// Operands are emitted before their operator.
#include "compiler/postfix_marks.h"
#include "compiler/processor_impl.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"

namespace zal {

namespace {
// A token counts as a variable when it is longer than one character, ends in '$' or '%' and does
// not start with '&'; "A$" passes, but "$" and "&A$" do not, because the '&' form is an address
// operand.
bool is_typed(const Token* t) {
    return t && t->length > 1 && (t->text[t->length - 1] == '$' || t->text[t->length - 1] == '%') && t->text[0] != '&';
}
// Compares the token's whole text against each candidate in turn; a null token matches nothing.
bool is_one_of(const Token* t, std::initializer_list<std::string_view> texts) {
    if (!t) return false;
    for (std::string_view s : texts)
        if (t->view() == s) return true;
    return false;
}
}  // namespace

// Decides from one token whether an operand or prefix operator can start there. index_list and
// matrix_literal use it to stop before a token that cannot begin an element. It tests the first
// character, then operator words, typed variables, known or later-named classes, and finally
// callables.
bool Processor::starts_expression(const Token* t) const {
    if (!t) return false;
    char c = t->text[0];
    if ((c >= '0' && c <= '9') || c == '"' || c == '(' || c == '[' || c == '&' || c == '@' || c == '.') return true;
    if (is_one_of(t, {"-", "+", "++", "--", "~", "::"}) || t->hash == H_NOT || t->hash == H_DEFAULT) return true;
    if (is_typed(t)) return true;
    if (tables_.find_class(std::string(t->view())) || names_later_class(t)) return true;
    return is_callable(t);
}

// Returns how many values the expression leaves: 1 for a value, 0 for something that leaves none,
// such as a top-level call or a prefix increment used as a statement.
int Processor::expression() { return level_logic(); }

// One operand is parsed at the tighter levels. If AND, OR or XOR follows, the recursive call takes
// the whole rest of the chain before the operator is emitted, so both sides come before it. A lone
// operand passes its own value count through unchanged.
int Processor::level_logic() {
    int values = left_level(0);
    if (cur_ && (cur_->hash == H_AND || cur_->hash == H_OR || cur_->hash == H_XOR)) {
        const Token* op = cur_;
        advance();
        level_logic();   // right grouping: a AND b OR c is a AND (b OR c)
        emit(op->view(), op);
        return 1;
    }
    return values;
}

namespace {

// The shift operators are grouped with the comparisons here, so they bind as loosely as '<'.
bool is_compare_op(const Token* t) {
    return is_one_of(t, {"<", "<=", "==", "<>", ">=", ">", "<<", ">>"}) ||
           (t && (t->hash == H_ASL || t->hash == H_ASR || t->hash == H_SHL || t->hash == H_SHR));
}
bool is_add_op(const Token* t) { return is_one_of(t, {"+", "-", "|", "^", "&"}); }
bool is_multiply_op(const Token* t) { return token_is(t, "*") || (t && t->hash == H_MOD); }
bool is_divide_op(const Token* t) {
    return is_one_of(t, {"/", "%", "~"}) || (t && (t->hash == H_DIV || t->hash == H_NOT));
}

// The left-grouping levels, loosest first; '/' binds tighter than '*'.
constexpr bool (*kLeftLevels[])(const Token*) = {is_compare_op, is_add_op, is_multiply_op, is_divide_op};
// left_level treats this index as the level below the last binary one, where unary() takes over.
constexpr size_t kLeftLevelCount = sizeof kLeftLevels / sizeof kLeftLevels[0];

}  // namespace

// The tighter level is parsed first. The loop then takes each operator of this level, parses one
// more tighter operand and emits the operator, so a - b - c gives a b - c -. In 1 + 2 * 3, the '+'
// level sees '*' inside its right operand, which yields 1 2 3 * +. Once an operator has been
// applied, the count is 1.
int Processor::left_level(size_t level) {
    if (level == kLeftLevelCount) return unary();
    int values = left_level(level + 1);
    while (kLeftLevels[level](cur_)) {
        const Token* op = cur_;
        advance();
        left_level(level + 1);
        emit(op->view(), op);
        values = 1;
    }
    return values;
}

// Prefix operators bind tighter than every binary level, so -a*b parses as (0 - a) * b.
int Processor::unary() {
    if (!cur_) return 0;
    // Prefix NOT or '~' takes one unary operand and is emitted after it; as binary operators the
    // same words sit at the division level.
    if (cur_->hash == H_NOT || at("~")) {
        const Token* op = cur_;
        advance();
        unary();
        emit(op->view(), op);
        return 1;
    }
    // A sign is turned into a subtraction or addition from zero: -x gives 0 x -.
    if (at("-") || at("+")) {
        const Token* op = cur_;
        advance();
        emit("0", op);
        unary();
        emit(op->view(), op);
        return 1;
    }
    if (at("@")) {
        const Token* op = cur_;
        advance();
        unary();
        emit(op->view(), op);
        return 1;
    }
    // A method suffix only follows an operand that produced exactly one value, and chained
    // suffixes repeat for as long as each call leaves a value.
    int values = primary();
    // value.method(...): a method of the object the value stands for.
    while (values == 1 && at_stack_method()) values = method_call("STACK", cur_, expression_depth_ == 0);
    return values;
}

// True only for a ".name" token (more than the dot alone) directly followed by "(".
bool Processor::at_stack_method() const {
    return cur_ && cur_->text[0] == '.' && cur_->length > 1 && token_is(cur_->next, "(");
}

int Processor::primary() {
    const Token* t = cur_;
    if (!t) return 0;
    char c = t->text[0];
    // Numbers, string literals and DEFAULT are emitted exactly as written.
    if ((c >= '0' && c <= '9') || c == '"' || t->hash == H_DEFAULT) {
        emit(t->view(), t);
        advance();
        return 1;
    }
    if (at("(")) return argument_list();
    if (at("[")) return matrix_literal();
    // The operator is emitted with "2" appended, so "++" becomes "++2". Inside an expression,
    // "__SET_PUSH" comes first and the result counts as a value; as a statement it leaves none.
    // Without a following variable, the error points at the operator when the input has ended.
    if (at("++") || at("--")) {   // prefix increment
        const Token* op = cur_;
        advance();
        if (!is_typed(cur_)) {
            error("Variable expected", cur_ ? cur_ : op);
            return 0;
        }
        Token* target = variable_target(false);
        mark_token(target, kMarkValuePush);
        if (expression_depth_ > 0) emit("__SET_PUSH", op);
        emit(std::string(op->view()) + "2", op);
        return expression_depth_ > 0 ? 1 : 0;
    }
    if (is_typed(t)) return variable_operand(false);
    if (is_address_text(t->text)) return address_operand();
    // The namespace name is emitted after "::", and its hash is kept in ns_next_ for the next
    // primary. variable_target and address_operand clear the override again.
    if (at("::")) {
        emit("::", t);
        advance();
        if (!cur_) return 0;
        emit(cur_->view(), cur_);
        ns_next_ = cur_->hash;
        ns_override_ = true;
        advance();
        return primary();
    }
    if (tables_.find_class(std::string(t->view())) || names_later_class(t)) return class_use(false);
    if (is_callable(t)) return call(false);
    // ".name(" is a method on the value on the stack; a bare ".name" is emitted as a program to
    // run and leaves no value.
    if (c == '.' && t->length > 1) {
        if (token_is(t->next, "(")) return method_call("STACK", t, expression_depth_ == 0);
        emit(t->view(), t);   // runs that program
        advance();
        return 0;
    }
    // The bad token is consumed so that the parse moves on instead of stopping on it again.
    error("Syntax error", t);
    advance();
    return 0;
}

// A variable inside an expression, which may be assigned there: the
// assignment leaves its value ("__SET_PUSH" right before the operator, so
// that nothing in the right side can take the one-shot switch).
int Processor::variable_operand(bool address_wanted) {
    // The first token is kept because variable_target advances past it and may add index tokens;
    // the warning and the method-call name both need the bare variable.
    const Token* first = cur_;
    Token* target = variable_target(address_wanted);
    note_variable_use(first);
    if (address_wanted) return 1;
    // A plain assignment marks the variable as a reference. The right side is parsed one depth
    // deeper, so that assignments and increments nested in it also leave their values.
    if (at("=")) {
        const Token* op = cur_;
        mark_token(target, kMarkReference);
        advance();
        ++expression_depth_;
        required_expression(op);
        --expression_depth_;
        emit("__SET_PUSH", op);
        emit("=", op);
        return 1;
    }
    // Compound assignments read the old value, so the target is marked as a value push rather than
    // a reference.
    if (is_one_of(cur_, {"+=", "-=", "*=", "/=", "|=", "&=", "^="})) {
        const Token* op = cur_;
        mark_token(target, kMarkValuePush);
        advance();
        ++expression_depth_;
        required_expression(op);
        --expression_depth_;
        emit("__SET_PUSH", op);
        emit(op->view(), op);
        return 1;
    }
    // Postfix increment has no right side; it is marked like a compound assignment and leaves the
    // value.
    if (at("++") || at("--")) {
        const Token* op = cur_;
        mark_token(target, kMarkValuePush);
        advance();
        emit("__SET_PUSH", op);
        emit(op->view(), op);
        return 1;
    }
    if (cur_ && cur_->text[0] == '.' && cur_->length > 1 && token_is(cur_->next, "(")) {
        // An indexed element: the method runs on the object the element holds.
        if (out_.last != target) return method_call("STACK", cur_, expression_depth_ == 0);
        remove_output(target);
        return method_call(std::string(first->view()), first, expression_depth_ == 0);
    }
    return 1;
}

// Emits the variable (and its index lists); returns the variable's token so
// that the caller can give it a role mark.
Token* Processor::variable_target(bool address_wanted) {
    const Token* v = cur_;
    std::string name(v->view());
    // The namespace override covers only this one name; the name is emitted as written either way.
    if (ns_override_) ns_override_ = false;
    Token* emitted = emit(name, v);
    advance();
    bool indexed = false;
    // Each bracket group adds its own index list, so a$[1][2] gets two of them.
    while (at("[")) {
        index_list(v);
        indexed = true;
    }
    // A field after an index is emitted as a quoted name: a$[1].x gives a$ 1 __OFFSET1 "x"
    // __OFFSETVAR.
    if (indexed && cur_ && cur_->text[0] == '.' && cur_->length > 1 && !token_is(cur_->next, "(")) {
        std::string field(cur_->view().substr(1));
        emit("\"" + field + "\"", cur_);
        emit("__OFFSETVAR", cur_);
        advance();
    }
    if (address_wanted) emit("__VARADDR", v);
    return emitted;
}

// [i] gives "__OFFSET1"; [i, j] gives "__SAVESP", i, j, "__OFFSET".
void Processor::index_list(const Token* at_token) {
    const Token* open = cur_;
    advance();
    // The stack mark comes first so that a multi-value index can find its values; a single index
    // takes it out again.
    Token* mark = emit("__SAVESP", open);
    // An empty "[]" is an error; the mark is removed and the bracket consumed.
    if (at("]")) {
        error("Offset value missing", cur_);
        advance();
        remove_output(mark);
        return;
    }
    int count = 0;
    ++expression_depth_;
    while (cur_) {
        // A token that cannot start an expression ends the list with an error instead of being
        // parsed.
        if (!starts_expression(cur_)) {
            error("Offset value missing", cur_);
            break;
        }
        expression();
        ++count;
        if (!at(",")) break;
        advance();
    }
    --expression_depth_;
    if (at("]")) {
        advance();
    } else {
        error("Closing ] missing", cur_ ? cur_ : at_token);
    }
    // [i] gives i __OFFSET1, while [i, j] keeps the mark and gives __SAVESP i j __OFFSET.
    if (count == 1) {
        remove_output(mark);
        emit("__OFFSET1", open);
    } else {
        emit("__OFFSET", open);
    }
}

// [1, 2, [3, 4]]: "__SAVESP", the elements, "__MAKEMATRIX"; nested
// brackets make nested matrices.
int Processor::matrix_literal() {
    // Elements are parsed one depth deeper. The list stops at ']', at a token that cannot start an
    // expression, or after an element with no comma. An empty [] still gives __SAVESP
    // __MAKEMATRIX, and the literal always counts as one value.
    const Token* open = cur_;
    advance();
    emit("__SAVESP", open);
    ++expression_depth_;
    while (cur_ && !at("]")) {
        if (!starts_expression(cur_)) break;
        expression();
        if (!at(",")) break;
        advance();
    }
    --expression_depth_;
    if (at("]")) {
        advance();
    } else {
        error("Closing ] missing", cur_ ? cur_ : open);
    }
    emit("__MAKEMATRIX", open);
    return 1;
}

// &name$ -> the variable, "__VARADDR"; &proc -> "&" + its signature.
int Processor::address_operand() {
    // The name is taken without its leading '&'.
    const Token* t = cur_;
    std::string name(t->view().substr(1));
    // The address of a variable is the variable with its index lists, followed by "__VARADDR".
    if (name.back() == '$' || name.back() == '%') {
        Token* emitted = emit(name, t);
        advance();
        bool indexed = false;
        while (at("[")) {
            index_list(t);
            indexed = true;
        }
        (void)emitted;
        emit("__VARADDR", t);
        (void)indexed;
        return 1;
    }
    advance();
    // A procedure is looked up in the override namespace when "::" preceded it, otherwise in the
    // current one. If it is not found, the error leaves no value.
    int found = tables_.procs.find_name(name, ns_override_ ? ns_next_ : ns_);
    ns_override_ = false;
    if (found < 0) {
        error("Proc or Func \"" + name + "\" not defined", t);
        return 0;
    }
    emit("&" + tables_.procs[found].signature, t);
    return 1;
}

// The warning is given only inside a procedure, and only for '$' names without a dot whose hash is
// not in declared_; '%' variables are never warned about.
void Processor::note_variable_use(const Token* t) {
    if (!in_proc_ || !t || t->text[t->length - 1] != '$') return;
    if (std::string_view(t->text, t->length).find('.') != std::string_view::npos) return;
    if (declared_.count(t->hash)) return;
    warning("Variable is not defined as local, it might be used as global", t);
}

}  // namespace zal
