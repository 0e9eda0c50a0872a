// A fresh application with the machine registers pointing at it, and
// helpers to call built-ins the way compiled code does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "core/scope.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/machine.h"

namespace zal::test {

// An argument: a variable (by name) or a plain number or text.
struct Arg {
    Var* var = nullptr;
    double number = 0;
    const char* text = nullptr;
    static Arg of(Var* v) { Arg a; a.var = v; return a; }
    static Arg num(double n) { Arg a; a.number = n; return a; }
    static Arg str(const char* t) { Arg a; a.text = t; return a; }
};

class CoreTest : public ::testing::Test {
protected:
    App* app = nullptr;

    void SetUp() override {
        arena::init();
        vm = Machine{};
        g_shared_list = nullptr;
        app = app_create("TEST", "", 0);
        ASSERT_NE(app, nullptr);
        vm.app = app;
        vm.local_scope = app->globals;
    }
    void TearDown() override {
        vm.stop = 0;
        vm.app = nullptr;
        vm.local_scope = nullptr;
        g_shared_list = nullptr;
    }

    // A procedure activation's scope: a fresh sentinel as local scope.
    Var* enter_procedure() {
        Var* s = new_scope_sentinel(app);
        s->scope = s;
        vm.local_scope = s;
        return s;
    }

    Var* var(const char* name) {
        Var* v = find_variable(name);
        return v ? v : create_variable(choose_creation_scope(vm.local_scope, name), name, false);
    }
    void set_number(Var* v, double n) { set_value(v, nullptr, n, nullptr, 0); }
    void set_text(Var* v, const char* t) {
        set_value(v, const_cast<char*>(t), 0, nullptr, static_cast<long>(std::strlen(t) + 1));
    }
    std::string text_of(Var* v) {
        Value x = get_value(resolve_alias(v), nullptr);
        return x.data ? static_cast<const char*>(x.data) : "";
    }
    double number_of(Var* v) { return get_value(resolve_alias(v), nullptr).number; }

    void push_arg(const Arg& a) {
        if (a.var) {
            Value x = get_value(a.var, nullptr);
            push_cell(x.number, x.data, a.var, nullptr, 0);
        } else if (a.text) {
            push_cell(0, const_cast<char*>(a.text), nullptr, nullptr, 0);
        } else {
            push_number(a.number);
        }
    }
    // Calls a built-in with fixed arguments; returns the result cell's value.
    Cell call(Handler h, std::initializer_list<Arg> args, bool result = true) {
        Cell* before = vm.app->stack_top;
        for (const Arg& a : args) push_arg(a);
        h(nullptr);
        Cell r{};
        if (result && vm.app->stack_top != before) r = *pop_cell();
        return r;
    }
    // Calls a variable-argument built-in (save mark before the arguments).
    Cell call_marked(Handler h, std::initializer_list<Arg> args, bool result = true) {
        Cell* before = vm.app->stack_top;
        set_save_mark();
        for (const Arg& a : args) push_arg(a);
        h(nullptr);
        Cell r{};
        if (result && vm.app->stack_top != before) r = *pop_cell();
        return r;
    }
};

}  // namespace zal::test
