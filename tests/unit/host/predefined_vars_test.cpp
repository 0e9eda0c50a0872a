/*
 * Checks the variables the host creates at start-up from the raw command line and its tokens.
 * ARGV% and LIBPATH% are lists, while others hold text, such as the command line and root folder,
 * or fixed numbers. All of them are read back through find_variable.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/core_hooks.h"
#include "core/list_ops.h"
#include "core/scope.h"
#include "host/predefined_vars.h"
#include "host/settings.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {
namespace {

// Returns null when the variable is missing or holds no text.
const char* text_of(const char* name) {
    Var* v = find_variable(name);
    return v && v->data ? static_cast<const char*>(v->data) : nullptr;
}

// -1 marks a missing variable, a value that none of the checked numbers uses.
double number_of(const char* name) {
    Var* v = find_variable(name);
    return v ? v->number : -1;
}

TEST(PredefinedVariables, ArgvListsEveryTokenInOrder) {
    arena::init();
    install_core_hooks();
    vm = Machine{};
    // The raw line and its tokens are passed separately, and CMDLINE% gets the raw line.
    create_predefined_variables("prog|D|W", {"prog", "D", "W"});

    Var* argv = find_variable("ARGV%");
    ASSERT_NE(argv, nullptr);
    // The variable is flagged as a list, and its elements are reached through list_count and
    // list_at.
    EXPECT_TRUE(argv->flags & VF_LIST);
    ASSERT_EQ(list_count(argv), 3);
    const char* expected[] = {"prog", "D", "W"};
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(static_cast<const char*>(list_at(argv, i)->data), expected[i]);
    EXPECT_STREQ(static_cast<const char*>(argv->data), "prog");  // the first element is current

    Var* libpath = find_variable("LIBPATH%");
    ASSERT_NE(libpath, nullptr);
    EXPECT_TRUE(libpath->flags & VF_LIST);
    EXPECT_EQ(list_count(libpath), 0);

    EXPECT_STREQ(text_of("CMDLINE%"), "prog|D|W");
    EXPECT_STREQ(text_of("VERSION%"), "1.25");
    EXPECT_STREQ(text_of("ROOT%"), root_folder_text().c_str());
    // These numbers have fixed start-up values, and a missing variable would fail its row through
    // number_of's -1.
    struct NumberCase {
        const char* name;
        double value;
    } numbers[] = {{"PLATFORM%", 1}, {"THREAD%", 65},  {"PROCESS%", 66},       {"BITSPERPIXEL%", 16},
                   {"FREQUENCY%", 60}, {"CS_DBLCLKS%", 0}, {"DELTALIMIT%", 0}, {"REXERROR%", 0}};
    for (const NumberCase& c : numbers) EXPECT_EQ(number_of(c.name), c.value) << c.name;
    // Shared variables are found from everywhere, whatever the case.
    EXPECT_EQ(find_variable("argv%"), argv);
}

}  // namespace
}  // namespace zal
