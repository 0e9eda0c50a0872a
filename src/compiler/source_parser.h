// Internal to the preprocessor: one parse of one text (a file, source
// text, an included file or a define's value).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include "compiler/compile_load.h"
#include "compiler/defines.h"

namespace zal {

enum class RawKind { End, LineEnd, Word, Number, String, Punct, EvalString, Invalid };

struct RawToken {
    RawKind kind = RawKind::End;
    std::string text;   // EvalString: the quoted string
    int line = 0;
    int column = 0;
};

enum ScanFlags : int {
    kScanPlain = 0,
    kScanDefineValue = 1,   // literals keep their source text (expanded later)
    kScanIncludeArg = 2,    // quotes dropped, backslashes ordinary, braces kept
};

class SourceParser {
public:
    SourceParser(CompileLoad& load, const char* file, std::string_view text, int indent, int line, int column,
                 int mode, bool expansion);
    void run();

private:
    // Character scanning (scanner.cpp).
    RawToken scan(int flags);
    bool skip_blanks_and_comments();
    void take_line_break();
    bool at_line_break(size_t p) const { return p < text_.size() && (text_[p] == '\r' || text_[p] == '\n'); }
    void position_of(size_t start, RawToken& t) const;
    void scan_number(RawToken& t);
    void scan_word(RawToken& t);
    void scan_label(RawToken& t);
    void scan_string(RawToken& t, int flags);
    void scan_quote(RawToken& t, int flags);
    void scan_braces(RawToken& t, int flags);
    void scan_char_codes(RawToken& t, int flags);
    // Reads one escape after a backslash at pos_ (pos_ on the backslash).
    void read_escape(std::string& out);
    void scan_error(const std::string& message, const RawToken& where);

    // Token handling (preprocessor.cpp).
    void handle(RawToken& t);
    void handle_word(RawToken& t);
    void add(std::string_view text, int line, int column);
    void expand(const Define& define, const RawToken& word);

    // Directives (directives.cpp). True when the word was a directive that
    // does not go to the token list.
    bool run_conditional(const std::string& word);
    bool run_directive(const std::string& word, const RawToken& t);
    RawToken next_argument(int flags, bool stop_at_line_end);
    void define_directive();
    void include_directive(const RawToken& at);
    void native_declaration(const std::string& word);
    void code_directive(const RawToken& at);
    std::string find_include(const std::string& name) const;

    CompileLoad& load_;
    const char* file_;
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
    size_t line_start_ = 0;
    bool fixed_position_ = false;
    int fixed_line_ = 0;
    int fixed_column_ = 0;
    int indent_;
    int mode_;
    bool expansion_;
    bool stopped_ = false;
};

}  // namespace zal
