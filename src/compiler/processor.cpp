// The processing pass: statement forms and the pass driver.
#include "compiler/processor_impl.h"
#include "compiler/postfix_marks.h"
#include "compiler/source_files.h"
#include "registry/keyword_hashes.h"
#include "registry/registry.h"
#include "platform/text.h"

namespace zal {

// The output list replaces the load's tokens. The processor's heap, which holds the marked texts,
// replaces the load's heap along with it.
void process_tokens(CompileLoad& load, ProgramTables& tables, const char* file, const ProcessOptions& options) {
    Processor p(load, tables, file, options);
    p.run();
    load.tokens = p.output();
    load.heap = p.take_heap();   // the preprocessor's heap goes here
}

Processor::Processor(CompileLoad& load, ProgramTables& tables, const char* file, const ProcessOptions& options)
    : load_(load), tables_(tables), file_(file), options_(options), heap_(std::make_unique<CompileHeap>()) {}

void Processor::run() {
    if (load_.progress) {
        std::string shown = "Processing (" + (file_ ? name_part(file_) : std::string()) + ")...";
        load_.progress(shown.c_str(), 0, 0);
    }
    // Runs before the first statement, so announced classes are already known when statements are
    // classified.
    note_announced_classes();
    cur_ = load_.tokens.first;
    long index = 0;
    long total = static_cast<long>(load_.tokens.count);
    while (cur_ && !pass_should_stop(*load_.diag)) {
        Token* before = cur_;
        statement();
        // A statement form that consumes no token would otherwise repeat forever on the same one;
        // advancing skips it.
        if (cur_ == before) advance();   // never stand still
        if (load_.progress) {
            // Progress counts the input tokens walked from the statement's first token to the new
            // current one, measured against the input list's count.
            for (const Token* t = before; t && t != cur_; t = t->next) ++index;
            load_.progress(nullptr, index, total);
        }
    }
    if (!pass_should_stop(*load_.diag)) report_open_blocks();
}

// Blocks still open at the end of the program, with the node builder's
// messages and positions: reported here so that they come with the pass's
// other errors (the builder does not run after a pass with errors).
void Processor::report_open_blocks() {
    // Each message points at the outermost open block of its kind, because first_of takes the
    // first match in blocks_. A TRY without EXCEPT counts as an UNTIL-closed block, and one with
    // its handler as an END-closed block. The final "END statement is missing" error is always
    // added, at the innermost open block or, when only a body is open, at its opener. Example: an
    // unclosed IF holding an unclosed WHILE gives the IF message at the IF, the WHILE message at
    // the WHILE, and the END message at the WHILE.
    if (blocks_.empty() && !in_proc_) return;
    auto first_of = [&](auto wanted) -> const OpenedBlock* {
        for (const OpenedBlock& b : blocks_)
            if (wanted(b)) return &b;
        return nullptr;
    };
    if (const OpenedBlock* b = first_of([](const OpenedBlock& b) { return b.kind == BlockKind::If; }))
        error("An IF statement has not been closed with an END statement", b->opener);
    if (const OpenedBlock* b = first_of([](const OpenedBlock& b) {
            return b.kind == BlockKind::Repeat || (b.kind == BlockKind::Try && !b.handler);
        }))
        error("A REPEAT, FOREACH or a FOR statement has not been closed with an UNTIL statement!", b->opener);
    if (const OpenedBlock* b = first_of([](const OpenedBlock& b) {
            return b.kind == BlockKind::Loop || (b.kind == BlockKind::Try && b.handler);
        }))
        error("A WHILE statement has not been closed with an END statement!", b->opener);
    error("An END statement is missing", !blocks_.empty() ? blocks_.back().opener : body_opener_);
}

Token* Processor::emit(std::string_view text, const Token* at) {
    return add_token(*heap_, out_, text, at ? at->file : file_, at ? at->line : 0, at ? at->column : 0);
}

// The mark is a single byte placed before the text. For example, marking "A$" with kMarkReference
// gives the kMarkReference byte followed by "A$".
Token* Processor::emit_marked(uint8_t mark, std::string_view text, const Token* at) {
    std::string marked(1, static_cast<char>(mark));
    marked += text;
    return emit(marked, at);
}

// Rewrites an output token in place. The marked text is copied into heap_, and the hash is
// recomputed from it, so hash comparisons after this see the marked name, not the plain one.
void Processor::mark_token(Token* t, uint8_t mark) {
    std::string marked(1, static_cast<char>(mark));
    marked += t->view();
    t->text = heap_->copy_text(marked.data(), marked.size());
    t->length = static_cast<uint32_t>(marked.size());
    t->hash = name_hash(marked);
}

// Unlinks the token from the doubly linked output list, moving first or last when it sits at an
// end. If it is the current token, current steps back to the previous one.
void Processor::remove_output(Token* t) {
    if (t->prev) t->prev->next = t->next; else out_.first = t->next;
    if (t->next) t->next->prev = t->prev; else out_.last = t->prev;
    if (out_.current == t) out_.current = t->prev;
    --out_.count;
}

void Processor::error(std::string_view message, const Token* at) { report(*load_.diag, file_, message, at, -1, false); }
void Processor::warning(std::string_view message, const Token* at) { report(*load_.diag, file_, message, at, -1, true); }

static bool is_word_in(uint32_t hash, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words)
        if (hash == w) return true;
    return false;
}

