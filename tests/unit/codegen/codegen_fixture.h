// Source text through the preprocessor, the processing pass, the linker
// and the node builder into a program image; its listing with node
// addresses written as @index, and runs of its entry procedure.
#pragma once
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>
#include "compiler/linker.h"
#include "compiler/node_builder.h"
#include "compiler/preprocessor.h"
#include "compiler/processor.h"
#include "core/core_hooks.h"
#include "core/scope.h"
#include "debug/listing.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/runtime_error.h"
#include "../compiler/compiler_fixture.h"

namespace zal::test {

// Prepares the global machine for one Build: the arena and core hooks are set up and vm is
// replaced on every call, but the registry is cleared and the builtins registered only on the
// first call in the process, so entries a test adds later, such as through
// registry_register_fixed, stay for the tests after it.
inline void setup_machine() {
    static bool registered = false;
    arena::init();
    install_core_hooks();
    vm = Machine{};
    g_error_switches.boxes_shown = false;
    if (!registered) {
        registry_clear_all();
        register_builtins();
        registered = true;
    }
}

struct Build : TestLoad {
    ProgramTables tables;
    App* app = nullptr;
    BuildResult result;
    BuildOptions options;
    bool defer = false;   // leave procedure bodies for their first call

    // vm is global, so a Build constructed later replaces the machine state that an earlier Build
    // in the same test was using.
    Build() { setup_machine(); }
    // vm.app is cleared before the App is freed, so the global machine is not left pointing at a
    // freed App.
    ~Build() {
        vm.app = nullptr;
        if (app && app_is_loaded(app)) app_free(app);
    }

    // link_level < 0: no link step.
    Build& compile(const std::string& source, bool optimize = false, int link_level = -1) {
        parse_source(load, "t.zal", source, 0, -1, -1, 1);
        process_tokens(load, tables, "t.zal", ProcessOptions{});
        // A negative link_level, the default, skips the linker; the tests that check removal pass
        // 0, 1 or 999.
        if (link_level >= 0) {
            LinkOptions link;
            link.link_level = link_level;
            link_program(*load.heap, load.tokens, "t.zal", link);
        }
        app = app_create("T", "\\", 0);
        options.diag = &diag;
        options.optimize = optimize;
        options.defer_bodies = defer;
        // vm.app points at this App only while build_program runs, as run() does around the
        // procedure; afterwards vm holds no App.
        vm.app = app;
        result = build_program("t.zal", app, load.tokens, tables, options);
        vm.app = nullptr;
        return *this;
    }

    // One line per node: "NAME prefix operand", addresses as @index.
    std::vector<std::string> listing() const {
        // Maps each node's address, formatted by %x in lowercase hex, to its list position; "0"
        // maps to -1, so a null address reads as @-1.
        std::map<std::string, int> index;
        int i = 0;
        char buf[16];
        for (const Node* n = app->first_node; n; n = n->next, ++i) {
            std::snprintf(buf, sizeof buf, "%x", arena::address_of(n));
            index[buf] = i;
        }
        index["0"] = -1;
        std::vector<std::string> out;
        static const std::regex address("0[xX]([0-9a-fA-F]+)");
        static const std::regex blanks(" +");
        for (const Node* n = app->first_node; n; n = n->next) {
            std::string line = listing_line(n);
            // Text up to the first '|' is dropped; if there is none, npos + 1 wraps to 0 and the
            // whole line is kept.
            line = line.substr(line.find('|') + 1);
            std::string masked;
            auto begin = std::sregex_iterator(line.begin(), line.end(), address);
            size_t last = 0;
            for (auto it = begin; it != std::sregex_iterator(); ++it) {
                masked += line.substr(last, static_cast<size_t>(it->position()) - last);
                std::string hex = it->str(1);
                // Hex digits are lowercased to match the %x keys; an address that belongs to no
                // node becomes @?.
                for (char& c : hex) c = static_cast<char>(std::tolower(c));
                auto found = index.find(hex);
                masked += found == index.end() ? "@?" : "@" + std::to_string(found->second);
                last = static_cast<size_t>(it->position() + it->length());
            }
            masked += line.substr(last);
            // Runs of spaces become one and both ends are trimmed, so the column widths of
            // listing_line do not reach the goldens.
            masked = std::regex_replace(masked, blanks, " ");
            while (!masked.empty() && masked.front() == ' ') masked.erase(masked.begin());
            while (!masked.empty() && masked.back() == ' ') masked.pop_back();
            out.push_back(masked);
        }
        return out;
    }
    std::string joined_listing() const {
        std::string out;
        // Every line, the last one too, ends in a newline.
        for (const std::string& l : listing()) out += l + "\n";
        return out;
    }

    // Runs the entry with the global list as its scope, so the test can
    // read the variables it left.
    void run() {
        // ASSERT returns from run() at once when the build gave no entry procedure.
        ASSERT_TRUE(result.entry) << diag.error_text;
        vm.app = app;
        vm.local_scope = app->globals;
        run_procedure(app, result.entry, app->globals);
        vm.app = nullptr;
    }
    double number(const char* name) const {
        Var* v = find_in_list(app->globals, name);
        // A variable that does not exist reads as -12345, which tests use to check that a
        // statement never ran.
        return v ? get_value(resolve_alias(v), nullptr).number : -12345;
    }
    std::string text(const char* name) const {
        Var* v = find_in_list(app->globals, name);
        if (!v) return "<missing>";
        Value value = get_value(resolve_alias(v), nullptr);
        // A value without data reads as "<number>".
        return value.data ? static_cast<const char*>(value.data) : "<number>";
    }
    // Returns 0 when no stack frame is open; tests expect 0 after a run to show that the stack is
    // balanced.
    uint32_t stack_depth() const { return app->stack_top ? app->stack_top->depth : 0; }
};

}  // namespace zal::test
