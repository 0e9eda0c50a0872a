// Pattern compiler, recursive descent:
//   alternative := ['^'] sequence ['|' alternative]
//   sequence    := element ... (ends before '|', ')', '*', '+' or the end)
//   element     := atom [quantifier]
// Alternatives are gathered in a loop and groups nest at most kMaxNesting
// deep, so no pattern makes the compiler recurse without bound.
#include "lib/regex_engine.h"

namespace zal::regex {

namespace {

// Letters for which a backslash escape becomes a Class node holding the letter itself, both
// outside and inside sets; any other escaped character goes through escaped_char and becomes a
// Literal.
bool is_class_letter(char16_t c) {
    switch (c) {
    case 'a': case 'c': case 'd': case 'l': case 'p': case 's': case 'u': case 'w': case 'x':
    case 'A': case 'C': case 'D': case 'P': case 'S': case 'W': case 'X':
        return true;
    default:
        return false;
    }
}

// The character of an escape that stands for one character (\t \n \f \r, or the character itself).
char16_t escaped_char(char16_t c) {
    switch (c) {
    case 't': return 9;
    case 'n': return 10;
    case 'f': return 12;
    case 'r': return 13;
    default: return c;
    }
}

// Builds p_.nodes as a tree linked by index: next chains the elements of a sequence, child points
// into a group, repeat, alternative or set, and a holds a group number, count, character or the
// other branch. Errors end the descent through the sticky failed_ flag.
class Parser {
public:
    Parser(std::u16string_view text, Pattern& out) : s_(text), p_(out) {}

    // The whole pattern becomes group 0, the root, and parenthesized groups are numbered from 1.
    // Text left over after the top alternative is rejected here, because sequence stops before a
    // leading '*' or the second '*' of "a**".
    bool run(std::string& error) {
        p_.nodes.clear();
        p_.nodes.reserve(2 * s_.size() + 2);
        p_.groups = 1;
        p_.root = add({Kind::Group});
        int32_t inner = alternative(0);
        if (failed_) {
            error = error_;
            return false;
        }
        if (at_ < s_.size()) {
            error = "unexpected character";
            return false;
        }
        p_.nodes[p_.root].child = inner;
        p_.nodes[p_.root].a = 0;
        return true;
    }

private:
    int32_t add(ReNode n) {
        p_.nodes.push_back(n);
        return static_cast<int32_t>(p_.nodes.size() - 1);
    }
    bool more() const { return at_ < s_.size(); }
    char16_t peek() const { return s_[at_]; }
    // Only the first message is kept, so later failures while unwinding cannot replace it. The -1
    // it returns lets callers hand it back as their node index.
    int32_t fail(const char* message) {
        if (!failed_) error_ = message;
        failed_ = true;
        return -1;
    }

    // Branches are collected in a loop and then folded from the right. For "a|b|c" the result is
    // Alternative(child a, a = Alternative(child b, a = c)), and a single branch is returned bare.
    // An empty branch is -1, as on the right of "a|".
    int32_t alternative(int depth) {
        std::vector<int32_t> choices;
        for (;;) {
            int32_t begin = -1;
            // A '^' is taken only at the start of a branch; anywhere else atom rejects it.
            if (more() && peek() == '^') {
                ++at_;
                begin = add({Kind::Begin});
            }
            int32_t seq = sequence(depth);
            if (failed_) return -1;
            // Begin goes in front of the branch: its next is linked to the sequence's head.
            if (begin >= 0) {
                p_.nodes[begin].next = seq;
                seq = begin;
            }
            choices.push_back(seq);
            if (!more() || peek() != '|') break;
            ++at_;
        }
        int32_t right = choices.back();
        for (size_t i = choices.size() - 1; i-- > 0;) {
            ReNode alt{Kind::Alternative};
            alt.child = choices[i];
            alt.a = right;
            right = add(alt);
        }
        return right;
    }

    // Returns the head of a next-linked chain, or -1 when the branch is empty. It stops before '*'
    // and '+' because they cannot start an element. '?' and '{' are not listed, so they reach atom
    // and fail there as "letter expected".
    int32_t sequence(int depth) {
        int32_t head = -1, tail = -1;
        while (more()) {
            char16_t c = peek();
            if (c == '|' || c == ')' || c == '*' || c == '+') break;
            int32_t e = element(depth);
            if (failed_) return -1;
            if (tail < 0) head = e;
            else p_.nodes[tail].next = e;
            tail = e;
        }
        return head;
    }

    // At most one quantifier is read per atom. In "a*?" the '?' is taken as the next element and
    // fails.
    int32_t element(int depth) {
        int32_t atom_node = atom(depth);
        // The more() check keeps peek inside the text when the atom ends the pattern.
        if (failed_ || !more()) return atom_node;
        int32_t min, max;
        switch (peek()) {
        // Repeat keeps min in a and max in b, with kUnbounded for no upper limit.
        case '*': min = 0, max = kUnbounded; ++at_; break;
        case '+': min = 1, max = kUnbounded; ++at_; break;
        case '?': min = 0, max = 1; ++at_; break;
        case '{':
            ++at_;
            if (!counts(min, max)) return -1;
            break;
        default:
            return atom_node;
        }
        ReNode r{Kind::Repeat};
        r.child = atom_node;
        r.a = min;
        r.b = max;
        return add(r);
    }