// A typed variable has at least two characters, ends in $ or %, and does not start with &. So "$"
// alone and "&A$" do not count.
static bool is_typed_variable(const Token* t) {
    return t && t->length > 1 && (t->text[t->length - 1] == '$' || t->text[t->length - 1] == '%') && t->text[0] != '&';
}

static bool is_literal(const Token* t) {
    // Digits and quoted strings cover number and string case labels; DEFAULT is treated as a
    // literal so "DEFAULT:" takes the case-label path.
    return t && t->length > 0 && ((t->text[0] >= '0' && t->text[0] <= '9') || t->text[0] == '"' || t->hash == H_DEFAULT);
}

static bool is_definition_keyword(const Token* t) {
    if (!t) return false;
    // PUBLIC or PRIVATE starts a definition only when followed by neither "(" nor a typed
    // variable. "PRIVATE A$" is a declaration instead (see is_declaration).
    if (t->hash == H_PUBLIC || t->hash == H_PRIVATE) {
        const Token* n = t->next;
        return n && !token_is(n, "(") && !is_typed_variable(n);
    }
    return is_word_in(t->hash, {H_PROC, H_NPROC, H_FUNC, H_NFUNC, H_FORWARD, H_OVERRIDE, H_FORCELINK});
}

static bool is_declaration(const Token* t) {
    if (!t) return false;
    if (t->hash == H_PUBLIC || t->hash == H_PRIVATE) return is_typed_variable(t->next);
    return is_word_in(t->hash, {H_LOCAL, H_GLOBAL, H_FORCEGLOBAL, H_NGLOBAL});
}

static bool is_native_declaration(const Token* t) {
    return token_is(t, "#DECLARE") || token_is(t, "#DECLAREAPI") || token_is(t, "#C_DECLARE") ||
           token_is(t, "#C_DECLAREAPI");
}

bool Processor::statement_needs_end(const Token* first) const {
    if (!first) return false;
    // Statements that open or continue a block, namespace switches, definitions, class uses and
    // directives take no ; or , after them. Every other statement must be followed by one, or by
    // the end of the tokens.
    if (is_word_in(first->hash, {H_IF, HI_ELSEIF, H_ELSE, H_REPEAT, H_WHILE, H_FOR, H_FOREACH, H_FOREACHREV,
                                 H_CASE, H_TRY, H_EXCEPT, H_FINALLY, HI_DEBUG}))
        return false;
    if (token_is(first, "::") || is_definition_keyword(first) || tables_.find_class(std::string(first->view())) ||
        names_later_class(first))
        return false;
    if (first->text[0] == '#') return false;
    return true;
}

