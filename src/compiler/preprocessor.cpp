// The preprocessor's parse loop: tokens into the list, define expansion,
// the ELSE IF rule and the start-of-file bookkeeping.
#include "compiler/preprocessor.h"
#include <algorithm>
#include "compiler/source_files.h"
#include "compiler/source_parser.h"
#include "registry/registry.h"
#include "platform/text.h"

namespace zal {

// Returns the load to an empty state before a fresh parse: a new heap, an empty token list, reset
// conditionals, no included files, namespace 0 with an empty namespace stack, and no define under
// expansion. Every switch goes back to its default except the link level, which is taken from the
// argument.
void reset_compile_load(CompileLoad& load, int link_level_default) {
    load.heap = std::make_unique<CompileHeap>();
    load.tokens = TokenList{};
    load.conditionals = ConditionalState{};
    load.included.clear();
    load.ns = 0;
    load.ns_stack.clear();
    load.switches = DirectiveSwitches{};
    load.switches.link_level = link_level_default;
    load.expanding.clear();
}

// A line of zero or more fixes every token's position to that line and column. expand uses this so
// that each token of a define's value carries the position of the word it replaces; the load
// driver passes -1, so positions come from the scan.
SourceParser::SourceParser(CompileLoad& load, const char* file, std::string_view text, int indent, int line,
                           int column, int mode, bool expansion)
    : load_(load), file_(file), text_(text), indent_(indent), mode_(mode), expansion_(expansion) {
    if (line >= 0) {
        fixed_position_ = true;
        fixed_line_ = line;
        fixed_column_ = column;
    }
}


// First line of source text (the name shown for text without a file).
static std::string first_line(std::string_view text) {
    size_t end = text.find_first_of("\r\n");
    return std::string(text.substr(0, end));
}

void SourceParser::run() {
    // A file already included in the current namespace or in namespace 0 is skipped whole. The
    // name is compared lowercased, so "A.ZAL" and "a.zal" count as one file. Expansions skip this
    // check because they share the caller's file name, which is already in the list; without the
    // skip they would return at once and a define would expand to nothing.
    if (file_ && !expansion_) {
        std::string key = lower_ascii(file_);
        for (const IncludedFile& f : load_.included)
            if (f.name == key && (f.ns == load_.ns || f.ns == 0)) return;
        load_.included.push_back({key, load_.ns});
        // The include log is written only in mode 0, indented by indent_ spaces.
        if (mode_ == 0 && load_.diag->error_log_on && load_.diag->log)
            load_.diag->log->write(std::string(indent_, ' ') + file_ + "\n");
    }
    if (!expansion_ && load_.progress) {
        std::string shown = "Parsing (" + (file_ ? name_part(file_) : first_line(text_)) + ")...\n";
        load_.progress(shown.c_str(), 0, 0);
    }
    // Each turn scans one raw token. The loop ends at the end of the text, when the diagnostics
    // say the pass should stop, or when stopped_ is set. Progress is reported as the scan position
    // against the text's size.
    while (!stopped_) {
        if (pass_should_stop(*load_.diag)) break;
        RawToken t = scan(kScanPlain);
        if (t.kind == RawKind::End) break;
        handle(t);
        if (!expansion_ && load_.progress) load_.progress(nullptr, static_cast<long>(pos_), static_cast<long>(text_.size()));
    }
}

void SourceParser::add(std::string_view text, int line, int column) {
    // Empty text adds no token, so an empty piece leaves nothing in the list.
    if (text.empty()) return;
    add_token(*load_.heap, load_.tokens, text, file_, line, column);
}

void SourceParser::handle(RawToken& t) {
    switch (t.kind) {
    case RawKind::Word:
        handle_word(t);
        return;
    case RawKind::LineEnd:
    case RawKind::Invalid:
    case RawKind::End:
        return;
    // An EvalString becomes the four tokens EVALSTRING ( text ), so the later passes see a call
    // with one argument.
    case RawKind::EvalString:
        if (!load_.conditionals.active()) return;
        add("EVALSTRING", t.line, t.column);
        add("(", t.line, t.column);
        add(t.text, t.line, t.column);
        add(")", t.line, t.column);
        return;
    // Operators, numbers and strings are kept only inside an active conditional branch.
    default:
        if (load_.conditionals.active()) add(t.text, t.line, t.column);
        return;
    }
}

static bool ends_typed(const std::string& word) {
    return !word.empty() && (word.back() == '$' || word.back() == '%');
}

void SourceParser::handle_word(RawToken& t) {
    std::string word = upper_ascii(t.text);
    // Conditional directives run even in an inactive branch, because #ELSE and #ENDIF must be seen
    // to leave it. Every other word is dropped while the branch is inactive.
    if (word[0] == '#' && run_conditional(word)) return;
    if (!load_.conditionals.active()) return;
    if (word[0] == '#' && run_directive(word, t)) return;
    // A word ending in $ or % is a variable name and is never looked up as a define.
    if (ends_typed(word)) {
        add(word, t.line, t.column);
        return;
    }
    const Token* previous = load_.tokens.current;
    // IF written right after ELSE on the same line of the same file becomes __ELSEIF, and the ELSE
    // token stays before it. ELSE at the end of one line with IF on the next stays ELSE followed
    // by a nested IF. The file test compares pointers, which works because parse_source interns
    // the name.
    if (word == "IF" && token_is(previous, "ELSE") && previous->line == t.line && previous->file == file_) {
        add("__ELSEIF", t.line, t.column);
        return;
    }
    uint32_t hash = name_hash(word);
    const Define* define = find_define(hash);
    // For example, with #DEFINE A B and #DEFINE B A, the word A expands to B, and B expands to A.
    // That A is now on the expanding stack, so it is added as the word A.
    if (define && std::find(load_.expanding.begin(), load_.expanding.end(), hash) == load_.expanding.end()) {
        expand(*define, t);
        return;
    }
    add(word, t.line, t.column);
}

// The value is parsed in the word's place; every token of it carries the
// word's position. A define met again inside its own expansion stays a word
// (a cycle of defines would otherwise never end).
void SourceParser::expand(const Define& define, const RawToken& word) {
    std::string value = define.value;   // the table may change during the parse
    load_.expanding.push_back(define.hash);
    // The nested parser is an expansion, so it skips the include check and progress, and fixes
    // every token to the word's line and column.
    SourceParser nested(load_, file_, value, indent_, word.line, word.column, mode_, true);
    nested.run();
    load_.expanding.pop_back();
}

// Assembler text always starts from a fresh load with link level 1. The assembler flag is cleared
// afterwards so later parses on this load scan normally. Mode 1 keeps the include log off.
void scan_assembler_text(CompileLoad& load, std::string_view text, const std::string& include_folder) {
    reset_compile_load(load, 1);
    load.assembler_mode = true;
    load.asm_include_folder = include_folder;
    parse_source(load, nullptr, text, 0, -1, -1, 1);
    load.assembler_mode = false;
}

void parse_source(CompileLoad& load, const char* file, std::string_view text, int indent, int line, int column,
                  int mode) {
    // The name is interned in the load, so every token of this parse points at one shared copy.
    // handle_word's ELSE IF test relies on this when it compares file pointers.
    const char* interned = file ? load.intern_file(file) : nullptr;
    SourceParser parser(load, interned, text, indent, line, column, mode, false);
    parser.run();
}

// The text is parsed only after the whole file has been read; on a failed read the load is left
// untouched.
bool parse_source_file(CompileLoad& load, const char* path, int indent, int mode) {
    std::string text;
    if (!read_source_file(path, text)) return false;
    parse_source(load, path, text, indent, -1, -1, mode);
    return true;
}

}  // namespace zal
