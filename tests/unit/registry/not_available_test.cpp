/*
 * Runs builtin_not_available, the handler that reports a built-in with no implementation, against
 * the arena, an application record and the registry. It reads the runtime error the handler writes
 * to standard error. The fixture turns error boxes off and puts the error switches back
 * afterwards. The tests cover where the reported name comes from (node text, then a registry
 * lookup by hash, then "?"), that the run stops, and that the stack ends as the registered
 * argument and result counts describe.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/core_hooks.h"
#include "registry/registry.h"
#include "vm/builtin_standin.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/machine.h"
#include "vm/node_kinds.h"
#include "vm/runtime_error.h"

namespace zal {
namespace {

// Runs the stand-in routine in a small application; the runtime error goes
// to standard error (no error box, no log) where the test reads it.
class NotAvailable : public ::testing::Test {
protected:
    // vm.app is set to the new application because depth() and the pushes in the tests act on that
    // application's stack.
    void SetUp() override {
        arena::init();
        install_core_hooks();
        vm = Machine{};
        // Saved so TearDown can put back the switches that other tests expect.
        saved_switches = g_error_switches;
        g_error_switches.boxes_shown = false;
        app = app_create("TEST", "\\TEST\\", 0);
        ASSERT_NE(app, nullptr);
        vm.app = app;
        registry_clear_all();
    }
    void TearDown() override {
        registry_clear_all();
        vm.app = nullptr;
        vm.node = nullptr;
        // app is still null if app_create failed, since the failed ASSERT returns from SetUp early
        // but TearDown still runs.
        if (app && app_is_loaded(app)) app_free(app);
        g_error_switches = saved_switches;
    }

    // Builds an internal-call node whose handler is the routine under test; passing null text
    // forces the name to come from the hash.
    static Node node_for(char* text, uint32_t hash) {
        Node node{};
        node.text = text;
        node.text_hash = hash;
        node.kind = NK_INTERNALCALL;
        node.handler = builtin_not_available;
        return node;
    }

    // Runs the routine on the node as the run loop would and returns what
    // was reported.
    std::string run(Node* node) {
        // vm.node is set as well as the argument because the routine can fall back to the current
        // node.
        vm.node = node;
        testing::internal::CaptureStderr();
        builtin_not_available(node);
        return testing::internal::GetCapturedStderr();
    }

    int depth() const { return static_cast<int>(app->stack_top->depth); }

    App* app = nullptr;
    ErrorSwitches saved_switches;
};

TEST_F(NotAvailable, ReportsTheNameFromTheNodeTextAndStops) {
    registry_register_fixed("spritex", builtin_not_available, 1, 1);
    char text[] = "spritex";
    // The hash is of the upper-cased name while the text keeps its case, and the report shows the
    // text as written.
    Node node = node_for(text, name_hash("SPRITEX"));
    push_number(7);
    std::string report = run(&node);
    EXPECT_NE(report.find("Built-in spritex is not available yet"), std::string::npos) << report;
    EXPECT_NE(report.find("Opcode: spritex"), std::string::npos) << report;
    // A value of 1 in vm.stop means the run does not go on after the report.
    EXPECT_EQ(vm.stop, 1);
}

TEST_F(NotAvailable, TheStandInNamesNoBuiltIn) {
    registry_register_fixed("first_missing", builtin_not_available, 0, 0);
    // Registering the shared handler under a name must not tie the handler to that name; otherwise
    // every missing built-in would be listed as the first one registered.
    EXPECT_EQ(registry_name_of_handler(builtin_not_available), nullptr);
    char text[] = "SECOND_MISSING";
    Node node = node_for(text, name_hash("SECOND_MISSING"));
    EXPECT_STREQ(node_listing_name(&node), "SECOND_MISSING");
}

TEST_F(NotAvailable, FindsTheNameByHashWithoutText) {
    registry_register_fixed("g_width", builtin_not_available, 0, 1);
    // With null text the name comes from the registry entry whose hash matches, in its stored
    // upper-case form.
    Node node = node_for(nullptr, name_hash("G_WIDTH"));
    vm.node = &node;
    testing::internal::CaptureStderr();
    builtin_not_available(nullptr);   // falls back to the current node
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Built-in G_WIDTH is not available yet"), std::string::npos) << report;
}

TEST_F(NotAvailable, UnknownNodeStillReports) {
    Node node = node_for(nullptr, 12345);
    std::string report = run(&node);
    EXPECT_NE(report.find("Built-in ? is not available yet"), std::string::npos) << report;
    // With no registry entry there are no counts to apply, so nothing is pushed and the depth
    // stays 0.
    EXPECT_EQ(depth(), 0);
}

// Inside TRY execution goes on after the report, so the call must leave the
// stack as a real built-in would: arguments taken, one result when it has one.
TEST_F(NotAvailable, LeavesTheStackAsARealCallWould) {
    struct Case {
        const char* name;
        bool variable;
        int arg_count;
        int results;
        int pushed;
    };
    // Worked case "varfn": the test pushes 99, sets a mark and pushes 4 values. The routine takes
    // the 4 values above the mark, releases the mark and pushes one 0 result, leaving depth at
    // base + 2. The fixed cases take arg_count values instead.
    const Case cases[] = {
        {"fixedfn", false, 3, 1, 3},
        {"fixedproc", false, 2, 0, 2},
        {"varfn", true, 0, 1, 4},
        {"varproc", true, 0, 0, 5},
    };
    for (const Case& c : cases) {
        if (c.variable)
            registry_register_variable_result(c.name, builtin_not_available, 1, 1, c.results);
        else
            registry_register_fixed(c.name, builtin_not_available, c.arg_count, c.results);
        int base = depth();
        push_number(99);   // belongs to the caller
        if (c.variable) set_save_mark();
        for (int i = 0; i < c.pushed; ++i) push_number(i + 1);
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.name);
        // name_hash_upper matches the upper-cased key that registration stores.
        Node node = node_for(text, name_hash_upper(c.name));
        run(&node);
        ASSERT_EQ(depth(), base + 1 + c.results) << c.name;
        if (c.results) {
            EXPECT_EQ(pop_cell()->number, 0) << c.name;
        }
        EXPECT_EQ(pop_cell()->number, 99) << c.name;
        // A variable call must release its save mark, or marks would pile up from call to call.
        EXPECT_EQ(app->save_mark_count, 0u) << c.name;
    }
}

}  // namespace
}  // namespace zal
