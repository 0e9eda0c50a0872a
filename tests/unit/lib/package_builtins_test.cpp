// The package built-ins on files: open, add, replace, delete, list, load,
// extract, save and close, passwords, and handles that name no package.
#include <fstream>
#include <sstream>

#include "core/list_element.h"
#include "core/list_ops.h"
#include "lib/package_handlers.h"
#include "lib_fixture.h"
#include "unit/platform/temp_folder.h"

namespace zal::libtest {
namespace {

class Packages : public LibTest {
protected:
    // Each test gets its own folder, and file maps a bare name into it.
    TempFolder temp;
    std::string file(const std::string& name) { return temp / name; }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next call.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) { return std::ifstream(file(name)).good(); }
    // Returns the handle number. The tests below show 0 when the file is refused, and an empty
    // password by default.
    double open(const std::string& name, const std::string& password = "") {
        return call(bi_openpackage, {str(file(name)), str(password)}).number;
    }
    // packagefiles fills the list L$ and returns its count. Elements are read as zero-terminated
    // strings, and the returned count must equal the list's length.
    std::vector<std::string> names(double p) {
        Out n = call(bi_packagefiles, {num(p), var("L$")});
        std::vector<std::string> out;
        Var* list = resolve_alias(find_variable("L$"));
        for (int i = 0; i < list_count(list); ++i) out.emplace_back(static_cast<const char*>(list_at(list, i)->data));
        EXPECT_EQ(n, N(static_cast<double>(out.size())));
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(Packages, OpenAddCloseAndReadBack) {
    write("one.txt", "first file");
    write("Two.TXT", std::string("se\0cond", 7));
    // Opening a file that does not exist still gives a handle, but closing without changes writes
    // nothing.
    double p = open("new.pkg");
    ASSERT_GT(p, 0);
    call(bi_closepackage, {num(p)});
    EXPECT_FALSE(exists("new.pkg")) << "nothing is written without changes";

    p = open("new.pkg");
    // Entries take the source file's name in lower case. The Ex form names the entry itself, and a
    // missing source file adds nothing.
    call(bi_addfiletopackage, {num(p), str(file("one.txt"))});
    call(bi_addfiletopackageex, {num(p), str(file("Two.TXT")), str("README.TXT")});
    call(bi_addfiletopackageex, {num(p), str(file("missing")), str("gone")});
    EXPECT_EQ(call(bi_packagechanged, {num(p)}), N(1));
    call(bi_closepackage, {num(p)});
    EXPECT_EQ(read("new.pkg").substr(0, 3), "PKG") << "no password: not scrambled";

    p = open("NEW.PKG");
    EXPECT_EQ(call(bi_packagechanged, {num(p)}), N(0));
    EXPECT_EQ(names(p), (Names{"one.txt", "readme.txt"}));
    // Lookups ignore case, and the size counts all 7 bytes.
    for (const char* name : {"readme.txt", "README.TXT", "ReadMe.txt"}) {
        EXPECT_EQ(call(bi_packagefileexists, {num(p), str(name)}), N(1)) << name;
        EXPECT_EQ(call(bi_packagefilesize, {num(p), str(name)}), N(7)) << name;
    }
    set_text("NAME$", "ReadMe.TXT");
    // The returned text stops at the first zero byte, while N$ gets the full size and NAME$ is
    // rewritten as the stored lower-case name.
    EXPECT_EQ(call(bi_loadpackagefile, {num(p), var("NAME$"), var("N$")}), T("se"));
    EXPECT_EQ(value_of("N$"), N(7));
    EXPECT_EQ(value_of("NAME$"), T("readme.txt")) << "the name is lower-cased in its variable";
    // A missing entry gives 0, and N$ is set to 0 as well.
    EXPECT_EQ(call(bi_loadpackagefile, {num(p), str("absent"), var("N$")}), N(0));
    EXPECT_EQ(value_of("N$"), N(0));
    EXPECT_EQ(call(bi_packagefileexists, {num(p), str("absent")}), N(0));
    EXPECT_EQ(call(bi_packagefilesize, {num(p), str("absent")}), N(0));
    call(bi_closepackage, {num(p)});
}

TEST_F(Packages, ReplaceDeleteAndWideLoad) {
    write("a", "AAAA");
    write("b", "BB");
    write("w", std::string("h\0i\0!", 5));
    double p = open("x.pkg");
    for (const char* name : {"a", "b", "w"}) call(bi_addfiletopackage, {num(p), str(file(name))});
    write("a", "new a");
    // Adding "a" again moves it to the end, and a delete matches "B" to "b".
    call(bi_addfiletopackage, {num(p), str(file("a"))});
    EXPECT_EQ(names(p), (Names{"b", "w", "a"}));
    call(bi_deletefilefrompackage, {num(p), str("B")});
    EXPECT_EQ(names(p), (Names{"w", "a"}));
    EXPECT_EQ(call(bi_loadpackagefile, {num(p), str("a"), var("N$")}), T("new a"));
    // The bytes are read as 16-bit characters. "h\0i\0" gives "hi", and the odd final byte still
    // yields the "!".
    EXPECT_EQ(call(bi_wloadpackagefile, {num(p), str("w"), var("N$")}), W("hi!"));
    EXPECT_EQ(value_of("N$"), N(5)) << "the size in bytes";
    call(bi_deletefilefrompackage, {num(p), str("absent")});
    EXPECT_EQ(names(p), (Names{"w", "a"}));
    call(bi_closepackage, {num(p)});
}

// With a password, the saved file no longer starts with PKG and its contents cannot be found in
// plain form. A wrong or empty password gives handle 0.
TEST_F(Packages, PasswordsScrambleAndAWrongOneIsRefused) {
    write("a", "secret contents");
    double p = open("s.pkg", "pw");
    call(bi_addfiletopackage, {num(p), str(file("a"))});
    call(bi_closepackage, {num(p)});
    EXPECT_NE(read("s.pkg").substr(0, 3), "PKG");
    EXPECT_EQ(read("s.pkg").find("secret"), std::string::npos);
    EXPECT_EQ(open("s.pkg", "wrong"), 0);
    EXPECT_EQ(open("s.pkg", ""), 0);
    p = open("s.pkg", "pw");
    ASSERT_GT(p, 0);
    EXPECT_EQ(call(bi_loadpackagefile, {num(p), str("a"), var("N$")}), T("secret contents"));
    // Saved elsewhere without a password; the changed mark stays for close.
    call(bi_savepackage, {num(p), str(file("copy.pkg")), num(0)});
    EXPECT_NE(read("copy.pkg").substr(0, 3), "PKG") << "the package's own password";
    call(bi_addfiletopackageex, {num(p), str(file("a")), str("b")});
    call(bi_savepackage, {num(p), num(0), str("other")});
    EXPECT_EQ(call(bi_packagechanged, {num(p)}), N(1));
    EXPECT_GT(open("s.pkg", "other"), 0);
    call(bi_closepackage, {num(p)});
    EXPECT_GT(open("s.pkg", "pw"), 0) << "closing saved with the package's own password";
    // Handle 0 saves an empty package, which is why it is excluded from the save in the handles
    // test.
    call(bi_savepackage, {num(0), str(file("empty.pkg")), str("")});
    EXPECT_EQ(read("empty.pkg"), std::string("PKG\x04\0\0\0", 7));
}

TEST_F(Packages, DamagedFilesAndUnsafeNamesAreRefused) {
    // cut.pkg claims 12 bytes of length field and records but holds 10, escape.pkg has the entry
    // name "..\x", and text.pkg has no magic. A refused file is left as it was.
    write("cut.pkg", std::string("PKG\x0c\0\0\0abc", 10));
    write("escape.pkg", std::string("PKG\x0d\0\0\0..\\x\x01\0\0\0\0data", 17));
    write("text.pkg", "just some text");
    for (const char* name : {"cut.pkg", "escape.pkg", "text.pkg"}) EXPECT_EQ(open(name), 0) << name;
    EXPECT_EQ(read("cut.pkg").size(), 10u) << "left as it was";

    write("a", "x");
    double p = open("n.pkg");
    // Every unsafe name is refused without setting changed, while a nested name with backslashes
    // is accepted and stored in lower case.
    for (const char* name : {"..\\up", "\\abs", "/abs", "c:\\x", "a\\..\\..\\b"})
        call(bi_addfiletopackageex, {num(p), str(file("a")), str(name)});
    EXPECT_EQ(names(p), Names{});
    EXPECT_EQ(call(bi_packagechanged, {num(p)}), N(0));
    call(bi_addfiletopackageex, {num(p), str(file("a")), str("Sub\\Ok.txt")});
    EXPECT_EQ(names(p), Names{"sub\\ok.txt"});
    call(bi_closepackage, {num(p)});
}

TEST_F(Packages, ExtractToTemporaryFilesAndToAPath) {
    // Extraction without a path writes temp.0, temp.1 and so on under ZAL_ROOT and returns the
    // path. The variable is unset at the end so that other tests do not see it.
    setenv("ZAL_ROOT", temp.path().c_str(), 1);
    write("a", "contents");
    double p = open("e.pkg");
    call(bi_addfiletopackage, {num(p), str(file("a"))});
    EXPECT_EQ(call(bi_extractfilefrompackage, {num(p), str("A")}), T(temp.path() + "/temp.0"));
    EXPECT_EQ(call(bi_extractfilefrompackage, {num(p), str("a")}), T(temp.path() + "/temp.1"));
    EXPECT_EQ(read("temp.1"), "contents");
    EXPECT_EQ(call(bi_extractfilefrompackage, {num(p), str("absent")}), N(0));
    call(bi_extractfilefrompackageex, {num(p), str("a"), str(file("out.txt"))});
    EXPECT_EQ(read("out.txt"), "contents");
    // A missing entry creates no output file.
    call(bi_extractfilefrompackageex, {num(p), str("absent"), str(file("none.txt"))});
    EXPECT_FALSE(exists("none.txt"));
    call(bi_closepackage, {num(p)});
    unsetenv("ZAL_ROOT");
}

TEST_F(Packages, UnknownHandlesDoNothing) {
    write("a", "x");
    double closed = open("h.pkg");
    call(bi_closepackage, {num(closed)});
    set_text("L$", "untouched");
    // A closed handle, 0, a number never issued and a fraction must all act as naming no package.
    // Queries give 0 or an empty list, and changing calls write no file.
    for (double h : {closed, 0.0, 4242.0, 1.5}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(call(bi_packagechanged, {num(h)}), N(0));
        EXPECT_EQ(call(bi_packagefileexists, {num(h), str("a")}), N(0));
        EXPECT_EQ(call(bi_packagefilesize, {num(h), str("a")}), N(0));
        EXPECT_EQ(names(h), Names{});
        EXPECT_EQ(call(bi_loadpackagefile, {num(h), str("a"), var("N$")}), N(0));
        EXPECT_EQ(call(bi_wloadpackagefile, {num(h), str("a"), var("N$")}), N(0));
        EXPECT_EQ(call(bi_extractfilefrompackage, {num(h), str("a")}), N(0));
        call(bi_addfiletopackage, {num(h), str(file("a"))});
        call(bi_deletefilefrompackage, {num(h), str("a")});
        call(bi_extractfilefrompackageex, {num(h), str("a"), str(file("out"))});
        call(bi_closepackage, {num(h)});
        if (h != 0) call(bi_savepackage, {num(h), str(file("saved.pkg")), str("")});
    }
    EXPECT_FALSE(exists("out"));
    EXPECT_FALSE(exists("saved.pkg"));
    EXPECT_FALSE(exists("h.pkg"));
}

}  // namespace
}  // namespace zal::libtest
