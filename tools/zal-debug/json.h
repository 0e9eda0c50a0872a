// The small part of JSON the debug adapter protocol needs: parse a message,
// read its members, build replies.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zaldebug {

struct Json {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;   // in order

    Json() = default;
    Json(bool b) : type(Bool), boolean(b) {}
    Json(int n) : type(Number), number(n) {}
    Json(double n) : type(Number), number(n) {}
    Json(const char* s) : type(String), text(s) {}
    Json(std::string s) : type(String), text(std::move(s)) {}
    static Json array() { Json j; j.type = Array; return j; }
    static Json object() { Json j; j.type = Object; return j; }

    // Member access: a missing member reads as null.
    const Json& operator[](const std::string& key) const;
    Json& set(const std::string& key, Json value);
    Json& push(Json value) { items.push_back(std::move(value)); return *this; }
    std::string str() const { return type == String ? text : ""; }
    int integer() const { return type == Number ? static_cast<int>(number) : 0; }

    std::string dump() const;
};

// False when the text is not one JSON value.
bool parse_json(const std::string& text, Json& out);

}  // namespace zaldebug
