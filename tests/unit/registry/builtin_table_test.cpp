/*
 * Tests the table of built-in registrations. register_builtins fills the registry with
 * kBuiltinRegistrations entries in 23 families at fixed, consecutive indexes. Each entry carries
 * the handler and argument flags of its kind, and every name in the core, VM and host binding
 * lists must name an available entry. The fixture clears the registry before and after each test,
 * so each test starts from a freshly registered table. Lookups go by name through
 * registry_lookup_name, which ignores case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "registry/builtin_bind.h"
#include "registry/builtin_table.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "vm/builtin_standin.h"

namespace zal {
namespace {

class Builtins : public ::testing::Test {
protected:
    void SetUp() override {
        registry_clear_all();
        register_builtins();
    }
    void TearDown() override { registry_clear_all(); }

    // Looks an entry up by name and reports the name when it is missing.
    static const RegistryEntry& entry(const char* name) {
        int index = registry_lookup_name(name);
        EXPECT_NE(index, kRegistryNotFound) << name;
        return registry_entry(index);
    }
};

TEST_F(Builtins, MakesEveryRegistrationOnce) {
    size_t rows = 0;
    // The family rows together must account for every registration, with none made outside a
    // family.
    for (const BuiltinFamily& family : builtin_families()) rows += family.rows.size();
    EXPECT_EQ(rows, static_cast<size_t>(kBuiltinRegistrations));
    EXPECT_EQ(builtin_families().size(), 23u);
    // No two names share a hash, so every registration has its own entry.
    EXPECT_EQ(registry_count(), kBuiltinRegistrations);
}

TEST_F(Builtins, FamiliesKeepTheirIndexes) {
    struct FamilySpan {
        const char* title;
        const char* first;
        int first_index;
        const char* last;
        int last_index;
    };
    // Each family's first and last names pin its index range, and its row count must equal last -
    // first + 1. For example, Lists spans 220 to 243, which is 24 rows. Each range starts one past
    // the previous, so the families leave no gaps.
    const FamilySpan spans[] = {
        {"Control keywords, declarations, program control", "IF", 0, "freeasm", 61},
        {"Assignment, comparison and internal operations", "=", 62, "__offsetvar", 79},
        {"Parameter stack, memory, structures, arrays and variables", "countstack", 80, "mmid", 131},
        {"Classes and objects", "__class", 132, "class", 146},
        {"Message processing", "handlemessage", 147, "processmessages", 148},
        {"Arithmetic, logic and bit operators", "+", 149, "~", 177},
        {"Mathematics", "abs", 178, "wrap", 219},
        {"Lists", "list", 220, "ltype", 243},
        {"Enumerations and conversions", "applications", 244, "stringtomatrix", 261},
        {"Raw memory access", "setint", 262, "fill", 271},
        {"Strings and characters", "isvalid", 272, "change", 332},
        {"System, dialogs and files", "tick", 333, "fsetpos", 359},
        {"Windows, forms, menus and controls", "newform", 360, "RGB", 409},
        {"Game display, drawing and fonts", "g_init", 410, "g_cachetext", 457},
        {"Sprites, collision, physics and maps", "rendersprites", 458, "spritevellimithigh", 631},
        {"Particles and paths", "newparticle", 632, "renderpaths", 675},
        {"Surfaces", "newsurface", 676, "clonesurface", 690},
        {"Geometry helpers", "distance", 691, "toiso", 704},
        {"Sound", "s_init", 705, "freesound", 722},
        {"COM automation and ActiveX", "CreateCOMObject", 723, "SafeArrayDestroy", 748},
        {"Regular expressions", "match", 749, "subexp", 752},
        {"Device information", "soundex", 753, "device", 756},
        {"Package archives", "openpackage", 757, "packagefilesize", 770},
    };
    auto families = builtin_families();
    ASSERT_EQ(families.size(), std::size(spans));
    for (size_t i = 0; i < families.size(); ++i) {
        const FamilySpan& s = spans[i];
        EXPECT_STREQ(families[i].title, s.title);
        EXPECT_EQ(families[i].rows.size(), static_cast<size_t>(s.last_index - s.first_index + 1)) << s.title;
        EXPECT_EQ(registry_lookup_name(s.first), s.first_index) << s.first;
        EXPECT_EQ(registry_lookup_name(s.last), s.last_index) << s.last;
    }
}

// Compiler keywords have no handler, and variable-argument entries have arg_count 0. The rows give
// the remaining flags exactly as stored.
TEST_F(Builtins, EntriesHaveTheFlagsOfTheirKind) {
    struct Expected {
        const char* name;
        bool handler;
        int arg_count, results, variable_args, stack_mark;
    };
    const Expected cases[] = {
        // compiler keywords
        {"IF", false, 0, 0, 1, 0},
        {"CASE", false, 0, 0, 1, 0},
        {"RETURN", false, 0, 0, 1, 1},
        {"ELSE", false, 0, 0, 0, 0},
        {"FINALLY", false, 0, 0, 0, 0},
        {"__enddecl2", false, 0, 0, 0, 0},
        // declarations with a handler
        {"LOCAL", true, 0, 0, 1, 1},
        {"STATIC", true, 0, 0, 1, 1},
        // operators
        {"=", true, 0, 0, 0, 0},
        {"__savesp", true, 0, 0, 0, 0},
        {"import", true, 7, 0, 0, 0},
        {"%", true, 0, 0, 0, 0},
        {"~", true, 0, 0, 0, 0},
        // variable-argument built-ins
        {"__MAKEMATRIX", true, 0, 1, 1, 1},
        {"push", true, 0, 0, 1, 1},
        {"sprintf", true, 0, 0, 1, 1},
        {"printf", true, 0, 1, 1, 1},
        {"validint", true, 0, 1, 1, 1},
        {"SafeArrayDestroy", true, 0, 1, 1, 1},
        // fixed-argument built-ins
        {"HALT", true, 0, 0, 0, 0},
        {"not", true, 1, 1, 0, 0},
        {"ptr", true, 1, 1, 0, 0},
        {"mid", true, 3, 1, 0, 0},
        {"find", true, 8, 1, 0, 0},
        {"setvar", true, 2, 0, 0, 0},
        {"rand", true, 0, 1, 0, 0},
        {"newcontrol", true, 10, 1, 0, 0},
        {"g_init", true, 8, 0, 0, 0},
        {"newparticle", true, 13, 1, 0, 0},
        {"drawsurfaceex", true, 23, 0, 0, 0},
        {"setlayer", true, 11, 0, 0, 0},
        {"spritex", true, 1, 1, 0, 0},
        {"setspritex", true, 2, 0, 0, 0},
        {"T", true, 2, 1, 0, 0},
        {"packagefilesize", true, 2, 1, 0, 0},
    };
    for (const Expected& c : cases) {
        const RegistryEntry& e = entry(c.name);
        EXPECT_EQ(e.handler != nullptr, c.handler) << c.name;
        EXPECT_EQ(e.arg_count, c.arg_count) << c.name;
        EXPECT_EQ(e.results, c.results) << c.name;
        EXPECT_EQ(e.variable_args, c.variable_args) << c.name;
        EXPECT_EQ(e.stack_mark, c.stack_mark) << c.name;
        // No built-in comes from a library, and each one carries the standard declaration flag.
        EXPECT_EQ(e.library, nullptr) << c.name;
        EXPECT_EQ(e.standard_decl, 1) << c.name;
    }
}

// Names are stored upper-cased, so a lookup in any case finds the same index.
TEST_F(Builtins, StoredNamesAreUpperCase) {
    EXPECT_STREQ(entry("g_RGB").name, "G_RGB");
    EXPECT_STREQ(entry("ReadWrite").name, "READWRITE");
    EXPECT_EQ(registry_lookup_name("RUNFILE"), registry_lookup_name("runfile"));
}

// Each pair is two entries with distinct indexes that share one handler.
TEST_F(Builtins, PartnersShareOneHandler) {
    const char* pairs[][2] = {
        {"shl", "<<"}, {"shr", ">>"}, {"^", "xor"}, {"ptr", "@"},
    };
    for (auto& pair : pairs) {
        EXPECT_NE(registry_lookup_name(pair[0]), registry_lookup_name(pair[1])) << pair[0];
        EXPECT_EQ(entry(pair[0]).handler, entry(pair[1]).handler) << pair[0];
    }
    // These names look alike but must keep separate handlers.
    EXPECT_NE(entry("UNPROTECT").handler, entry("PROTECT").handler);
}

// Registering a second time neither adds entries nor moves existing ones.
TEST_F(Builtins, RegisteringAgainKeepsEveryIndex) {
    int mid = registry_lookup_name("mid");
    int last = registry_lookup_name("packagefilesize");
    register_builtins();
    EXPECT_EQ(registry_count(), kBuiltinRegistrations);
    EXPECT_EQ(registry_lookup_name("mid"), mid);
    EXPECT_EQ(registry_lookup_name("packagefilesize"), last);
}

TEST_F(Builtins, AvailabilityFollowsTheRoutine) {
    // Keywords the compiler handles need no routine.
    EXPECT_TRUE(builtin_is_available(registry_lookup_name("IF")));
    EXPECT_TRUE(builtin_is_available(registry_lookup_name("__enddecl")));
    // An entry is available unless its handler is builtin_not_available, so keywords with no
    // handler count as available.
    for (int i = 0; i < registry_count(); ++i) {
        const RegistryEntry& e = registry_entry(i);
        EXPECT_EQ(builtin_is_available(i), e.handler != builtin_not_available) << e.name;
    }
    // Indexes outside 0 to registry_count() - 1 are not available.
    EXPECT_FALSE(builtin_is_available(-1));
    EXPECT_FALSE(builtin_is_available(registry_count()));
}

TEST_F(Builtins, ListingHasOneLinePerEntry) {
    char* text = nullptr;
    size_t size = 0;
    // Captures the listing in memory. Each line is the index, the upper-case name, and ok or
    // missing.
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    list_builtins(out);
    // The buffer from open_memstream is complete only after fclose and belongs to the caller, so
    // it is freed afterwards.
    std::fclose(out);
    std::string listing(text, size);
    std::free(text);

    size_t lines = 0;
    for (char c : listing) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(kBuiltinRegistrations));
    // rfind from position 0 checks that the listing starts with IF at index 0.
    EXPECT_EQ(listing.rfind("0 IF ok\n", 0), 0u);
    std::string mid_line = std::to_string(registry_lookup_name("mid")) + " MID " +
                           (builtin_is_available(registry_lookup_name("mid")) ? "ok" : "missing") + "\n";
    EXPECT_NE(listing.find(mid_line), std::string::npos);
}

// A binding under a name the registry does not know would never be used.
TEST_F(Builtins, EveryBindingNamesARegistryEntry) {
    // Each binding list ends with an entry whose name is null.
    for (const BuiltinBinding* list : {core_builtin_bindings(), vm_builtin_bindings(), host_builtin_bindings()}) {
        for (const BuiltinBinding* b = list; b->name != nullptr; ++b) {
            int index = registry_lookup_name(b->name);
            ASSERT_NE(index, kRegistryNotFound) << b->name;
            EXPECT_TRUE(builtin_is_available(index)) << b->name;
        }
    }
}

}  // namespace
}  // namespace zal
