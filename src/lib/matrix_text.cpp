/*
 * Converts matrices to and from their bracketed text form. render walks a MatrixView recursively
 * and appends every item to one output string; matrix_to_text starts it at depth 0. Parsing uses a
 * Parser that holds a single position into the input view, which whole, matrix, item, text and
 * number all advance. Each nested matrix is filled into its own MatrixBuilder and added to its
 * parent only when it parses completely.
 */
#include "lib/matrix_text.h"

#include "platform/numtext.h"

namespace zal {

namespace {

// depth counts levels below the top matrix. A child whose depth + 1 reaches kMatrixMaxDepth is
// written as [] instead of being descended into.
void render(const MatrixView& m, int depth, std::string& out) {
    out += '[';
    for (size_t i = 0; i < m.count(); ++i) {
        if (i) out += ',';
        MatrixItem item = matrix_item(m, i);
        // Text goes between braces exactly as stored. Any tag other than text or matrix is written
        // as a number through number_to_text.
        if (item.tag == MT_TEXT) {
            out += '{';
            out += item.text;
            out += '}';
        } else if (item.tag == MT_MATRIX) {
            if (depth + 1 < kMatrixMaxDepth) render(item.matrix, depth + 1, out);
            else out += "[]";
        } else {
            out += number_to_text(item.number);
        }
    }
    out += ']';
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A recursive descent over the text; every read checks the position
// against the end.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    bool whole(MatrixBuilder* out) {
        skip_blanks();
        if (!matrix(out, 0)) return false;
        skip_blanks();
        return pos_ == s_.size();
    }

private:
    std::string_view s_;
    size_t pos_ = 0;

    bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    void skip_blanks() {
        while (pos_ < s_.size() && blank(s_[pos_])) ++pos_;
    }

    // At "[": the items up to the matching "]".
    bool matrix(MatrixBuilder* out, int depth) {
        // item passes depth + 1 for each nested matrix, so a matrix kMatrixMaxDepth levels down
        // fails the whole parse.
        if (!at('[') || depth >= kMatrixMaxDepth) return false;
        ++pos_;
        skip_blanks();
        if (at(']')) {
            ++pos_;
            return true;
        }
        for (;;) {
            if (!item(out, depth)) return false;
            skip_blanks();
            if (at(',')) {
                ++pos_;
                continue;
            }
            if (at(']')) {
                ++pos_;
                return true;
            }
            // After an item only "," or "]" may follow, once blanks are skipped, so "[{a} b]"
            // fails here.
            return false;
        }
    }

    bool item(MatrixBuilder* out, int depth) {
        skip_blanks();
        if (pos_ >= s_.size()) return false;
        if (at('{')) return text(out);
        if (at('[')) {
            // The nested matrix is built apart and added only on success.
            MatrixBuilder nested;
            if (!matrix(&nested, depth + 1)) return false;
            out->add_built(nested);
            return true;
        }
        return number(out);
    }

    // At "{": the text up to the matching "}" (braces inside nest).
    bool text(MatrixBuilder* out) {
        // start is just past the opening brace, and open tracks nesting, so "{a{b}c}" yields the
        // text a{b}c.
        size_t start = ++pos_;
        size_t open = 1;
        for (; pos_ < s_.size(); ++pos_) {
            if (s_[pos_] == '{') {
                ++open;
            } else if (s_[pos_] == '}' && --open == 0) {
                out->add_text(s_.substr(start, pos_ - start));
                ++pos_;
                return true;
            }
        }
        return false;
    }

    // Anything else up to the next "," or "]", blanks trimmed.
    bool number(MatrixBuilder* out) {
        size_t start = pos_;
        for (; pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != ']'; ++pos_) {
            char c = s_[pos_];
            if (c == '[' || c == '{' || c == '}') return false;
        }
        // Reaching the end without a "," or "]" means the enclosing matrix was never closed.
        if (pos_ >= s_.size()) return false;
        size_t end = pos_;
        while (end > start && blank(s_[end - 1])) --end;
        // Only the end is trimmed here because item already skipped leading blanks: "[ 1 ,2]"
        // gives the number text "1".
        if (end == start) return false;
        // text_to_number takes a zero-terminated string, so the slice is copied first.
        out->add_number(text_to_number(std::string(s_.substr(start, end - start)).c_str()));
        return true;
    }
};

}  // namespace

std::string matrix_to_text(const MatrixView& m) {
    std::string out;
    render(m, 0, out);
    return out;
}

// A fresh Parser runs for each call; whole also requires nothing but blanks after the closing "]".
bool matrix_from_text(std::string_view text, MatrixBuilder* out) { return Parser(text).whole(out); }

}  // namespace zal
