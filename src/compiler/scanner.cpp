// Character-level rules of the preprocessor: which characters make which
// token. A CR, a CR LF pair and a lone LF all end a line the same way.
#include <cstdint>
#include "compiler/source_parser.h"
#include "platform/numtext.h"

namespace zal {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Besides letters, digits and '_', a word may hold '&', '.', '\\' and '#', so an address like
// "&name" or a dotted "OBJ.NAME" stays one token.
bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '&' || c == '.' || c == '\\' || c == '#'; }
// Hex letters and 'x' count, so "0x1F" scans as one number; 'e' is among them, which with the sign
// rule in scan_number keeps "1e-5" whole.
bool is_number_char(char c) {
    return is_digit(c) || c == '.' || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_label_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
// The characters of one code after '#' in a "#65#66" run: decimal digits, or hex letters with 'x'.
bool is_code_char(char c) { return is_digit(c) || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
}  // namespace

// Called with pos_ on a CR or LF; a CR directly followed by LF is consumed as one break, so CR LF
// text counts lines the same as LF text.
void SourceParser::take_line_break() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    line_start_ = pos_;
}

// With fixed_position_ set, every token gets the stored line and column; otherwise the column is
// 1-based from the line start, e.g. start 13 on a line starting at 10 gives column 4.
void SourceParser::position_of(size_t start, RawToken& t) const {
    if (fixed_position_) {
        t.line = fixed_line_;
        t.column = fixed_column_;
    } else {
        t.line = line_;
        t.column = static_cast<int>(start - line_start_) + 1;
    }
}

// The Token handed to report points into the local copy text, so it is valid only while that call
// runs.
void SourceParser::scan_error(const std::string& message, const RawToken& where) {
    Token at{};
    std::string text = where.text;
    at.text = text.data();
    at.length = static_cast<uint32_t>(text.size());
    at.file = file_;
    at.line = where.line;
    at.column = where.column;
    report(*load_.diag, file_, message, &at, -1, false);
}

// Skips blanks and comments; false at the end of the text.
bool SourceParser::skip_blanks_and_comments() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == ' ' || c == '\t' || c == '\0') {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (pos_ < text_.size() && !at_line_break(pos_)) ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            int depth = 0;
            while (pos_ < text_.size()) {
                if (text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
                    ++depth;
                    pos_ += 2;
                } else if (text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                    pos_ += 2;
                    if (--depth == 0) break;
                } else if (at_line_break(pos_)) {
                    take_line_break();
                } else {
                    ++pos_;
                }
            }
        } else {
            return true;
        }
    }
    // Reached when the text ends inside blanks or a comment; scan then returns its default End
    // token.
    return false;
}

