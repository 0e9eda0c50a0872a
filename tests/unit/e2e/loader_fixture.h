// A process set up as start-up does (registry, shared variables) with a
// temporary root folder, and helpers to write programs and read results.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "core/core_hooks.h"
#include "core/scope.h"
#include "host/loader.h"
#include "host/predefined_vars.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/operators.h"

namespace zal::test {

namespace fs = std::filesystem;

// The root folder is fixed for the process: one temporary root serves all.
// It is removed when the test program ends.
struct TestRoot {
    fs::path path;
    TestRoot() {
        char tmpl[] = "/tmp/zal-e2e-XXXXXX";
        path = mkdtemp(tmpl);
        setenv("ZAL_ROOT", (path.string() + "/").c_str(), 1);
    }
    ~TestRoot() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

inline const fs::path& test_root() {
    static const TestRoot root;
    return root.path;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_root();
        arena::init();
        install_core_hooks();
        static bool registered = false;
        if (!registered || registry_count() < kBuiltinRegistrations) {
            registry_clear_all();
            register_builtins();
            add_platform_define();
            create_predefined_variables("", {});
            registered = true;
        }
        g_settings = StartupSettings{};
        for (const auto& entry : fs::directory_iterator(test_root())) fs::remove_all(entry.path());
    }

    std::string write(const std::string& name, const std::string& text) {
        fs::path p = test_root() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string read(const std::string& name) {
        std::ifstream in(test_root() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) { return fs::exists(test_root() / name); }

    // Value of a shared variable as text ("" when it does not exist).
    std::string shared(const char* name) {
        Var* v = g_shared_list ? find_in_list(g_shared_list, name) : nullptr;
        if (v == nullptr) return "";
        Value value = get_value(resolve_alias(v), nullptr);
        Cell c{};
        c.data = value.data;
        c.number = value.number;
        return cell_narrow_text(c);
    }
    void clear_shared(const char* name) {
        Var* v = g_shared_list ? find_in_list(g_shared_list, name) : nullptr;
        if (v) set_value(v, nullptr, 0, nullptr, 0);
    }
    App* load(const std::string& path, int mode = kRunTopLevel) {
        return load_program(path.c_str(), nullptr, false, mode);
    }
};

}  // namespace zal::test