    // {n}, {n,}, {n,m} after the '{'.
    bool counts(int32_t& min, int32_t& max) {
        if (!number(min)) return false;
        if (more() && peek() == '}') {
            ++at_;
            max = min;
            return true;
        }
        // fail returns -1, so the comma operator makes the function return false instead.
        if (!more() || peek() != ',') return fail(", or } expected"), false;
        ++at_;
        if (more() && peek() == '}') {
            ++at_;
            max = kUnbounded;
            return true;
        }
        if (!number(max)) return false;
        if (!more() || peek() != '}') return fail(", or } expected"), false;
        ++at_;
        return true;
    }

    bool number(int32_t& value) {
        // At most nine digits are accepted, which keeps v below 10^9 and inside uint32_t; a tenth
        // digit fails. The stored value is v modulo 65536, so {65537} gives 1.
        if (!more() || peek() < '0' || peek() > '9') return fail("number expected"), false;
        uint32_t v = 0;
        int digits = 0;
        while (more() && peek() >= '0' && peek() <= '9') {
            if (++digits > 9) return fail("overflow in numeric constant"), false;
            v = v * 10 + static_cast<uint32_t>(peek() - '0');
            ++at_;
        }
        value = static_cast<int32_t>(v % 65536);
        return true;
    }

    int32_t atom(int depth) {
        char16_t c = peek();
        switch (c) {
        case '.':
            ++at_;
            return add({Kind::Any});
        case '$':
            ++at_;
            return add({Kind::End});
        case '(': {
            // Checked before the '(' is consumed; at most kMaxNesting groups can be open at once,
            // and one more fails.
            if (depth + 1 > kMaxNesting) return fail("pattern nested too deeply");
            ++at_;
            ReNode g{Kind::Group};
            // A group's number is taken before its contents are parsed, so in "(a(b))" the outer
            // group is 1 and the inner one 2.
            g.a = p_.groups++;
            int32_t group = add(g);
            int32_t inner = alternative(depth + 1);
            if (failed_) return -1;
            if (!more() || peek() != ')') return fail("expected paren");
            ++at_;
            // The group node precedes its contents in nodes; its child is set only after the
            // closing paren is found.
            p_.nodes[group].child = inner;
            return group;
        }
        case '[':
            ++at_;
            return set();
        case '\\': {
            ++at_;
            if (!more()) return fail("letter expected");
            char16_t e = s_[at_++];
            if (is_class_letter(e)) {
                ReNode k{Kind::Class};
                k.a = e;
                return add(k);
            }
            ReNode lit{Kind::Literal};
            lit.a = escaped_char(e);
            return add(lit);
        }
        // Operators cannot stand alone as atoms. ']' and '-' fall to the default case and are
        // plain literals outside a set.
        case ')': case '*': case '+': case '?': case '^': case '{': case '|': case '}':
            return fail("letter expected");
        default: {
            ++at_;
            ReNode lit{Kind::Literal};
            lit.a = c;
            return add(lit);
        }
        }
    }

    // One member character of a set: a literal or an escape; class is set
    // for a class escape.
    bool set_char(char16_t& c, bool& is_class) {
        // Running out of text inside a set fails with the same message as a missing paren.
        is_class = false;
        if (!more()) return fail("expected paren"), false;
        c = s_[at_++];
        if (c != '\\') return true;
        if (!more()) return fail("expected paren"), false;
        c = s_[at_++];
        if (is_class_letter(c)) is_class = true;
        else c = escaped_char(c);
        return true;
    }

    // Members hang from the set node's child and are chained by next in pattern order. ']' or '-'
    // right after '[' or '[^' is a literal member, so "[]a]" holds ']' and 'a'.
    int32_t set() {
        ReNode head{Kind::Set};
        if (more() && peek() == '^') {
            head.kind = Kind::NegatedSet;
            ++at_;
        }
        int32_t set_node = add(head);
        int32_t tail = -1;
        auto link = [&](int32_t m) {
            if (tail < 0) p_.nodes[set_node].child = m;
            else p_.nodes[tail].next = m;
            tail = m;
        };
        bool first = true;
        for (;;) {
            if (!more()) return fail("expected paren");
            if (peek() == ']' && !first) {
                ++at_;
                return set_node;
            }
            char16_t c;
            bool is_class;
            if (first && (peek() == ']' || peek() == '-')) {
                c = s_[at_++];
                is_class = false;
            } else if (!set_char(c, is_class)) {
                return -1;
            }
            first = false;
            // A '-' makes a range only when a character other than ']' follows it. So "[a-]" holds
            // 'a' and '-', while "[a-z]" becomes one Range node with a = 'a' and b = 'z'.
            bool range = at_ + 1 < s_.size() && s_[at_] == '-' && s_[at_ + 1] != ']';
            if (range) {
                if (is_class) return fail("cannot use character classes in ranges");
                ++at_;
                char16_t to;
                bool to_class;
                if (!set_char(to, to_class)) return -1;
                if (to_class) return fail("cannot use character classes in ranges");
                // "[z-a]" is rejected; equal ends such as "[a-a]" pass.
                if (to < c) return fail("invalid range");
                ReNode r{Kind::Range};
                r.a = c;
                r.b = to;
                link(add(r));
            } else {
                ReNode m{is_class ? Kind::Class : Kind::Literal};
                m.a = c;
                link(add(m));
            }
        }
    }

    // The view does not own the text, so the pattern must outlive the Parser, which compile uses
    // only for one call.
    std::u16string_view s_;
    Pattern& p_;
    size_t at_ = 0;
    // Once set, every parsing method returns at its next check.
    bool failed_ = false;
    std::string error_;
};

}  // namespace

// A fresh Parser runs per call. out.nodes is cleared first, and when false is returned it may
// still hold the nodes built before the error.
bool compile(std::u16string_view pattern, Pattern& out, std::string& error) {
    return Parser(pattern, out).run(error);
}

}  // namespace zal::regex