// FIRST_OP once per body, then the debug marker.
void Processor::statement_prologue(const Token* first) {
    // first_op_done_ is cleared by end_of_block at a body's END, so each body gets one FIRST_OP,
    // placed before its first executable statement. Directives, declarations, definitions and
    // PUBLIC/PRIVATE never trigger it.
    bool executable = !is_definition_keyword(first) && !is_declaration(first) && !token_is(first, "#CODE") &&
                      first->hash != H_PUBLIC && first->hash != H_PRIVATE && first->text[0] != '#';
    if (executable && !first_op_done_) {
        emit("FIRST_OP", first);
        first_op_done_ = true;
    }
    // No debug marker is emitted before REPEAT, END, literal-led case labels, directives or
    // definitions.
    bool debug_marker = options_.debug && first->hash != H_REPEAT && first->hash != H_END && !is_literal(first) &&
                        first->text[0] != '#' && !is_definition_keyword(first);
    if (debug_marker) emit("__DEBUG", first);
}

void Processor::statement() {
    const Token* first = cur_;
    // An empty statement gets no prologue, FIRST_OP or debug marker.
    if (at(";") || at(",")) {   // an empty statement
        advance();
        return;
    }
    statement_prologue(first);
    // outputs_ is reset for each statement; only several_outputs raises it, and only while its
    // value expression is processed.
    outputs_ = 1;
    // values counts the results a statement form leaves on the stack. Each one is removed by a
    // DROPSTACK after the statement.
    int values = 0;
    bool needs_end = statement_needs_end(first);
    std::string word(first->view());

    if (is_typed_variable(first)) {
        variable_statement();
    } else if (at("++") || at("--")) {
        values = expression();
        values = 0;   // a prefix increment statement leaves nothing
    } else if (first->text[0] == '#') {
        copy_directive();
    } else if (is_definition_keyword(first)) {
        definition();
    } else if (is_declaration(first)) {
        declaration();
    } else if (is_word_in(first->hash, {H_IF, HI_ELSEIF, H_ELSE, H_END, H_REPEAT, H_UNTIL, H_WHILE, H_FOR,
                                        H_FOREACH, H_FOREACHREV, H_CASE, H_RETURN, H_BREAK, H_CONTINUE, H_TRY,
                                        H_EXCEPT, H_FINALLY})) {
        structure_statement();
    } else if (is_literal(first) || at("(") || at("-")) {
        case_label();
        needs_end = false;
    } else if (at("::")) {
        emit("::", first);
        advance();
        if (!at_end()) {
            emit(cur_->view(), cur_);
            ns_next_ = cur_->hash;
            ns_override_ = true;
            advance();
        }
    } else if (tables_.find_class(word) || names_later_class(first)) {
        values = class_use(true);
    } else if (is_callable(first)) {
        values = call(true);
    } else if (first->text[0] == '.' && first->length > 1) {
        values = expression();
    } else {
        error("Syntax error", first);
        advance();
        return;
    }

    // Once the pass should stop, no further separator error is added. A missing separator gives
    // one error and skips one token. At the end of the tokens the separator may be left out.
    if (needs_end && !pass_should_stop(*load_.diag)) {
        if (at(";") || at(",")) {
            advance();
        } else if (!at_end()) {
            error("Syntax error", cur_);
            advance();
        }
    }
    // Example: a function called as a statement that leaves two values gets two DROPSTACK tokens.
    for (int i = 0; i < values; ++i) emit("DROPSTACK", first);
    // After each statement that takes a separator, profiling appends three tokens: the lowercased
    // file name as a string (or "<null>" for text with no file), the line number, and __PROFILE.
    if (options_.profile && needs_end) {
        std::string name = first->file ? lower_ascii(name_part(first->file)) : std::string("<null>");
        emit("\"" + name + "\"", first);
        emit(std::to_string(first->line), first);
        emit("__PROFILE", first);
    }
}

