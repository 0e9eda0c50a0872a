// Every routine of the file, package and device lists pops exactly the
// arguments its registry entry gives and pushes exactly its results,
// whatever the arguments hold (run in a fresh folder, since some write).
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/builtin_registration.h"
#include "registry/builtin_bind.h"
#include "registry/registry.h"
#include "lib_fixture.h"
#include "unit/platform/temp_folder.h"

namespace zal::libtest {
namespace {

class FileBindings : public LibTest {
protected:
    TempFolder temp;
    char saved_dir[4096] = {};
    void SetUp() override {
        LibTest::SetUp();
        registry_clear_all();
        register_builtins();
        ASSERT_NE(getcwd(saved_dir, sizeof saved_dir), nullptr);
        ASSERT_EQ(chdir(temp.path().c_str()), 0);
        setenv("ZAL_REGISTRY", temp.path().c_str(), 1);
        setenv("ZAL_ROOT", temp.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ZAL_REGISTRY");
        unsetenv("ZAL_ROOT");
        EXPECT_EQ(chdir(saved_dir), 0);
        registry_clear_all();
        LibTest::TearDown();
    }
};

TEST_F(FileBindings, StackStaysBalanced) {
    const std::vector<Arg> fillers[] = {
        {num(1), num(2), num(3), num(4)},
        {str("ab"), str("b"), str("1"), str("x")},
        {wstr("ab"), wstr("b"), wstr("%d"), wstr("0")},
        {var("S$"), str(""), num(-1), str("")},
    };
    for (auto bindings : {files_builtin_bindings, package_builtin_bindings, device_builtin_bindings}) {
        for (const BuiltinBinding* b = bindings(); b->name != nullptr; ++b) {
            if (std::strcmp(b->name, "reset") == 0) continue;   // ends the process
            for (const std::vector<Arg>& filler : fillers) {
                set_text("S$", "text");
                expect_balanced_call(*b, filler);
            }
        }
    }
}

}  // namespace
}  // namespace zal::libtest
