/*
 * Runs the import built-in against a freshly set up arena, machine and application, then checks
 * the native-function registry entry it declares. The built-in takes three strings and four
 * numbers from the application's stack and must leave the stack top where it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/core_hooks.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/machine.h"

namespace zal {

// Declared here so the test can call the handler directly with no parse node.
void bi_import(Node*);

namespace {

TEST(Import, DeclaresANativeFunctionAndLeavesNothing) {
    arena::init();
    install_core_hooks();
    vm = Machine{};
    register_builtins();
    App* app = app_create("IMPORT", "", 0);
    ASSERT_NE(app, nullptr);
    vm.app = app;
    Cell* before = app->stack_top;
    char name[] = "MyBeep", library[] = "libsound.so", function[] = "beep_now";
    // Pushed in order: the name to declare, the library, and the function in that library,
    // followed by the four numbers.
    push_cell(0, name, nullptr, nullptr, 0);
    push_cell(0, library, nullptr, nullptr, 0);
    push_cell(0, function, nullptr, nullptr, 0);
    for (double flag : {2.0, 1.0, 0.0, 1.0}) push_number(flag);
    bi_import(nullptr);
    EXPECT_EQ(app->stack_top, before);

    // The lookup uses lowercase while the entry stores uppercase, so the lookup ignores case.
    int index = registry_lookup_name("mybeep");
    ASSERT_NE(index, kRegistryNotFound);
    const RegistryEntry& e = registry_entry(index);
    EXPECT_STREQ(e.name, "MYBEEP");
    EXPECT_STREQ(e.library, "libsound.so");
    EXPECT_STREQ(e.function, "beep_now");
    // The four numbers appear in the entry in push order: 2, 1, 0 and 1.
    EXPECT_EQ(e.arg_count, 2);
    EXPECT_EQ(e.results, 1);
    EXPECT_EQ(e.wide_api, 0);
    EXPECT_EQ(e.standard_decl, 1);
    EXPECT_EQ(e.handler, nullptr);
    // The machine's app pointer is cleared before the app is freed.
    vm.app = nullptr;
    app_free(app);
}

}  // namespace
}  // namespace zal
