// Hand-built programs for machine tests: an application with a node chain
// built kind by kind, and helpers to run procedures and read variables.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "core/core_hooks.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/runtime_error.h"

namespace zal::testing {

class Program {
public:
    explicit Program(const char* name = "TEST", int32_t run_mode = 0) {
        app = app_create(name, "\\TEST\\", run_mode);
    }
    ~Program() {
        if (app && app_is_loaded(app)) app_free(app);
    }
    App* app = nullptr;

    // A node of a kind with the kind's own handler.
    Node* node(uint32_t kind, const char* text = nullptr, double number = 0, Node* target = nullptr) {
        return create_node(app, node_kind_handler(kind), text, number, target, kind, 0, line_++, 1);
    }
    // A built-in call node.
    Node* builtin(Handler h) { return create_node(app, h, nullptr, 0, nullptr, NK_INTERNALCALL, 0, line_++, 1); }
    Node* proc(const char* signature) {
        Node* start = node(NK_STARTPROC, signature, 0);
        app_add_procedure(app, signature, start);
        return start;
    }
    Node* end() { return node(NK_ENDPROC); }
    Node* pushint(double n) { return node(NK_PUSHINT, nullptr, n); }
    Node* pushstr(const char* s) { return node(NK_PUSHSTR, s); }
    Node* pushvar(const char* name) { return node(NK_PUSHVAR, name); }
    Node* ref(const char* name) { return node(NK_NGPUSHVAR, name); }
    Node* mark() { return builtin(node_savesp); }
    // Stores the top value into a global variable.
    Node* store(const char* name) { return node(NK_ASSIGN2, name); }

    // Runs a procedure with the application's global list as its scope, so
    // the test can read what it left behind.
    void run(Node* start) {
        vm.app = app;
        vm.local_scope = app->globals;
        run_procedure(app, start, app->globals);
    }
    double number(const char* name) {
        Var* v = find_in_list(app->globals, name);
        return v ? get_value(resolve_alias(v), nullptr).number : -12345;
    }
    std::string text(const char* name) {
        Var* v = find_in_list(app->globals, name);
        if (!v) return "<missing>";
        Value value = get_value(resolve_alias(v), nullptr);
        return value.data ? static_cast<const char*>(value.data) : "<number>";
    }

private:
    uint32_t line_ = 1;
};

// Common set-up: arena, the core's services, a quiet error box.
class VmTest : public ::testing::Test {
protected:
    void SetUp() override {
        arena::init();
        install_core_hooks();
        // Programs that are members of a test were made before SetUp: they
        // stay in the application list, so that they are unloaded after it.
        App* apps = vm.apps;
        vm = Machine{};
        vm.apps = apps;
    }
    void TearDown() override { vm.app = nullptr; }
};

}  // namespace zal::testing
