/*
 * Exercises the global built-in registry. Registration upper-cases the name, stores its hash and
 * appends the entry at the next index. Registering a name again reuses its index and resets the
 * entry's fields. Clearing an entry leaves a hole that lookups skip. Native entries, lookup of a
 * name by handler, invalid indexes and the capacity limit are covered too.
 */
#include <gtest/gtest.h>

#include <string>

#include "registry/registry.h"

namespace zal {
namespace {

void handler_a(Node*) {}
void handler_b(Node*) {}

class RegistryOps : public ::testing::Test {
protected:
    // The registry is global, so it is cleared on both sides to keep each test independent of run
    // order.
    void SetUp() override { registry_clear_all(); }
    void TearDown() override { registry_clear_all(); }
};

TEST_F(RegistryOps, RegisterUpperCasesAndAppends) {
    int a = registry_register("runfile", handler_a);
    int b = registry_register("Other", handler_b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(registry_count(), 2);
    EXPECT_STREQ(registry_entry(a).name, "RUNFILE");
    EXPECT_EQ(registry_entry(a).hash, name_hash("RUNFILE"));
    EXPECT_EQ(registry_entry(a).handler, handler_a);
    // Handler entries get standard_decl 1; the native entry below gets 0.
    EXPECT_EQ(registry_entry(a).standard_decl, 1);
    EXPECT_EQ(registry_lookup_name("RUNFILE"), a);
    EXPECT_EQ(registry_lookup_name("RunFile"), a);
    EXPECT_EQ(registry_lookup(name_hash("OTHER")), b);
}

TEST_F(RegistryOps, KindsSetTheirFields) {
    int f = registry_register_fixed("mid", handler_a, 3, 1);
    // The plain variable form gets no result; the _result form takes the result count as its last
    // argument.
    int v = registry_register_variable("list", handler_a, 1, 1);
    int r = registry_register_variable_result("count", handler_a, 1, 1, 1);
    EXPECT_EQ(registry_entry(f).arg_count, 3);
    EXPECT_EQ(registry_entry(f).results, 1);
    EXPECT_EQ(registry_entry(f).variable_args, 0);
    EXPECT_EQ(registry_entry(v).variable_args, 1);
    EXPECT_EQ(registry_entry(v).stack_mark, 1);
    EXPECT_EQ(registry_entry(v).results, 0);
    EXPECT_EQ(registry_entry(r).results, 1);
}

TEST_F(RegistryOps, ReRegistrationKeepsIndexAndClearsFields) {
    registry_register("first", handler_a);
    // The native entry sits at index 1 between two handler entries, so the test can check that
    // replacing it does not move "last".
    int n = registry_register_native("MessageBeep", "coredll.dll", "MessageBeep", 1, 1, 0, 0);
    registry_register("last", handler_a);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(registry_entry(n).library, "coredll.dll");
    EXPECT_EQ(registry_entry(n).standard_decl, 0);

    // Lookup ignores case, so "messagebeep" finds the entry made for "MessageBeep". Every native
    // field is reset, not only the fields the new kind sets.
    int again = registry_register_fixed("messagebeep", handler_b, 2, 0);
    EXPECT_EQ(again, n);
    EXPECT_EQ(registry_count(), 3);
    const RegistryEntry& e = registry_entry(n);
    EXPECT_EQ(e.library, nullptr);
    EXPECT_EQ(e.function, nullptr);
    EXPECT_EQ(e.handler, handler_b);
    EXPECT_EQ(e.arg_count, 2);
    EXPECT_EQ(e.results, 0);
    EXPECT_EQ(e.standard_decl, 1);
}

TEST_F(RegistryOps, NativeEntryHoldsCopiesAndNoHandler) {
    std::string library = "mylib.dll";
    std::string function = "DoIt";
    int n = registry_register_native("doit", library, function, 4, 0, 1, 1);
    // Changing the caller's strings after registration shows that the entry holds its own copies.
    library[0] = 'X';
    function[0] = 'X';
    const RegistryEntry& e = registry_entry(n);
    EXPECT_STREQ(e.library, "mylib.dll");
    EXPECT_STREQ(e.function, "DoIt");
    EXPECT_EQ(e.handler, nullptr);
    EXPECT_EQ(e.arg_count, 4);
    EXPECT_EQ(e.results, 0);
    EXPECT_EQ(e.wide_api, 1);
    EXPECT_EQ(e.native_function, nullptr);
    EXPECT_EQ(e.native_procedure, nullptr);
}

TEST_F(RegistryOps, LookupOfAbsentHashIsNotFound) {
    registry_register("present", handler_a);
    EXPECT_EQ(registry_lookup(name_hash("ABSENT")), kRegistryNotFound);
    EXPECT_EQ(registry_lookup_name("absent"), kRegistryNotFound);
}

TEST_F(RegistryOps, ClearedEntryIsNotFoundAndKeepsItsPlace) {
    registry_register("a", handler_a);
    int b = registry_register("b", handler_a);
    registry_register("c", handler_a);
    registry_clear_entry(b);
    EXPECT_EQ(registry_count(), 3);
    EXPECT_EQ(registry_lookup_name("B"), kRegistryNotFound);
    // Clearing nulls the name but keeps standard_decl, and the count does not shrink, so later
    // indexes stay valid.
    EXPECT_EQ(registry_entry(b).name, nullptr);
    EXPECT_EQ(registry_entry(b).standard_decl, 1);
    EXPECT_EQ(registry_lookup_name("C"), 2);
    // A later registration of the name gets a new index, as a scan would.
    EXPECT_EQ(registry_register("b", handler_b), 3);
    EXPECT_EQ(registry_lookup_name("b"), 3);
    // A cleared entry holds hash 0; the lowest one answers a lookup of 0.
    registry_clear_entry(0);
    // Entries 0 and 1 are both cleared now, so the answer is 0 rather than 1.
    EXPECT_EQ(registry_lookup(0), 0);
}

TEST_F(RegistryOps, ClearAllEmptiesTheRegistry) {
    registry_register("a", handler_a);
    registry_register("b", handler_a);
    registry_clear_all();
    EXPECT_EQ(registry_count(), 0);
    EXPECT_EQ(registry_lookup_name("A"), kRegistryNotFound);
    // After clearing all entries, indexes start again from 0.
    EXPECT_EQ(registry_register("b", handler_a), 0);
}

TEST_F(RegistryOps, InvalidIndexesAreHarmless) {
    registry_register("a", handler_a);
    // -1, one past the last entry and a value far past capacity are all invalid. Reading one gives
    // an empty entry and clearing one changes nothing.
    for (int index : {-1, 1, 100000}) {
        EXPECT_FALSE(registry_valid_index(index));
        EXPECT_EQ(registry_entry(index).name, nullptr);
        EXPECT_EQ(registry_entry(index).handler, nullptr);
        registry_clear_entry(index);
    }
    EXPECT_EQ(registry_count(), 1);
}

TEST_F(RegistryOps, NameOfHandlerIsTheFirstEntryWithIt) {
    registry_register("<<", handler_a);
    registry_register("shl", handler_a);
    // Lookup by handler returns the earliest registration, so "<<" wins over "shl"; a null handler
    // matches nothing.
    EXPECT_STREQ(registry_name_of_handler(handler_a), "<<");
    EXPECT_EQ(registry_name_of_handler(handler_b), nullptr);
    EXPECT_EQ(registry_name_of_handler(nullptr), nullptr);
}

TEST_F(RegistryOps, FullRegistryRefusesNewNamesButStillReplaces) {
    // Fills every slot with distinct names N0 to N(capacity - 1).
    for (int i = 0; i < kRegistryCapacity; ++i)
        ASSERT_EQ(registry_register("N" + std::to_string(i), handler_a), i);
    testing::internal::CaptureStderr();
    // A new name on a full registry fails with kRegistryNotFound and writes a message naming the
    // upper-cased name to standard error.
    EXPECT_EQ(registry_register_native("extra", "lib", "fn", 0, 0, 0, 1), kRegistryNotFound);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("registry is full"), std::string::npos) << message;
    EXPECT_NE(message.find("EXTRA"), std::string::npos) << message;
    EXPECT_EQ(registry_count(), kRegistryCapacity);
    // "n7" upper-cases to the existing "N7", so replacing it still works at index 7 while the
    // registry is full.
    EXPECT_EQ(registry_register_fixed("n7", handler_b, 1, 1), 7);
}

}  // namespace
}  // namespace zal
