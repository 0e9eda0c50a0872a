// Load time of a generated 20,000-line program: compiled from its source
// (which also saves the compiled file), then loaded from the current
// compiled file. Prints the best of RUNS loads of each and their ratio.
// Build: ninja -C build load_bench; run: build/load_bench [runs [source|compiled]]
// (naming one path times only that one, for profiling).
#include <stdlib.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "core/core_hooks.h"
#include "generated_program.h"
#include "host/loader.h"
#include "host/predefined_vars.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/arena.h"

using namespace zal;
namespace fs = std::filesystem;

namespace {

double best_load_ms(const fs::path& source, bool from_source, int runs) {
    fs::path compiled = fs::path(source).replace_extension(".zac");
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (from_source) fs::remove(compiled);
        auto start = std::chrono::steady_clock::now();
        load_program(source.c_str(), nullptr, false, kRunTopLevel);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms < best) best = ms;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 7;
    char tmpl[] = "/tmp/zal-load-XXXXXX";
    fs::path root = mkdtemp(tmpl);
    setenv("ZAL_ROOT", (root.string() + "/").c_str(), 1);
    setenv("ZAL_HEADLESS", "1", 1);
    arena::init();
    install_core_hooks();
    register_builtins();
    add_platform_define();
    create_predefined_variables("", {});
    g_settings = StartupSettings{};
    g_settings.link_level = 0;

    fs::path source = root / "big.zal";
    std::ofstream(source, std::ios::binary)
        << zal::test::generated_functions(2000) << "PROC MAIN\r\n  LOADED% = 1;\r\nEND;\r\n";
    std::string only = argc > 2 ? argv[2] : "";
    double compile = best_load_ms(source, true, only == "compiled" ? 1 : runs);
    double load = best_load_ms(source, false, only == "source" ? 1 : runs);
    std::printf("20,000 lines: from source %.1f ms, from compiled file %.1f ms, ratio %.2f\n", compile, load,
                compile / load);
    fs::remove_all(root);
    return 0;
}
