// Procedure bodies left for their first call. A program loaded from its
// compiled file was built once without errors when the file was written,
// so its procedures need their nodes only when they run: the load makes
// each STARTPROC and ENDPROC, and the first call builds what lies between
// exactly as the whole build would have, optimizer included.
#include "compiler/node_builder_impl.h"
#include "compiler/optimizer.h"
#include "compiler/postfix_marks.h"
#include "vm/app_record.h"
#include "vm/node_chain.h"
#include "vm/node_kinds.h"

namespace zal {

namespace {

bool is_definition_mark(uint8_t mark) {
    return mark == kMarkStartProc || mark == kMarkStartFunc || mark == kMarkStartNProc || mark == kMarkStartNFunc;
}

bool is_forward_mark(uint8_t mark) {
    return mark == kMarkForwardProc || mark == kMarkForwardFunc || mark == kMarkForwardNProc ||
           mark == kMarkForwardNFunc;
}

struct SkimBlock {
    OpenBlock kind;
    bool has_loop_node;
};

}  // namespace

// The END that closes the procedure defined at `start`, when the body can
// wait: none of its tokens acts at load (directives, definitions) and its
// blocks pair up as the builder pairs them, so building it later reports
// nothing. Null otherwise. Tokens are classed in the order token() does.
const Token* NodeBuilder::deferrable_body_end(const Token* start) {
    std::vector<SkimBlock> open;
    skipped_ = 0;
    for (const Token* t = start->next; t; t = t->next, ++skipped_) {
        if (t->length == 0) continue;
        uint8_t first = static_cast<uint8_t>(t->text[0]);
        if (is_definition_mark(first) || is_forward_mark(first) || first == '#') return nullptr;
        if (first >= 0xC0 || first == '"' || is_number_text(t) || is_variable_text(t)) continue;
        std::string upper;
        Word word = word_of(t, upper);
        if (word.hash == kHashNamespacePrefix) {   // its namespace name is no keyword
            if (!(t = t->next)) return nullptr;
            ++skipped_;
            continue;
        }
        if (is_address_text(word.text) || (word.text[0] == '.' && word.text[1] != '\0')) continue;
        if (t->text[0] == ':' && t->length > 1 && t->text[1] >= '0' && t->text[1] <= '9') continue;   // case labels
        auto top_is = [&](OpenBlock kind) { return !open.empty() && open.back().kind == kind; };
        switch (word.hash) {
        case H_IF: open.push_back({OpenBlock::IfChain, false}); break;
        case HI_ELSEIF:
            if (!top_is(OpenBlock::IfChain)) open.push_back({OpenBlock::IfChain, false});
            break;
        case H_ELSE:
            if (!top_is(OpenBlock::IfChain)) return nullptr;
            break;
        case HI_STARTWHILE:
        case HI_STARTFOR:
        case HI_STARTFOREACH: open.push_back({OpenBlock::Loop, false}); break;
        case H_WHILE:
        case H_FOR:
        case H_FOREACH:
        case H_FOREACHREV:
            if (top_is(OpenBlock::Loop) && !open.back().has_loop_node) open.back().has_loop_node = true;
            else open.push_back({OpenBlock::Loop, true});
            break;
        case H_REPEAT: open.push_back({OpenBlock::Repeat, false}); break;
        case H_UNTIL:
            if (!top_is(OpenBlock::Repeat)) return nullptr;
            open.pop_back();
            break;
        case H_CASE: open.push_back({OpenBlock::Case, false}); break;
        case H_TRY: open.push_back({OpenBlock::Try, false}); break;
        case H_EXCEPT:
            if (!top_is(OpenBlock::Try)) return nullptr;
            open.back().kind = OpenBlock::Handler;
            break;
        case H_END:
            if (open.empty()) return t;
            if (top_is(OpenBlock::Repeat) || top_is(OpenBlock::Try)) return nullptr;
            open.pop_back();
            break;
        default: break;
        }
    }
    return nullptr;
}

// At a procedure definition of a build that defers bodies: makes the
// procedure's STARTPROC, passes over its body to the closing END and makes
// the ENDPROC there. False when the token is no definition or its body
// must be built now.
bool NodeBuilder::defer_body(const Token* t) {
    if (t->length == 0) return false;
    uint8_t mark = static_cast<uint8_t>(t->text[0]);
    if (!is_definition_mark(mark)) return false;
    const Token* end = deferrable_body_end(t);
    if (!end) return false;
    long skipped = skipped_;
    skipped_ = 0;
    procedure_start(t, mark);
    Node* start = app_->code_buffer;
    // Without its STARTPROC (no memory) the body is built now, as it comes.
    if (!in_parameters_ || !start || (start->kind != NK_STARTPROC && start->kind != NK_STARTPROCUNDEF)) return true;
    in_parameters_ = false;
    parameters_.clear();
    result_.deferred.push_back(DeferredBody{start, t, t->next, end, ns_});
    start->deferred_body = 1;
    token(end, nullptr);   // closes the procedure: its ENDPROC
    next_ = end->next;
    skipped_ = skipped + 1;
    return true;
}

void NodeBuilder::build_body(const DeferredBody& body) {
    ns_ = body.ns;
    g_node_namespace = ns_;
    open(OpenBlock::Proc, body.opener);
    proc_signature_ = body.start->text ? body.start->text : "";
    in_parameters_ = true;
    parameters_.clear();
    walk(body.first, body.end, 0);
    if (blocks_.size() != 1 || blocks_.back().kind != OpenBlock::Proc) report_open_blocks();
    blocks_.clear();
    resolve_calls();
}

void build_procedure_body(const char* file_name, App* app, ProgramTables& tables, const BuildOptions& options,
                          const DeferredBody& body, std::vector<const char*>& files) {
    Node* start = body.start;
    Node* end = start->next;   // the ENDPROC
    Node* after = end ? end->next : nullptr;
    Node* saved_first = app->first_node;
    Node* saved_tail = app->code_buffer;
    uint32_t saved_ns = g_node_namespace;

    // The body grows after the STARTPROC as the tail of a chain of its own.
    start->next = nullptr;
    app->first_node = start;
    app->code_buffer = start;
    BuildOptions own = options;
    own.defer_bodies = false;
    own.progress = nullptr;
    NodeBuilder builder(file_name, app, tables, own);
    builder.use_files(files);
    builder.build_body(body);
    files = builder.files();

    // With its ENDPROC the segment is what the whole build optimized.
    if (end) {
        Node* tail = app->code_buffer;
        tail->next = end;
        end->prev = tail;
        end->next = nullptr;
        app->code_buffer = end;
    }
    if (options.optimize) optimize_nodes(app, file_name, true, nullptr);
    Node* tail = app->code_buffer;
    tail->next = after;
    if (after) after->prev = tail;
    app->first_node = saved_first;
    app->code_buffer = saved_tail == end ? tail : saved_tail;
    g_node_namespace = saved_ns;
    __atomic_store_n(&start->deferred_body, 0, __ATOMIC_RELEASE);
}

}  // namespace zal