void Processor::copy_directive() {
    const Token* d = cur_;
    // #CODE is copied with the one token after it, then followed by a debug marker when debugging
    // is on.
    if (token_is(d, "#CODE")) {
        emit(d->view(), d);
        advance();
        if (!at_end()) {
            emit(cur_->view(), cur_);
            advance();
        }
        if (options_.debug) emit("__DEBUG", d);
        return;
    }
    // A native declaration is copied as the directive plus the next five tokens, stopping early at
    // the end of the tokens.
    if (is_native_declaration(d)) {
        for (int i = 0; i < 6 && cur_; ++i) {
            emit(cur_->view(), cur_);
            advance();
        }
        return;
    }
    // #NAMESPACE NAME saves the current namespace and makes NAME's hash current; #ENDNAMESPACE
    // restores the saved one, or 0 when none is saved. Example: #NAMESPACE A, #NAMESPACE B,
    // #ENDNAMESPACE leaves A current. Without a name after #NAMESPACE, nothing is saved.
    if (token_is(d, "#NAMESPACE")) {
        emit(d->view(), d);
        advance();
        if (!at_end()) {
            emit(cur_->view(), cur_);
            ns_stack_.push_back(ns_);
            ns_ = cur_->hash;
            advance();
        }
        return;
    }
    if (token_is(d, "#ENDNAMESPACE")) {
        emit(d->view(), d);
        advance();
        if (ns_stack_.empty()) {
            ns_ = 0;
        } else {
            ns_ = ns_stack_.back();
            ns_stack_.pop_back();
        }
        return;
    }
    if (token_is(d, "#CLASS")) return class_directive();
    if (token_is(d, "#ENDCLASS")) return end_class(d);
    if (token_is(d, "#OBJECT")) return object_directive();
    // The directive is emitted even after the error. inherited_next_ is left set for the code that
    // follows.
    if (token_is(d, "#INHERITED")) {
        if (class_ && class_->parent.empty())
            error("No inheritance defined for class \"" + class_->name + "\"", d);
        emit(d->view(), d);
        inherited_next_ = true;
        advance();
        return;
    }
    // #RANGECHECK, #EXPLICIT and the other directives of the later passes.
    emit(d->view(), d);
    advance();
}

// target = e; target op= e; target++; target--; a, b = f(...)
void Processor::variable_statement() {
    const Token* first = cur_;
    // variable_target puts the target, and any index tokens, in the output and returns the name's
    // token. The marks below then give that token its role.
    Token* target = variable_target(false);
    note_variable_use(first);
    // The output is postfix: target, value, operator. "=" marks the target as a reference.
    // Compound operators and ++/-- mark a value push, because the old value is read. Example: A$
    // += 1 gives the value-push-marked A$, then 1, then +=.
    if (at("=")) {
        const Token* op = cur_;
        mark_token(target, kMarkReference);
        advance();
        ++expression_depth_;
        required_expression(op);
        --expression_depth_;
        emit("=", op);
    } else if (at("+=") || at("-=") || at("*=") || at("/=") || at("|=") || at("&=") || at("^=")) {
        const Token* op = cur_;
        mark_token(target, kMarkValuePush);
        advance();
        ++expression_depth_;
        required_expression(op);
        --expression_depth_;
        emit(op->view(), op);
    } else if (at("++") || at("--")) {
        mark_token(target, kMarkValuePush);
        emit(cur_->view(), cur_);
        advance();
    } else if (at(",") && is_typed_variable(cur_->next)) {
        mark_token(target, kMarkReference);
        several_outputs(first);
    } else if (!at_end() && cur_->text[0] == '.' && cur_->length > 1 && token_is(cur_->next, "(")) {
        // obj$.method(...) as a statement: the object was pushed by mistake,
        // unless it is an indexed element whose object the method runs on.
        bool element = out_.last != target;
        // When tokens follow the target in the output, it is an indexed element whose value the
        // method runs on, named "STACK". Otherwise the pushed name is removed, and the method call
        // is given the name itself.
        if (!element) remove_output(target);
        int values = element ? method_call("STACK", cur_, true) : method_call(std::string(first->view()), first, true);
        for (int i = 0; i < values; ++i) emit("DROPSTACK", first);
    } else {
        error("Missing = [ ++ -- statement", first);
    }
}

