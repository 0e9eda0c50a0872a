// Every conversion routine pops exactly the arguments its registry entry
// gives and pushes exactly its results, whatever the arguments hold.
#include "host/builtin_registration.h"
#include "lib/convert_handlers.h"
#include "registry/builtin_bind.h"
#include "registry/registry.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// The registry is filled from the full set of built-ins, so each binding's name can be looked up
// with its argument and result counts; TearDown empties it again.
class ConvertCounts : public LibTest {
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

TEST_F(ConvertCounts, StackStaysBalanced) {
    // Each row gives four arguments of mixed kinds, and expect_balanced_call pushes only as many
    // as the routine's entry takes, or all four when it counts its arguments after a mark.
    const std::vector<Arg> fillers[] = {
        {num(1), num(2), num(3), num(4)},
        {str("a,b"), str(","), var("L$"), str("x")},
        {var("L$"), str(""), var("M$"), num(-1)},
        {var("L$"), num(1), var("L$"), num(2)},
        {wstr("a;b"), wstr(";"), var("S$"), wstr("0")},
    };
    // The binding table ends with an entry whose name is null.
    for (const BuiltinBinding* b = convert_builtin_bindings(); b->name != nullptr; ++b) {
        for (const std::vector<Arg>& filler : fillers) {
            // S$ and L$ are set again before every call because the previous routine may have
            // changed or freed them.
            set_text("S$", "text");
            call(bi_strtolist, {str("1,2,3"), str(","), var("L$")});
            expect_balanced_call(*b, filler);
        }
    }
}

}  // namespace
}  // namespace zal::libtest
