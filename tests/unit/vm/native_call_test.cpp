// API nodes whose declaration was made while no program was being built
// (import): the address is linked at the first call, and what cannot be
// linked is reported and yields 0.
#include "vm_fixture.h"
#include "vm/native_call.h"

namespace zal::testing {

// ERROR% starts empty and LASTERROR% exists, as the native call's error reporting uses them.
class NativeCallTest : public VmTest {
protected:
    Program p;
    Var* error = nullptr;
    void SetUp() override {
        VmTest::SetUp();
        error = create_variable(nullptr, "ERROR%", true);
        create_variable(nullptr, "LASTERROR%", true);
        set_value(error, nullptr, 0, nullptr, 0);
    }
    // MAIN: R$ = NAME(arguments...), run once; the printed boxes are returned.
    std::string call(const char* name, const char* library, const char* function, std::initializer_list<double> args) {
        // Registers NAME as a native with the library and export to link later; a negative index
        // means registration failed.
        int index = registry_register_native(name, library, function, static_cast<int>(args.size()), 1, 0, 1);
        EXPECT_GE(index, 0);
        Node* main = p.proc("MAIN(0,0)");
        for (double a : args) p.pushint(a);
        // The handler is chosen by argument count, and the index links the API node to its
        // registry entry.
        create_node(p.app, native_call_routine(static_cast<int>(args.size()), true, true), nullptr, index, nullptr,
                    NK_API, 0, 1, 1);
        p.store("R$");
        p.end();
        ::testing::internal::CaptureStdout();
        p.run(main);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(NativeCallTest, AnImportedFunctionIsLinkedAtItsFirstCall) {
    std::string shown = call("NTTWICE_LATE", "libzalnativetest.so", "nt_twice", {21});
    // nt_twice(21) gives 42, and nothing is printed.
    EXPECT_EQ(p.number("R$"), 42);
    EXPECT_EQ(shown, "");
}

TEST_F(NativeCallTest, AMissingExportIsReportedAtTheCallAndYieldsZero) {
    std::string shown = call("NTMISSING_LATE", "libzalnativetest.so", "nt_not_there", {5});
    // The missing export is reported only when called, and the result is 0.
    EXPECT_EQ(p.number("R$"), 0);
    EXPECT_NE(shown.find("Error linking function nt_not_there from library libzalnativetest.so"), std::string::npos)
        << shown;
}

TEST_F(NativeCallTest, AMissingLibraryIsReportedOnceWithItsName) {
    std::string first = call("NTGONE_A", "libzal-missing-for-test.so", "f", {});
    EXPECT_EQ(p.number("R$"), 0);
    EXPECT_NE(first.find("Cannot load library libzal-missing-for-test.so"), std::string::npos) << first;
    std::string second = call("NTGONE_B", "libzal-missing-for-test.so", "g", {});
    // A second entry on the same missing library prints nothing that names it.
    EXPECT_EQ(second.find("libzal-missing-for-test.so"), std::string::npos) << second;
}

TEST_F(NativeCallTest, RoutinesExistForZeroToSixteenArguments) {
    // Every count from 0 to kMaxNativeArguments has a routine, and the two flags choose different
    // routines; 17 has none.
    for (int n = 0; n <= kMaxNativeArguments; ++n) {
        EXPECT_NE(native_call_routine(n, true, true), nullptr);
        EXPECT_NE(native_call_routine(n, false, false), nullptr);
        EXPECT_NE(native_call_routine(n, true, true), native_call_routine(n, false, true));
    }
    EXPECT_EQ(native_call_routine(17, true, true), nullptr);
}

}  // namespace zal::testing