// a$, b$[i] = f(...): targets, "__SAVESP", the value, the count, "M=".
void Processor::several_outputs(const Token* first_target) {
    // Example: A$, B$ = F(1) gives reference-marked A$ and B$, then __SAVESP, F's tokens, 2 and
    // M=.
    int count = 1;
    while (at(",") && is_typed_variable(cur_->next)) {
        advance();
        Token* target = variable_target(false);
        mark_token(target, kMarkReference);
        ++count;
    }
    if (!at("=")) {
        error("Missing = [ ++ -- statement", at_end() ? first_target : cur_);
        return;
    }
    const Token* op = cur_;
    advance();
    emit("__SAVESP", op);
    outputs_ = count;
    const Token* value_start = cur_;
    // The value counts as a single call only when it starts with a callable that is not a class.
    // The registry lookup separates built-ins from program procedures.
    bool single_call = value_start && is_callable(value_start) && !tables_.find_class(std::string(value_start->view()));
    int registry_index = value_start ? registry_lookup(value_start->hash) : kRegistryNotFound;
    bool program_proc = false;
    if (single_call && registry_index == kRegistryNotFound) {
        // Called with 0 arguments and kinds count and 0, find_call can match a function of that
        // name through the relaxed form, or a procedure with no parameters exactly. Failing both,
        // find_name takes the latest entry of the name. Only a procedure result counts as an
        // error.
        int found = tables_.procs.find_call(std::string(value_start->view()), 0, count, 0, ns_);
        if (found < 0) found = tables_.procs.find_name(std::string(value_start->view()), ns_);
        program_proc = found >= 0 && !tables_.procs[found].function;
    }
    ++expression_depth_;
    required_expression(op);
    --expression_depth_;
    // outputs_ goes back to 1 before the count is emitted, so later statements see a single
    // output.
    outputs_ = 1;
    if (program_proc) {
        error("Cannot assign multiple outputs on a PROC or a NPROC!", value_start);
    } else if (single_call && registry_index != kRegistryNotFound) {
        const RegistryEntry& e = registry_entry(registry_index);
        // A built-in with fixed arguments and a handler that gives fewer results than there are
        // targets is an error. Example: three targets against two results reports a count of 3.
        if (!e.variable_args && e.handler && e.results < count)
            error("Invalid number of output arguments (" + std::to_string(count) + ")", value_start);
    }
    emit(std::to_string(count), op);
    emit("M=", op);
}

// LOCAL a$, b$ (or with parentheses): "__NOEXPLICITCHECK", "__SAVESP", the
// names, the keyword.
void Processor::declaration() {
    const Token* keyword = cur_;
    // The error is reported, but the declaration is still processed and emitted.
    if (!blocks_.empty()) error("Can only declare variables at func/proc/class main code level!", keyword);
    emit("__NOEXPLICITCHECK", keyword);
    emit("__SAVESP", keyword);
    advance();
    bool parenthesised = at("(");
    if (parenthesised) advance();
    while (!at_end()) {
        if (is_typed_variable(cur_)) {
            // Only $ names are recorded in declared_; % names are not.
            if (cur_->text[cur_->length - 1] == '$') declared_.insert(cur_->hash);
            // A variable declared in a body is a new one: whatever class a shared one of that name has is not its own.
            if (in_proc_) local_object_classes_[std::string(cur_->view())].clear();
            ++expression_depth_;
            expression();
            --expression_depth_;
        } else {
            error("Variable expected", cur_);
            advance();
        }
        if (!at(",")) break;
        advance();
    }
    if (parenthesised) {
        // A missing ")" at the end of the tokens is reported at the keyword.
        if (at(")")) advance(); else error("Closing ) missing", cur_ ? cur_ : keyword);
    }
    // FORCEGLOBAL has no routine of its own: it declares application globals
    // in namespace 0 wherever it is written, which is what GLOBAL does.
    emit(keyword->hash == H_FORCEGLOBAL ? std::string_view("GLOBAL") : keyword->view(), keyword);
}

