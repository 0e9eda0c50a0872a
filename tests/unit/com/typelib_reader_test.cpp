// Type-library files: the library scripts/make_typelib.py writes read back
// whole, member tables built from it, and damaged copies refused without
// reading outside the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/automation_object.h"
#include "com/com_guid.h"
#include "com/table_type_info.h"
#include "com/typelib_reader.h"
#include "platform/paths.h"

using namespace zal::com;

namespace {

// Beside this file; a relative file name is relative to the build folder.
std::string test_library_path() {
    // __FILE__ holds whatever path the compiler was given for this source, so it can be absolute
    // or relative; the test library sits in a data folder next to this file.
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path() / "data/zaltest.tlb";
    // Anchoring a relative path on the running executable's folder, not on the current directory,
    // lets the tests find the library wherever the runner is started from.
    if (here.is_relative()) here = std::filesystem::path(zal::executable_path()).parent_path() / here;
    return here.string();
}

// Reads the whole library as raw bytes. If the file cannot be opened, the stream yields nothing
// and the vector comes back empty, which the damage test checks before it loops.
std::vector<uint8_t> test_library_bytes() {
    std::ifstream in(test_library_path(), std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// `why` receives the reader's reason for refusing and is printed only if the read fails. The types
// are checked by position: 0 an enum, 1 an alias, 2 the IShape interface, and 3 a type that
// implements IShape.
TEST(TypeLibraryReader, ReadsEveryKindOfType) {
    LibraryTable lib;
    std::string why;
    ASSERT_TRUE(read_type_library(test_library_bytes(), lib, why)) << why;
    EXPECT_EQ(lib.name, u"ZalTypes");
    EXPECT_EQ(lib.doc, u"Types for the reader tests");
    EXPECT_EQ(guid_text(lib.guid), "{5A414C00-0003-4000-8000-0000000071B0}");
    ASSERT_EQ(lib.types.size(), 4u);

    const TypeTable& colour = lib.types[0];
    EXPECT_EQ(colour.kind, TKIND_ENUM);
    ASSERT_EQ(colour.vars.size(), 4u);
    EXPECT_EQ(colour.vars[2].name, u"Deep");
    EXPECT_EQ(colour.vars[2].value, -5);
    EXPECT_EQ(colour.vars[3].value, 100000000);   // kept in the custom-data table

    EXPECT_EQ(lib.types[1].kind, TKIND_ALIAS);
    EXPECT_EQ(lib.types[1].alias.vt, VT_I4);

    const TypeTable& shape = lib.types[2];
    EXPECT_EQ(shape.name, u"IShape");
    EXPECT_EQ(shape.doc, u"A shape");
    ASSERT_EQ(shape.funcs.size(), 5u);
    const FuncTable& resize = shape.funcs[1];
    EXPECT_EQ(resize.name, u"Resize");
    ASSERT_EQ(resize.params.size(), 2u);
    EXPECT_EQ(resize.params[0].type.vt, VT_USERDEFINED);
    // 1 is the position of the alias in lib.types, so user-defined parameter types point at other
    // types by index. The member-table test sees the same parameter as the alias's VT_I4.
    EXPECT_EQ(resize.params[0].type.user_type, 1);
    // Modifier flags are OR-ed onto the base type: a by-reference string here, and an array of
    // strings two lines below.
    EXPECT_EQ(resize.params[1].type.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(resize.params[1].name, u"label");
    EXPECT_EQ(shape.funcs[2].params[1].type.vt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(shape.funcs[3].kind, INVOKE_PROPERTYGET);
    EXPECT_EQ(shape.funcs[4].kind, INVOKE_PROPERTYPUT);
    ASSERT_EQ(shape.vars.size(), 1u);
    EXPECT_EQ(shape.vars[0].kind, VAR_DISPATCH);

    ASSERT_EQ(lib.types[3].impls.size(), 1u);
    // type_index 2 is IShape, lib.types[2], marked as the default interface.
    EXPECT_EQ(lib.types[3].impls[0].type_index, 2);
    EXPECT_EQ(lib.types[3].impls[0].flags, IMPLTYPEFLAG_FDEFAULT);
}

TEST(TypeLibraryReader, MemberTableOfTheCoclassResolvesUserTypes) {
    ITypeLib* lib = nullptr;
    ASSERT_EQ(load_type_library(test_library_path(), &lib), S_OK);
    ITypeInfo* shape = nullptr;
    // Index 3 is the type that implements IShape, not IShape itself. build_member_table is
    // expected to reach IShape's functions and variable through that implemented interface.
    ASSERT_EQ(lib->GetTypeInfo(3, &shape), S_OK);
    AutomationObject o;
    build_member_table(o, shape);
    EXPECT_EQ(o.funcs, 5);
    EXPECT_EQ(o.vars, 1);
    ASSERT_EQ(o.members.size(), 7u);
    // The library stores "Resize" but the lookup uses "resize", so find_member matches names
    // without regard to letter case.
    MemberEntry* resize = find_member(o, u"resize", INVOKE_FUNC);
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->params, (std::vector<VARTYPE>{VT_I4, VT_BYREF | VT_BSTR}));   // alias followed
    MemberEntry* paint = find_member(o, u"paint", INVOKE_FUNC);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->params, (std::vector<VARTYPE>{VT_I4, VT_ARRAY | VT_BSTR}));   // enum: its constants' type
    EXPECT_EQ(paint->result_type, VT_EMPTY);   // no result
    EXPECT_EQ(find_member(o, u"area", INVOKE_FUNC)->result_type, VT_R8);
    EXPECT_NE(find_member(o, u"sides", INVOKE_PROPERTYGET), nullptr);
    EXPECT_NE(find_member(o, u"sides", INVOKE_PROPERTYPUT), nullptr);
    // The type info is released before the library that handed it out.
    shape->Release();
    lib->Release();
    ITypeLib* none = nullptr;
    // A missing file gives TYPE_E_CANTLOADLIBRARY and leaves the out pointer null rather than half
    // set.
    EXPECT_EQ(load_type_library("/nonexistent/zal.tlb", &none), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(none, nullptr);
}

// This test makes two sweeps. Every prefix that is shorter than the file must be refused. Every
// copy with one byte overwritten must finish, whether it is accepted or refused, without reading
// past the buffer.
TEST(TypeLibraryReader, DamagedFilesAreRefusedNotOverread) {
    const std::vector<uint8_t> good = test_library_bytes();
    ASSERT_FALSE(good.empty());
    LibraryTable lib;
    std::string why;
    // n runs from 0 (empty input) to size-1, so even a copy that lacks only the last byte must be
    // refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(read_type_library(cut, lib, why)) << "cut at " << n;
    }
    // Every byte changed to values that make counts and offsets large,
    // negative or odd: each copy reads or is refused, within its bounds.
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80), uint8_t(0x01)}) {
            // Each attempt starts again from the good bytes, so exactly one byte differs from the
            // original.
            std::vector<uint8_t> bad = good;
            bad[i] = value;
            // The result is not checked because a changed byte, for example inside a name string,
            // can still leave a valid library. Only bounded reading is required, and lib and why
            // are simply overwritten on each call.
            read_type_library(bad, lib, why);
        }
}
