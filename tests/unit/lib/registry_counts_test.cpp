// Every routine of this library pops exactly the arguments its registry
// entry gives and pushes exactly its results, whatever the arguments hold.
#include "registry/builtin_bind.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// The registry is cleared and refilled before each test, so lookups see only what
// register_builtins adds. It is cleared again afterwards, so later tests start without these
// entries.
class RegistryCounts : public LibTest {
protected:
    void SetUp() override {
        LibTest::SetUp();
        registry_clear_all();
        register_builtins();
    }
    void TearDown() override {
        registry_clear_all();
        LibTest::TearDown();
    }
};

TEST_F(RegistryCounts, StackStaysBalanced) {
    // Four rows of arguments are used: numbers, short texts, wide texts including a format string,
    // and a variable mixed with empty and negative values. Each library routine is called with
    // every row.
    const std::vector<Arg> fillers[] = {
        {num(1), num(2), num(3), num(4)},
        {str("ab"), str("b"), str("1"), str("x")},
        {wstr("ab"), wstr("b"), wstr("%d"), wstr("0")},
        {var("S$"), str(""), num(-1), str("")},
    };
    // The binding table ends at the first entry whose name is null.
    for (const BuiltinBinding* b = lib_builtin_bindings(); b->name != nullptr; ++b) {
        for (const std::vector<Arg>& filler : fillers) {
            // S$ is reset before each call because an earlier routine may have written into it.
            set_text("S$", "text");
            expect_balanced_call(*b, filler);
        }
    }
}

TEST_F(RegistryCounts, ResultsOfTheEditorsAndFormatters) {
    // These are the result counts registered per name; in this list only sprintf pushes no result.
    const std::pair<const char*, int> expected[] = {
        {"delete", 1}, {"insert", 1}, {"replace", 1}, {"change", 1}, {"strip", 1},
        {"sprintf", 0}, {"printf", 1}, {"soundex", 1},
    };
    for (auto [name, results] : expected)
        EXPECT_EQ(registry_entry(registry_lookup_name(name)).results, results) << name;
}

}  // namespace
}  // namespace zal::libtest
