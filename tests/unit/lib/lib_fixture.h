// Calls string built-ins the way compiled code does: arguments pushed on
// the stack of a small application, the result cell read back as a number,
// an 8-bit text or a wide text (shown as 8-bit text).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/core_hooks.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "registry/builtin_bind.h"
#include "registry/registry.h"
#include "vm/app_record.h"
#include "vm/machine.h"
#include "vm/operators.h"

namespace zal::libtest {

struct Arg {
    enum Kind { Number, Text, Wide, Variable } kind = Number;
    double number = 0;
    std::string text;   // text, wide text (as 8-bit text) or variable name
};
inline Arg num(double n) { return {Arg::Number, n, {}}; }
inline Arg str(std::string s) { return {Arg::Text, 0, std::move(s)}; }
inline Arg wstr(std::string s) { return {Arg::Wide, 0, std::move(s)}; }
inline Arg var(std::string name) { return {Arg::Variable, 0, std::move(name)}; }

// A result: a number, or text with its width.
struct Out {
    enum Kind { Number, Text, Wide, None } kind = None;
    double number = 0;
    std::string text;
    bool operator==(const Out& o) const {
        return kind == o.kind && (kind == Number ? number == o.number : text == o.text);
    }
};
inline Out N(double n) { return {Out::Number, n, {}}; }
inline Out T(std::string s) { return {Out::Text, 0, std::move(s)}; }
inline Out W(std::string s) { return {Out::Wide, 0, std::move(s)}; }

inline std::ostream& operator<<(std::ostream& os, const Out& o) {
    switch (o.kind) {
    case Out::Number: return os << o.number;
    case Out::Text: return os << '"' << o.text << '"';
    case Out::Wide: return os << "L\"" << o.text << '"';
    default: return os << "<nothing>";
    }
}

class LibTest : public ::testing::Test {
protected:
    App* app = nullptr;

    void SetUp() override {
        arena::init();
        install_core_hooks();
        vm = Machine{};
        g_shared_list = nullptr;
        app = app_create("TEST", "", 0);
        ASSERT_NE(app, nullptr);
        vm.app = app;
        vm.local_scope = app->globals;
    }
    void TearDown() override {
        vm.app = nullptr;
        vm.local_scope = nullptr;
        if (app && app_is_loaded(app)) app_free(app);
        g_shared_list = nullptr;
    }

    Var* variable(const char* name) {
        Var* v = find_variable(name);
        return v ? v : create_variable(choose_creation_scope(vm.local_scope, name), name, false);
    }
    void set_text(const char* name, const std::string& text) {
        Var* v = variable(name);
        set_value(v, const_cast<char*>(text.c_str()), 0, nullptr, static_cast<long>(text.size() + 1));
        v->flags &= ~VF_WIDE;
    }
    void set_wide(const char* name, const std::string& text) {
        std::u16string w = narrow_to_wide(text);
        char16_t* units = new_temp_wide(w.size());
        w.copy(units, w.size());
        Var* v = variable(name);
        set_value(v, units, 0, nullptr, static_cast<long>((w.size() + 1) * 2));
        v->flags |= VF_WIDE;
    }
    // A memory block holding exactly these bytes.
    void set_block(const char* name, const std::string& bytes) {
        char* block = new_temp_text(bytes.size());
        bytes.copy(block, bytes.size());
        Var* v = variable(name);
        set_value(v, block, 0, nullptr, static_cast<long>(bytes.size()));
        v->flags |= VF_MEMORY_BLOCK;
    }
    void set_number(const char* name, double n) { set_value(variable(name), nullptr, n, nullptr, 0); }
    Out value_of(const char* name) {
        Var* v = resolve_alias(find_variable(name));
        if (!v) return {};
        Value x = get_value(v, nullptr);
        Cell c{};
        c.data = x.data;
        c.number = x.number;
        c.flags = (v->flags & VF_WIDE) ? uint32_t{CF_WIDE} : 0u;
        return read(c);
    }

    static Out read(const Cell& c) {
        if (!c.data) return N(c.number);
        if (c.flags & CF_WIDE) return W(wide_to_narrow(static_cast<const char16_t*>(c.data)));
        return T(static_cast<const char*>(c.data));
    }

    void push(const Arg& a) {
        switch (a.kind) {
        case Arg::Number: push_number(a.number); break;
        case Arg::Text: push_new_text(a.text); break;
        case Arg::Wide: push_new_wide(narrow_to_wide(a.text)); break;
        case Arg::Variable: {
            Var* v = variable(a.text.c_str());
            Value x = get_value(v, nullptr);
            push_cell(x.number, x.data, v, nullptr, (v->flags & VF_WIDE) ? uint32_t{CF_WIDE} : 0u);
            break;
        }
        }
    }

    // Pushes the arguments (after a save mark when marked), runs the
    // routine and returns what it left: one result, or None.
    Out call(Handler h, const std::vector<Arg>& args, bool marked = false) {
        Cell* before = app->stack_top;
        if (marked) set_save_mark();
        for (const Arg& a : args) push(a);
        h(nullptr);
        Out out;
        if (app->stack_top != before) out = read(*pop_cell());
        EXPECT_EQ(app->stack_top, before) << "the routine left the stack unbalanced";
        return out;
    }

    // Runs the routine bound to b with the filler's values as its arguments
    // (as many as its registry entry takes, or all of them after a mark for
    // a variable count) and checks that it leaves exactly its results.
    void expect_balanced_call(const BuiltinBinding& b, const std::vector<Arg>& filler) {
        SCOPED_TRACE(b.name);
        int index = registry_lookup_name(b.name);
        ASSERT_NE(index, kRegistryNotFound);
        const RegistryEntry& e = registry_entry(index);
        EXPECT_EQ(e.handler, b.handler) << "another routine is bound to this name";
        Cell* before = app->stack_top;
        if (e.stack_mark) set_save_mark();
        size_t count = e.stack_mark ? filler.size() : e.arg_count;
        ASSERT_LE(count, filler.size());
        for (size_t i = 0; i < count; ++i) push(filler[i]);
        b.handler(nullptr);
        EXPECT_EQ(static_cast<int>(app->stack_top->depth - before->depth), e.results);
        while (app->stack_top != before && app->stack_top->depth > before->depth) pop_cell();
    }
};

}  // namespace zal::libtest