// Returns 0 values on any error. For "()", the "(" is skipped, the error is reported at ")", and
// that token is skipped too.
int Processor::required_expression(const Token* at_token) {
    if (!starts_expression(cur_)) {
        error("Expression expected", cur_ ? cur_ : at_token);
        return 0;
    }
    if (at("(") && token_is(cur_->next, ")")) {   // IF (), WHILE ()
        advance();
        error("Expression expected", cur_);
        advance();
        return 0;
    }
    return expression();
}

// Each form is postfix, with the keyword after its condition: IF: cond IF. WHILE: __STARTWHILE
// [__DEBUG] cond WHILE. FOR and FOREACH: __STARTFOR or __STARTFOREACH [__DEBUG] __SAVESP cond
// keyword. UNTIL: cond UNTIL.
void Processor::structure_statement() {
    const Token* k = cur_;
    uint32_t h = k->hash;
    advance();
    auto condition = [&] {
        ++expression_depth_;
        required_expression(k);
        --expression_depth_;
    };
    auto debug_marker = [&] {
        if (options_.debug) emit("__DEBUG", k);
    };
    if (stray_keyword(k)) {
        // The keyword is dropped with its condition: nothing may pair it
        // with a block of another kind.
        if (h == H_UNTIL) condition();
        return;
    }
    // ELSE IF with an IF innermost pushes nothing, because it continues that IF's chain.
    if (h == H_IF || h == HI_ELSEIF || h == H_CASE) {
        condition();
        emit(k->view(), k);
        if (h == H_IF) blocks_.push_back({BlockKind::If, k});
        if (h == H_CASE) blocks_.push_back({BlockKind::Case, k});
        // ELSE IF after a stray ELSE: the chain opens here, as the node builder opens it.
        if (h == HI_ELSEIF && (blocks_.empty() || blocks_.back().kind != BlockKind::If))
            blocks_.push_back({BlockKind::If, k});
    } else if (h == H_WHILE) {
        emit("__STARTWHILE", k);
        debug_marker();
        condition();
        emit(k->view(), k);
        blocks_.push_back({BlockKind::Loop, k});
    } else if (h == H_FOR || h == H_FOREACH || h == H_FOREACHREV) {
        emit(h == H_FOR ? "__STARTFOR" : "__STARTFOREACH", k);
        debug_marker();
        emit("__SAVESP", k);
        condition();
        emit(k->view(), k);
        blocks_.push_back({BlockKind::Loop, k});
    } else if (h == H_UNTIL) {
        // stray_keyword has already checked that a REPEAT is innermost, so this pop removes it.
        blocks_.pop_back();
        condition();
        emit(k->view(), k);
    } else if (h == H_REPEAT || h == H_TRY) {
        // A TRY block stays open after EXCEPT and is closed by END, like a WHILE (see
        // report_open_blocks).
        emit(k->view(), k);
        blocks_.push_back({h == H_REPEAT ? BlockKind::Repeat : BlockKind::Try, k});
    } else if (h == H_EXCEPT) {
        emit(k->view(), k);
        blocks_.back().handler = true;   // stray_keyword made sure a TRY is innermost
    } else if (h == H_END) {
        end_of_block(k);
    } else if (h == H_RETURN) {
        // RETURN emits __SAVESP, then its comma-separated values, then the keyword. A comma not
        // followed by an expression is left for the separator check.
        emit("__SAVESP", k);
        if (starts_expression(cur_)) {
            ++expression_depth_;
            expression();
            while (at(",") && starts_expression(cur_->next)) {
                advance();
                expression();
            }
            --expression_depth_;
        }
        emit(k->view(), k);
    } else {   // ELSE, BREAK, CONTINUE, FINALLY
        emit(k->view(), k);
    }
}

