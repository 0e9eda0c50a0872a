/*
 * Parses and writes the JSON messages the adapter exchanges. Parser walks a string with one index,
 * reading a value recursively into a Json's fields: members as ordered key and value pairs, items
 * for arrays, then text, number or boolean. Writing goes the other way through write and quote
 * into one string. Lookups by key scan the members and return a shared null value when nothing
 * matches.
 */
#include "json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zaldebug {

namespace {

// Returned by operator[] for missing keys, so lookups such as request["arguments"]["source"] chain
// without checks.
const Json kNull;

struct Parser {
    const std::string& s;
    // The index of the next character; each method advances it past what it accepts.
    size_t i = 0;

    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // compare with a length past the end compares only what is left, so a cut-off word fails.
        if (s.compare(i, n, word) != 0) return false;
        i += n;
        return true;
    }
    // out is appended to, not cleared, and the index ends just after the closing quote. Input that
    // ends before the closing quote fails.
    bool string(std::string& out) {
        if (i >= s.size() || s[i] != '"') return false;
        for (++i; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (++i >= s.size()) return false;
            switch (s[i]) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u': {
                // Needs four hex digits plus at least one more character after them.
                if (i + 4 >= s.size()) return false;
                unsigned code = static_cast<unsigned>(std::strtoul(s.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
                // UTF-8 for the basic plane; paths and names are all this needs.
                if (code < 0x80) {
                    out.push_back(static_cast<char>(code));
                } else if (code < 0x800) {
                    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
                    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                } else {
                    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
                }
                break;
            }
            default: out.push_back(s[i]);
            }
        }
        return false;
    }
    bool value(Json& out, int depth) {
        // Nesting deeper than 64 levels fails, which bounds the recursion.
        if (depth > 64) return false;
        space();
        if (i >= s.size()) return false;
        char c = s[i];
        if (c == '{') {
            out = Json::object();
            ++i;
            space();
            if (i < s.size() && s[i] == '}') return ++i, true;
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (i >= s.size() || s[i++] != ':') return false;
                Json member;
                if (!value(member, depth + 1)) return false;
                // Duplicate keys are all kept; operator[] finds the first.
                out.members.emplace_back(std::move(key), std::move(member));
                space();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return false;
            }
        }
        if (c == '[') {
            out = Json::array();
            ++i;
            space();
            if (i < s.size() && s[i] == ']') return ++i, true;
            for (;;) {
                Json item;
                if (!value(item, depth + 1)) return false;
                out.items.push_back(std::move(item));
                space();
                if (i < s.size() && s[i] == ',') { ++i; continue; }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return false;
            }
        }
        if (c == '"') {
            out = Json(std::string());
            return string(out.text);
        }
        if (literal("true")) return out = Json(true), true;
        if (literal("false")) return out = Json(false), true;
        if (literal("null")) return out = Json(), true;
        char* end = nullptr;
        // Anything else is read by strtod, and fails when no characters form a number.
        double n = std::strtod(s.c_str() + i, &end);
        if (end == s.c_str() + i) return false;
        i = static_cast<size_t>(end - s.c_str());
        out = Json(n);
        return true;
    }
};

void quote(const std::string& text, std::string& out) {
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

void write(const Json& j, std::string& out) {
    switch (j.type) {
    case Json::Null: out += "null"; break;
    case Json::Bool: out += j.boolean ? "true" : "false"; break;
    case Json::Number: {
        char buf[32];
        // Integral values below 1e15 print with no fraction, so 3.0 writes 3. Other values use 17
        // significant digits, and infinities and NaN write 0.
        if (std::isfinite(j.number) && j.number == std::floor(j.number) && std::fabs(j.number) < 1e15)
            std::snprintf(buf, sizeof buf, "%.0f", j.number);
        else
            std::snprintf(buf, sizeof buf, "%.17g", std::isfinite(j.number) ? j.number : 0.0);
        out += buf;
        break;
    }
    case Json::String: quote(j.text, out); break;
    case Json::Array:
        out.push_back('[');
        for (size_t k = 0; k < j.items.size(); ++k) {
            if (k) out.push_back(',');
            write(j.items[k], out);
        }
        out.push_back(']');
        break;
    case Json::Object:
        out.push_back('{');
        for (size_t k = 0; k < j.members.size(); ++k) {
            if (k) out.push_back(',');
            quote(j.members[k].first, out);
            out.push_back(':');
            write(j.members[k].second, out);
        }
        out.push_back('}');
        break;
    }
}

}  // namespace

// Scans the members in order and returns the first matching key.
const Json& Json::operator[](const std::string& key) const {
    for (const auto& [k, v] : members)
        if (k == key) return v;
    return kNull;
}

// Turns the value into an object. It replaces the value of an existing key in place or appends a
// new member, and returns the stored value.
Json& Json::set(const std::string& key, Json value) {
    type = Object;
    for (auto& [k, v] : members)
        if (k == key) return v = std::move(value);
    members.emplace_back(key, std::move(value));
    return members.back().second;
}

std::string Json::dump() const {
    std::string out;
    write(*this, out);
    return out;
}

bool parse_json(const std::string& text, Json& out) {
    Parser p{text};
    // Only whitespace may follow the value; any other trailing text fails.
    if (!p.value(out, 0)) return false;
    p.space();
    return p.i == text.size();
}

}  // namespace zaldebug
