// Shared helpers of the compiler tests: a load with a captured reporter,
// and token lists written as "TEXT@line:column" lines.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "compiler/compile_load.h"
#include "compiler/defines.h"
#include "compiler/preprocessor.h"

namespace zal::test {

// Bundles one Diagnostics sink with one CompileLoad that reports into it. The constructor resets
// the load, so each TestLoad starts with no tokens.
struct TestLoad {
    Diagnostics diag;
    CompileLoad load;

    TestLoad() {
        // No publish callback is set, so the tests read what was reported from diag.error_text and
        // diag.errors.
        diag.publish_error_text = nullptr;
        // The load keeps a pointer to this object's own diag. A default copy of a TestLoad would
        // still point at the original diag.
        load.diag = &diag;
        reset_compile_load(load, 1);
    }
    // Drops the defines held for the load. Those made under #globals outlive this call, as
    // UndefAndPersistence shows.
    ~TestLoad() { release_load_defines(); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Token* t = load.tokens.first; t; t = t->next) out.emplace_back(t->view());
        return out;
    }
    // "TEXT@line:column" per token.
    std::vector<std::string> positioned() const {
        std::vector<std::string> out;
        // Tokens form a singly linked list from tokens.first. Line and column are the ones
        // recorded for each token, so expanded or included tokens show where they were placed.
        for (const Token* t = load.tokens.first; t; t = t->next)
            out.push_back(std::string(t->view()) + "@" + std::to_string(t->line) + ":" + std::to_string(t->column));
        return out;
    }
    std::vector<std::string> parse(const std::string& text, const char* file = nullptr) {
        parse_source(load, file, text, 0, -1, -1, 1);
        return texts();
    }
};

// A temporary folder that ZAL_ROOT points at while it lives.
struct TempRoot {
    std::filesystem::path dir;
    TempRoot() {
        // The process id plus a counter shared across the process gives each folder a distinct
        // name, both across parallel test processes and for several TempRoots inside one process.
        dir = std::filesystem::temp_directory_path() / ("zal-compiler-test-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(counter()++));
        std::filesystem::create_directories(dir);
        ::setenv("ZAL_ROOT", (dir.string() + "/").c_str(), 1);
    }
    ~TempRoot() {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing inside the destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const std::string& relative, const std::string& text) {
        std::filesystem::path p = dir / relative;
        // Parent folders are created first, so paths such as "Lib/util.zal" work. The returned
        // full path can be used as the including file's name.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    static int& counter() {
        // A function-local static, so every TempRoot in the process draws from the same counter.
        static int n = 0;
        return n;
    }
};

}  // namespace zal::test