// Checked here, in source order with the other errors of the pass, rather
// than left to the node builder, which does not run after a pass with
// errors.
bool Processor::stray_keyword(const Token* k) {
    auto innermost_is = [&](BlockKind kind) { return !blocks_.empty() && blocks_.back().kind == kind; };
    // BREAK and CONTINUE search every open block, not just the innermost, so a BREAK in an IF
    // inside a WHILE is accepted. A TRY does not count as a loop.
    auto inside_loop = [&] {
        for (const OpenedBlock& b : blocks_)
            if (b.kind == BlockKind::Loop || b.kind == BlockKind::Repeat) return true;
        return false;
    };
    switch (k->hash) {
    case H_UNTIL:
        if (innermost_is(BlockKind::Repeat)) return false;
        error("UNTIL found without a REPEAT statement", k);
        return true;
    case H_EXCEPT:
        if (innermost_is(BlockKind::Try)) return false;
        error("EXCEPT found without a TRY statement", k);
        return true;
    case H_ELSE: {
        if (innermost_is(BlockKind::If)) return false;
        // The message names the innermost open block's opener, or the body's opener when only a
        // body is open. With neither, it passes null.
        const Token* opener = !blocks_.empty() ? blocks_.back().opener : in_proc_ ? body_opener_ : nullptr;
        error("ELSE statement found without an IF statement '" + token_shown_text(opener) + "'", k);
        return true;
    }
    case H_BREAK:
        if (inside_loop()) return false;
        error("BREAK statement found outside a loop", k);
        return true;
    case H_CONTINUE:
        if (inside_loop()) return false;
        error("CONTINUE statement found outside a loop", k);
        return true;
    case H_END:
        // END is accepted whenever a block or a body is open.
        if (!blocks_.empty() || in_proc_) return false;
        error("END statement not linked with any statement", k);
        return true;
    default:
        return false;
    }
}

// END closes the innermost block if there is one; otherwise it ends the body. Ending a body clears
// all per-body state, so the next body gets its own FIRST_OP, forgets the declared names, and
// starts with no object classes.
void Processor::end_of_block(const Token* k) {
    emit(k->view(), k);
    if (!blocks_.empty()) {
        blocks_.pop_back();
        return;
    }
    if (in_proc_) {   // the END of a procedure body (or class initialiser)
        in_proc_ = false;
        class_init_open_ = false;
        declared_.clear();
        first_op_done_ = false;
        body_class_.clear();
        local_object_classes_.clear();
    }
}

// 1: / 2, 3: / DEFAULT: -> "__STARTCASE", the values, ":n".
void Processor::case_label() {
    // Example: "1, 2:" gives __STARTCASE, 1, 2 and ":2". in_case_label_ stays set while the values
    // are processed.
    const Token* first = cur_;
    emit("__STARTCASE", first);
    int count = 0;
    in_case_label_ = true;
    ++expression_depth_;
    while (true) {
        expression();
        ++count;
        if (at(",")) {
            advance();
            continue;
        }
        break;
    }
    --expression_depth_;
    in_case_label_ = false;
    // A missing ":" is reported, and one token is skipped so the pass moves on.
    if (at(":")) {
        emit(":" + std::to_string(count), cur_);
        advance();
    } else {
        error(": or , expected", cur_ ? cur_ : first);
        if (cur_) advance();
    }
}

}  // namespace zal
