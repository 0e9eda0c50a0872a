// match, search, subexpcount, subexp. The last compiled pattern and the
// captures of its last match are kept process-wide; a pattern that does
// not compile answers 0, sets REXERROR% to the message and keeps nothing.
#include <string>

#include "core/builtin_args.h"
#include "core/scope.h"
#include "lib/cell_text.h"
#include "lib/regex_engine.h"
#include "lib/regex_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

namespace {

struct KeptPattern {
    regex::Pattern pattern;
    bool valid = false;
    std::vector<regex::Capture> captures;
};

KeptPattern& kept() {
    static KeptPattern k;
    return k;
}

void report_error(const std::string& message) {
    Var* v = define_variable("REXERROR%", const_cast<char*>(message.c_str()), 0, nullptr,
                             static_cast<long>(message.size() + 1));
    if (v) v->flags &= ~VF_WIDE;
}

bool compile_kept(CellText& pattern) {
    KeptPattern& k = kept();
    std::string error;
    k.valid = regex::compile(pattern.units(), k.pattern, error);
    k.captures.clear();
    if (!k.valid) report_error(error);
    return k.valid;
}

// The address of unit pos of the argument's own text, or null when the
// argument is not a text in memory (a number's text form).
char* unit_address(const Cell& c, CellText& text, long pos) {
    if (!c.data) return nullptr;
    return static_cast<char*>(c.data) + pos * (text.wide() ? 2 : 1);
}

// The variable gets the address as its data, not owned, so that reading it
// as text gives the rest of the text. The variable holding the text itself
// is left alone: taking its buffer from it would free the text.
void store_address(const Cell& target, const Cell& text_cell, char* address, bool wide) {
    Var* v = arg_target(target);
    if (!v || (text_cell.var && resolve_alias(text_cell.var) == v)) return;
    if (!address) return set_value(v, nullptr, 0, nullptr, 0);
    set_value(v, address, 0, nullptr, -1);
    if (!v->elem_type) {
        if (wide) v->flags |= VF_WIDE;
        else v->flags &= ~VF_WIDE;
    }
}

void store_number(const Cell& target, double n) {
    if (Var* v = arg_target(target)) set_value(v, nullptr, n, nullptr, 0);
}

}  // namespace

void bi_match(Node*) {
    ArgCells args(2);
    CellText pattern(args[0]);
    CellText text(args[1]);
    if (!compile_kept(pattern)) return (void)push_number(0);
    KeptPattern& k = kept();
    size_t end = 0;
    bool ok = text.wide() ? regex::match_at<char16_t>(k.pattern, text.units(), 0, k.captures, end)
                          : regex::match_at<char>(k.pattern, text.narrow(), 0, k.captures, end);
    push_number(ok ? 1 : 0);
}

void bi_search(Node*) {
    ArgCells args(4);
    CellText pattern(args[0]);
    CellText text(args[1]);
    if (!compile_kept(pattern)) return (void)push_number(0);
    KeptPattern& k = kept();
    size_t start = 0, end = 0;
    bool ok = text.wide() ? regex::search<char16_t>(k.pattern, text.units(), k.captures, start, end)
                          : regex::search<char>(k.pattern, text.narrow(), k.captures, start, end);
    if (ok) {
        store_address(args[2], args[1], unit_address(args[1], text, static_cast<long>(start)), text.wide());
        store_address(args[3], args[1], unit_address(args[1], text, static_cast<long>(end)), text.wide());
    }
    push_number(ok ? 1 : 0);
}

void bi_subexpcount(Node*) {
    const KeptPattern& k = kept();
    push_number(k.valid ? k.pattern.groups : 0);
}

void bi_subexp(Node*) {
    ArgCells args(4);
    CellText text(args[0]);
    int32_t n = cell_int(args[1]);
    const KeptPattern& k = kept();
    // A group outside the pattern, without a capture, or past the end of
    // the text given: no address and length 0.
    const regex::Capture* cap = nullptr;
    if (k.valid && n >= 0 && static_cast<size_t>(n) < k.captures.size()) cap = &k.captures[static_cast<size_t>(n)];
    if (cap && (cap->start < 0 || static_cast<size_t>(cap->start + cap->length) > text.length())) cap = nullptr;
    store_address(args[2], args[0], cap ? unit_address(args[0], text, cap->start) : nullptr, text.wide());
    store_number(args[3], cap ? static_cast<double>(cap->length) : 0);
}

const BuiltinBinding* regex_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"match", bi_match},
        {"search", bi_search},
        {"subexpcount", bi_subexpcount},
        {"subexp", bi_subexp},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