RawToken SourceParser::scan(int flags) {
    RawToken t;
    if (!skip_blanks_and_comments()) return t;
    size_t start = pos_;
    position_of(start, t);
    char c = text_[pos_];
    // n is '\0' past the end, so the one-character lookahead below needs no bounds check.
    char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    auto punct = [&](size_t length) {
        t.kind = RawKind::Punct;
        t.text.assign(text_.substr(pos_, length));
        pos_ += length;
    };
    // Line breaks are not skipped as blanks: each becomes a LineEnd token whose text is "\r",
    // whichever of CR, LF or CR LF was written.
    if (c == '\r' || c == '\n') {
        take_line_break();
        t.kind = RawKind::LineEnd;
        t.text = "\r";
        return t;
    }
    switch (c) {
    case '(': case ')': case '[': case ']': case ',': case ';': case '%': case '~':
        punct(1);
        return t;
    case ':':
        // In assembler mode ":name" is read as a label token; otherwise "::" is one two-character
        // punct.
        if (load_.assembler_mode && is_label_char(n)) {
            scan_label(t);
            return t;
        }
        punct(n == ':' ? 2 : 1);
        return t;
    case '+': case '-': case '*': case '/':
        // "+=", "-=", "*=", "/=", "++" and "--" are two characters; "**" gives two single '*'
        // tokens, and "//" never gets here because it starts a comment.
        punct((n == '=' || (n == c && (c == '+' || c == '-'))) ? 2 : 1);
        return t;
    case '=':
        punct(n == '=' ? 2 : 1);
        return t;
    case '>':
        punct((n == '=' || n == '>') ? 2 : 1);
        return t;
    case '<':
        punct((n == '<' || n == '=' || n == '>') ? 2 : 1);
        return t;
    case '!':
        if (load_.assembler_mode && is_label_char(n)) {
            scan_label(t);
            return t;
        }
        // A bare '!' in assembler mode is reported but still returned as a punct, so scanning goes
        // on.
        if (load_.assembler_mode) {
            punct(1);
            scan_error("Syntax error", t);
            return t;
        }
        // Outside assembler mode "!=" is rewritten to "<>", so later stages see a single not-equal
        // spelling.
        if (n == '=') {
            t.kind = RawKind::Punct;
            t.text = "<>";
            pos_ += 2;
        } else {
            punct(1);
        }
        return t;
    case '^': case '|': {
        // A whole run of '^', '|', '&' and '=' becomes one punct, e.g. "^=" or "||"; assembler
        // mode reports it.
        size_t end = pos_;
        while (end < text_.size() && (text_[end] == '^' || text_[end] == '|' || text_[end] == '&' || text_[end] == '='))
            ++end;
        punct(end - pos_);
        if (load_.assembler_mode) scan_error("Syntax error", t);
        return t;
    }
    case '@': {
        size_t end = pos_;
        while (end < text_.size() && text_[end] == '@') ++end;
        punct(end - pos_);
        if (load_.assembler_mode) scan_error("Syntax error", t);
        return t;
    }
    case '&':
        if (n == '=') {
            punct(2);
            return t;
        }
        // Any other '&' starts a word, giving the "&name" form that is_address_text tests.
        scan_word(t);
        return t;
    case '"':
        scan_string(t, flags);
        return t;
    case '\'':
        scan_quote(t, flags);
        return t;
    case '{':
        scan_braces(t, flags);
        return t;
    default:
        break;
    }
    if (is_digit(c)) {
        scan_number(t);
    } else if (c == '#' && is_digit(n)) {
        scan_char_codes(t, flags);
    } else if (is_word_char(c)) {
        scan_word(t);
    } else {
        t.kind = RawKind::Invalid;
        t.text.assign(1, c);
        scan_error(std::string("Invalid character '") + c + "'", t);
        // An unknown character is reported and sets stopped_.
        stopped_ = true;
    }
    return t;
}

void SourceParser::scan_number(RawToken& t) {
    size_t start = pos_;
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        // A '+' or '-' is taken only right after 'e' or 'E', so "1e-5" is one token while "1-5"
        // stops at '-'.
        bool sign_after_exponent = (c == '+' || c == '-') && pos_ > start && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E');
        if (!is_number_char(c) && !sign_after_exponent) break;
        ++pos_;
    }
    t.kind = RawKind::Number;
    t.text.assign(text_.substr(start, pos_ - start));
}

// Assembler mode: ':' or '!' with the name that follows it.
void SourceParser::scan_label(RawToken& t) {
    size_t start = pos_++;
    while (pos_ < text_.size() && is_label_char(text_[pos_])) ++pos_;
    t.kind = RawKind::Punct;
    t.text.assign(text_.substr(start, pos_ - start));
}

void SourceParser::scan_word(RawToken& t) {
    size_t start = pos_;
    while (pos_ < text_.size() && is_word_char(text_[pos_])) ++pos_;
    // At most one '$' or '%' suffix ends the word, as in "A$".
    if (pos_ < text_.size() && (text_[pos_] == '$' || text_[pos_] == '%')) ++pos_;
    t.kind = RawKind::Word;
    t.text.assign(text_.substr(start, pos_ - start));
}

void SourceParser::read_escape(std::string& out) {
    char e = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    // Steps over the backslash and its letter, or over just the backslash when it is the last
    // character.
    pos_ += pos_ + 1 < text_.size() ? 2 : 1;
    switch (e) {
    // \n gives CR LF and \l gives a lone LF.
    case 'n': out += "\r\n"; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'l': out += '\n'; break;
    case '0': out += '\0'; break;
    case '\\': out += '\\'; break;
    case '"': out += '"'; break;
    case '}': out += '}'; break;
    default: break;   // unknown escapes are dropped with their backslash
    }
}

