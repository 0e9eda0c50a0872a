#include <gtest/gtest.h>

#include <cstdio>

#include "fake_machine.h"
#include "host/registry.h"

namespace zal {
namespace {

class NotAvailable : public ::testing::Test {
protected:
    void SetUp() override {
        registry_clear_all();
        fake::reset();
    }
    void TearDown() override { registry_clear_all(); }

    static Node node_for(char* text, uint32_t hash) {
        Node node{};
        node.text = text;
        node.text_hash = hash;
        node.handler = builtin_not_available;
        return node;
    }
};

TEST_F(NotAvailable, ReportsTheNameFromTheNodeText) {
    registry_register_fixed("spritex", builtin_not_available, 1, 1);
    char text[] = "spritex";
    Node node = node_for(text, name_hash("SPRITEX"));
    vm.node = &node;
    builtin_not_available(&node);
    ASSERT_EQ(fake::reported.size(), 1u);
    EXPECT_EQ(fake::reported[0], "Built-in spritex is not available yet");
    EXPECT_FALSE(fake::reported_may_continue[0]);
}

TEST_F(NotAvailable, FindsTheNameByHashWithoutText) {
    registry_register_fixed("g_width", builtin_not_available, 0, 1);
    Node node = node_for(nullptr, name_hash("G_WIDTH"));
    vm.node = &node;
    builtin_not_available(nullptr);   // falls back to the current node
    ASSERT_EQ(fake::reported.size(), 1u);
    EXPECT_EQ(fake::reported[0], "Built-in G_WIDTH is not available yet");
}

TEST_F(NotAvailable, UnknownNodeStillReports) {
    Node node = node_for(nullptr, 12345);
    builtin_not_available(&node);
    ASSERT_EQ(fake::reported.size(), 1u);
    EXPECT_EQ(fake::reported[0], "Built-in ? is not available yet");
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
        size_t left;   // cells left: the one below the call plus the result
    };
    const Case cases[] = {
        {"fixedfn", false, 3, 1, 3, 2},
        {"fixedproc", false, 2, 0, 2, 1},
        {"varfn", true, 0, 1, 4, 2},
        {"varproc", true, 0, 0, 5, 1},
    };
    for (const Case& c : cases) {
        fake::reset();
        if (c.variable)
            registry_register_variable_result(c.name, builtin_not_available, 1, 1, c.results);
        else
            registry_register_fixed(c.name, builtin_not_available, c.arg_count, c.results);
        push_number(99);   // belongs to the caller
        if (c.variable) set_save_mark();
        for (int i = 0; i < c.pushed; ++i) push_number(i + 1);
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.name);
        Node node = node_for(text, name_hash_upper(c.name));
        builtin_not_available(&node);
        ASSERT_EQ(fake::stack.numbers.size(), c.left) << c.name;
        EXPECT_EQ(fake::stack.numbers[0], 99) << c.name;
        if (c.results) {
            EXPECT_EQ(fake::stack.numbers.back(), 0) << c.name;
        }
        EXPECT_TRUE(fake::stack.marks.empty()) << c.name;
    }
}

}  // namespace
}  // namespace zal