void SourceParser::scan_string(RawToken& t, int flags) {
    size_t start = pos_;
    // Include arguments lose the quotes and keep backslashes as written; define values keep each
    // backslash pair raw for the expansion; plain text reads escapes.
    bool keep_quotes = !(flags & kScanIncludeArg);
    std::string out = keep_quotes ? "\"" : "";
    ++pos_;
    t.kind = RawKind::String;
    while (true) {
        if (pos_ >= text_.size()) {
            t.text.assign(text_.substr(start));
            // Only the end of the text is an error here; a line break (next check) ends the string
            // without one, and the closing quote is still added.
            scan_error("Missing closing \"", t);
            t.kind = RawKind::Invalid;
            return;
        }
        char c = text_[pos_];
        if (c == '"') {
            ++pos_;
            break;
        }
        if (at_line_break(pos_)) break;   // the line end ends the string; it is scanned next
        if (c == '\\' && (flags & kScanDefineValue) && pos_ + 1 < text_.size() && !at_line_break(pos_ + 1)) {
            out.append(text_.substr(pos_, 2));   // kept for the expansion to read
            pos_ += 2;
        } else if (c == '\\' && !(flags & (kScanIncludeArg | kScanDefineValue))) {
            read_escape(out);
        } else {
            out += c;
            ++pos_;
        }
    }
    if (keep_quotes) out += '"';
    t.text = std::move(out);
}

void SourceParser::scan_quote(RawToken& t, int flags) {
    size_t start = pos_;
    // Exactly one character between quotes, e.g. 'A', is a number: its byte as a signed 8-bit
    // value, so bytes above 127 come out negative; define values keep the three source characters
    // instead.
    if (pos_ + 2 < text_.size() && text_[pos_ + 2] == '\'' && !at_line_break(pos_ + 1)) {
        t.kind = RawKind::Number;
        if (flags & kScanDefineValue)
            t.text.assign(text_.substr(pos_, 3));
        else
            t.text = std::to_string(static_cast<int>(static_cast<int8_t>(text_[pos_ + 1])));
        pos_ += 3;
        return;
    }
    // A longer quote becomes an EvalString wrapped in double quotes with escapes read; one cut by
    // a line break or by the end of the text is invalid.
    std::string s;
    ++pos_;
    while (true) {
        if (pos_ >= text_.size() || at_line_break(pos_)) {
            t.text.assign(text_.substr(start, pos_ - start));
            t.kind = RawKind::Invalid;
            scan_error("Missing closing '", t);
            return;
        }
        char c = text_[pos_];
        if (c == '\'') {
            ++pos_;
            break;
        }
        if (c == '\\' && !(flags & kScanDefineValue)) {
            read_escape(s);
        } else {
            s += c;
            ++pos_;
        }
    }
    if (flags & kScanDefineValue) {
        t.kind = RawKind::String;
        t.text.assign(text_.substr(start, pos_ - start));
        return;
    }
    t.kind = RawKind::EvalString;
    t.text = "\"" + s + "\"";
}

void SourceParser::scan_braces(RawToken& t, int flags) {
    size_t start = pos_;
    // Braces nest and may span lines; a depth of 0 after the loop means the outer pair closed.
    int depth = 0;
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (at_line_break(pos_)) {
            take_line_break();
            continue;
        }
        ++pos_;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) break;
    }
    t.kind = RawKind::String;
    if (depth != 0) {
        t.text.assign(text_.substr(start, pos_ - start));
        t.kind = RawKind::Invalid;
        scan_error("Missing closing }", t);
        return;
    }
    std::string_view whole = text_.substr(start, pos_ - start);
    // Include arguments and define values keep the braces; otherwise the outer braces become
    // double quotes and the contents stay verbatim, with no escapes read.
    if (flags & (kScanIncludeArg | kScanDefineValue))
        t.text.assign(whole);
    else
        t.text = "\"" + std::string(whole.substr(1, whole.size() - 2)) + "\"";
}

void SourceParser::scan_char_codes(RawToken& t, int flags) {
    size_t start = pos_;
    std::string bytes = "\"";
    // Consecutive "#digits" codes build one string, e.g. "#65#66" gives two bytes; each code goes
    // through text_to_number and is cut to one byte by the char cast.
    while (pos_ + 1 < text_.size() && text_[pos_] == '#' && is_digit(text_[pos_ + 1])) {
        size_t code_start = ++pos_;
        while (pos_ < text_.size() && is_code_char(text_[pos_])) ++pos_;
        std::string code(text_.substr(code_start, pos_ - code_start));
        bytes += static_cast<char>(to_int32(text_to_number(code.c_str())));
    }
    bytes += '"';
    t.kind = RawKind::String;
    if (flags & kScanDefineValue)
        t.text.assign(text_.substr(start, pos_ - start));   // kept as written: the bytes may include a line end
    else
        t.text = std::move(bytes);
}

}  // namespace zal
