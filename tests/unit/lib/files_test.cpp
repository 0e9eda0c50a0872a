// Whole files, streams and path splitters, called as compiled code calls
// them, on files in a fresh folder.
#include <fstream>
#include <sstream>

#include "lib/files_handlers.h"
#include "lib_fixture.h"
#include "unit/platform/temp_folder.h"

namespace zal::libtest {
namespace {

// Each test works in its own temporary folder; write and read move raw bytes, and open returns the
// handle number from fopen, which is 0 on failure.
class Files : public LibTest {
protected:
    TempFolder temp;
    std::string file(const std::string& name) { return temp / name; }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    double open(const std::string& name, const char* mode) {
        Out h = call(bi_fopen, {str(file(name)), str(mode)});
        return h.number;
    }
};

// The file holds five bytes with a zero in the middle; the returned text stops at that zero
// ("ab"), but N$ gets all 5 bytes. A missing file gives "" and -1, an empty file "" and 0, and the
// name is matched without regard to case.
TEST_F(Files, LoadstrKeepsEveryByteAndTellsTheLength) {
    write("z.bin", std::string("ab\0cd", 5));
    EXPECT_EQ(call(bi_loadstr, {str(file("z.bin")), var("N$")}), T("ab"));
    EXPECT_EQ(value_of("N$"), N(5));
    EXPECT_EQ(call(bi_loadstr, {str(file("Z.BIN")), var("N$")}), T("ab")) << "case is ignored";
    EXPECT_EQ(call(bi_loadstr, {str(file("missing")), var("N$")}), T(""));
    EXPECT_EQ(value_of("N$"), N(-1));
    write("empty", "");
    EXPECT_EQ(call(bi_loadstr, {str(file("empty")), var("N$")}), T(""));
    EXPECT_EQ(value_of("N$"), N(0));
}

// A length of -1 writes the text without its terminator. Larger lengths are capped at the text's
// memory, terminator included, so 100 writes only 4 bytes.
TEST_F(Files, SavestrWritesTheGivenLengthWithinTheText) {
    struct Case {
        double length;
        std::string written;
    } cases[] = {
        {-1, "abc"},                     // no terminating zero
        {2, "ab"},
        {0, ""},
        {4, std::string("abc\0", 4)},    // the terminator is part of the text's memory
        {100, std::string("abc\0", 4)},  // never past it
    };
    for (const Case& c : cases) {
        set_text("S$", "abc");
        call(bi_savestr, {str(file("out.txt")), var("S$"), num(c.length)});
        EXPECT_EQ(read("out.txt"), c.written) << c.length;
    }
    // Saving into a folder that does not exist raises nothing and leaves nothing on the stack.
    call(bi_savestr, {str(file("no/such/folder/x")), str("abc"), num(-1)});   // skipped silently
}

// Each unit is written low byte first, so U+20AC becomes AC 20, and wloadstr's count in N$ is in
// units (3). A 3-byte file gives one unit because the odd last byte is dropped, and an 8-bit "hi"
// saved with length 1 writes one unit.
TEST_F(Files, WideFilesAreLittleEndianUnits) {
    set_wide("S$", "a\xe9\x80");   // U+20AC for 0x80
    call(bi_wsavestr, {str(file("w.txt")), var("S$"), num(-1)});
    EXPECT_EQ(read("w.txt"), std::string("a\0\xe9\0\xac\x20", 6));
    EXPECT_EQ(call(bi_wloadstr, {str(file("w.txt")), var("N$")}), W("a\xe9\x80"));
    EXPECT_EQ(value_of("N$"), N(3));
    write("odd.txt", std::string("x\0y", 3));   // the odd byte is not read
    EXPECT_EQ(call(bi_wloadstr, {str(file("odd.txt")), var("N$")}), W("x"));
    EXPECT_EQ(value_of("N$"), N(1));
    call(bi_wsavestr, {str(file("w2.txt")), str("hi"), num(1)});
    EXPECT_EQ(read("w2.txt"), std::string("h\0", 2));
    EXPECT_EQ(call(bi_wloadstr, {str(file("missing")), var("N$")}), W(""));
    EXPECT_EQ(value_of("N$"), N(-1));
}

// In the "r" and "rt" modes a CR LF pair ends a line, while a lone CR stays inside the line. In
// "rb" only LF ends a line, so the CR before it stays in the text. An empty line gives "", and a
// last line without LF is still returned.
TEST_F(Files, ReadstringLinesInTextAndBinaryMode) {
    const std::string contents = "one\r\ntwo\rX\n\nlast";
    write("lines.txt", contents);
    struct Case {
        const char* mode;
        std::vector<Out> lines;
    } cases[] = {
        {"r", {T("one"), T("two\rX"), T(""), T("last")}},
        {"rt", {T("one"), T("two\rX"), T(""), T("last")}},
        {"rb", {T("one\r"), T("two\rX"), T(""), T("last")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        double f = open("lines.txt", c.mode);
        ASSERT_GT(f, 0);
        for (const Out& line : c.lines) {
            EXPECT_EQ(call(bi_feof, {num(f)}), N(0));
            EXPECT_EQ(call(bi_readstring, {num(f)}), line);
        }
        // Once the end is reached, readstring answers the number 0 instead of a text.
        EXPECT_EQ(call(bi_feof, {num(f)}), N(1)) << "set right after the last line";
        EXPECT_EQ(call(bi_readstring, {num(f)}), N(0));
        call(bi_fclose, {num(f)});
    }
    // When the file ends with LF, end of file is set right after "b", and no extra empty line is
    // read.
    write("ends.txt", "a\nb\n");
    double f = open("ends.txt", "r");
    EXPECT_EQ(call(bi_readstring, {num(f)}), T("a"));
    EXPECT_EQ(call(bi_readstring, {num(f)}), T("b"));
    EXPECT_EQ(call(bi_feof, {num(f)}), N(1));
    call(bi_fclose, {num(f)});
}

// In "w" mode writestring ends its text with CR LF, and fwrite turns the LF in "x\ny" into CR LF
// as well, so 3 items are reported for 4 bytes on disk.
TEST_F(Files, TextModeWritesCrLfAndReadsItBack) {
    double f = open("t.txt", "w");
    call(bi_writestring, {num(f), str("first")});
    set_text("B$", "x\ny");
    EXPECT_EQ(call(bi_fwrite, {var("B$"), num(1), num(3), num(f)}), N(3));
    call(bi_fclose, {num(f)});
    EXPECT_EQ(read("t.txt"), "first\r\nx\r\ny");

    f = open("t.txt", "rb+");
    // Origin 2 seeks from the end, so the binary-mode writestring appends "z" with a bare LF.
    call(bi_fseek, {num(f), num(0), num(2)});
    call(bi_writestring, {num(f), str("z")});   // binary: LF alone
    call(bi_fclose, {num(f)});
    EXPECT_EQ(read("t.txt"), "first\r\nx\r\nyz\n");

    f = open("t.txt", "r");
    set_block("M$", std::string(20, '.'));
    // Count -20 is taken as 20. The 13-byte file comes in as 11 characters because each of its two
    // CR LF pairs becomes LF, and the twelfth byte of M$ keeps its '.'.
    EXPECT_EQ(call(bi_fread, {var("M$"), num(1), num(-20), num(f)}), N(11));   // |count|, CR LF read as LF
    EXPECT_EQ(std::string(static_cast<char*>(get_value(variable("M$"), nullptr).data), 12), "first\nx\nyz\n.");
    EXPECT_EQ(call(bi_ftell, {num(f)}), N(13)) << "positions count the bytes of the file";
    call(bi_fclose, {num(f)});
}

// fread counts whole items and stops at the buffer's size. A 4-byte block takes 4 one-byte items,
// but only one 3-byte item out of 5, and a null buffer takes nothing.
TEST_F(Files, ReadsAndWritesStayInsideTheBuffer) {
    write("big.bin", std::string(100, 'b'));
    double f = open("big.bin", "rb");
    set_block("M$", "1234");
    EXPECT_EQ(call(bi_fread, {var("M$"), num(1), num(100), num(f)}), N(4));
    EXPECT_EQ(call(bi_fread, {var("M$"), num(3), num(5), num(f)}), N(1)) << "whole items only";
    EXPECT_EQ(call(bi_fread, {num(0), num(1), num(5), num(f)}), N(0));
    call(bi_fclose, {num(f)});
    f = open("out.bin", "wb");
    set_block("M$", "abcd");
    // Size -2 is taken as 2, and 50 items are cut to the 2 that fit in 4 bytes. Unlike fread's
    // count, a negative fwrite count writes nothing.
    EXPECT_EQ(call(bi_fwrite, {var("M$"), num(-2), num(50), num(f)}), N(2)) << "|size|, no more than the block";
    EXPECT_EQ(call(bi_fwrite, {var("M$"), num(1), num(-3), num(f)}), N(0));
    call(bi_fclose, {num(f)});
    EXPECT_EQ(read("out.bin"), "abcd");
}

// Origins are 0 from the start, 1 from the current position and 2 from the end. fgetpos stores the
// position as a number in P$, and fsetpos reads it back.
TEST_F(Files, PositionsTellSeekAndGetSetPos) {
    write("p.bin", "0123456789");
    double f = open("p.bin", "rb");
    call(bi_fseek, {num(f), num(4), num(0)});
    EXPECT_EQ(call(bi_ftell, {num(f)}), N(4));
    EXPECT_EQ(call(bi_fgetpos, {num(f), var("P$")}), N(0));
    EXPECT_EQ(value_of("P$"), N(4));
    call(bi_fseek, {num(f), num(-2), num(2)});
    EXPECT_EQ(call(bi_readstring, {num(f)}), T("89"));
    // After reading "89" the position is 10, so -1 from the current position lands on 9.
    call(bi_fseek, {num(f), num(-1), num(1)});
    EXPECT_EQ(call(bi_readstring, {num(f)}), T("9"));
    EXPECT_EQ(call(bi_fsetpos, {num(f), var("P$")}), N(0));
    EXPECT_EQ(call(bi_feof, {num(f)}), N(0)) << "a seek clears the end-of-file indicator";
    EXPECT_EQ(call(bi_readstring, {num(f)}), T("456789"));
    call(bi_fseek, {num(f), num(1), num(7)});   // unknown origin: nothing
    // The seek with origin 7 is ignored, so the position stays at the end, 10.
    EXPECT_EQ(call(bi_ftell, {num(f)}), N(10));
    // A negative position is refused with -1.
    EXPECT_EQ(call(bi_fsetpos, {num(f), num(-5)}), N(-1));
    EXPECT_EQ(call(bi_fflush, {num(f)}), N(0));
    EXPECT_EQ(call(bi_ferror, {num(f)}), N(0));
    call(bi_fclose, {num(f)});
}

// fopen answers 0 for a missing file read with "r", an unknown mode letter, a valid letter
// followed by an unknown one, an empty mode, a missing folder, or a folder opened as a file.
TEST_F(Files, OpenFailsWithZero) {
    write("here.txt", "x");
    EXPECT_EQ(call(bi_fopen, {str(file("missing.txt")), str("r")}), N(0));
    EXPECT_EQ(call(bi_fopen, {str(file("here.txt")), str("q")}), N(0));
    EXPECT_EQ(call(bi_fopen, {str(file("here.txt")), str("rz")}), N(0));
    EXPECT_EQ(call(bi_fopen, {str(file("here.txt")), str("")}), N(0));
    EXPECT_EQ(call(bi_fopen, {str(file("no/dir/x")), str("w")}), N(0));
    EXPECT_EQ(call(bi_fopen, {str(temp.path()), str("r")}), N(0)) << "a folder";
}

// A handle of 0, a made-up one, a fraction, or one already closed.
TEST_F(Files, UnknownHandlesGiveTheFailureAnswer) {
    // For every bad handle, feof and ferror answer 1. fflush, ftell, fgetpos and fsetpos answer
    // -1. fread and fwrite answer 0, and readstring answers the number 0. writestring, fseek and
    // fclose push nothing. Neither P$ nor B$ is touched.
    write("x.txt", "data\n");
    double closed = open("x.txt", "r");
    call(bi_fclose, {num(closed)});
    set_text("B$", "buffer");
    set_number("P$", 7);
    for (double h : {0.0, closed, 987654.0, closed + 0.5, -1.0}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(call(bi_feof, {num(h)}), N(1));
        EXPECT_EQ(call(bi_ferror, {num(h)}), N(1));
        EXPECT_EQ(call(bi_fflush, {num(h)}), N(-1));
        EXPECT_EQ(call(bi_ftell, {num(h)}), N(-1));
        EXPECT_EQ(call(bi_fgetpos, {num(h), var("P$")}), N(-1));
        EXPECT_EQ(value_of("P$"), N(7));
        EXPECT_EQ(call(bi_fsetpos, {num(h), num(0)}), N(-1));
        EXPECT_EQ(call(bi_fread, {var("B$"), num(1), num(3), num(h)}), N(0));
        EXPECT_EQ(call(bi_fwrite, {var("B$"), num(1), num(3), num(h)}), N(0));
        EXPECT_EQ(call(bi_readstring, {num(h)}), N(0));
        EXPECT_EQ(call(bi_writestring, {num(h), str("x")}), Out{});
        EXPECT_EQ(call(bi_fseek, {num(h), num(0), num(0)}), Out{});
        EXPECT_EQ(call(bi_fclose, {num(h)}), Out{});
    }
    EXPECT_EQ(value_of("B$"), T("buffer"));
    // A closed handle's number is not reused, so a stale handle cannot reach the newly opened
    // file.
    double next = open("x.txt", "r");
    EXPECT_NE(next, closed) << "handles are not given out twice";
    EXPECT_EQ(call(bi_readstring, {num(next)}), T("data"));
    call(bi_fclose, {num(next)});
}

// Both '\\' and '/' count as separators. The path part keeps its trailing separator and is empty
// when there is none. The drive is the text up to and including the second backslash, or the whole
// path without one. The extension runs from the last dot anywhere in the path, even one in a
// folder name, and is the number 0 when there is no dot.
TEST_F(Files, PathSplitters) {
    struct Case {
        Handler routine;
        const char* path;
        Out result;
    } cases[] = {
        {bi_extractfilename, "\\My Documents\\a.txt", T("a.txt")},
        {bi_extractfilename, "a.txt", T("a.txt")},
        {bi_extractfilename, "\\dir\\", T("")},
        {bi_extractfilename, "/home/u/zal/x.zal", T("x.zal")},
        {bi_extractfilepath, "\\My Documents\\a.txt", T("\\My Documents\\")},
        {bi_extractfilepath, "a.txt", T("")},
        {bi_extractfilepath, "/home/u/data\\x.txt", T("/home/u/data\\")},
        {bi_extractfiledrive, "\\Storage Card\\data\\x.bin", T("\\Storage Card\\")},
        {bi_extractfiledrive, "\\x.bin", T("\\x.bin")},
        {bi_extractfiledrive, "x.bin", T("x.bin")},
        {bi_extractfileext, "\\dir.v2\\readme", T(".v2\\readme")},
        {bi_extractfileext, "\\a\\b.tar.gz", T(".gz")},
        {bi_extractfileext, "name.", T(".")},
        {bi_extractfileext, "\\dir\\readme", N(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.routine, {str(c.path)}), c.result) << c.path;
}

// fileexists and directoryexists give the same answer for every path. Files and folders are both
// found, case is ignored, '*' and '?' match, and a backslash after the folder works. A trailing
// '/', a wildcard inside a missing folder, or an empty path finds nothing.
TEST_F(Files, ExistenceIsAFindFirstSearch) {
    write("Report.TXT", "x");
    write("noext", "x");
    ASSERT_EQ(mkdir(file("Sub").c_str(), 0700), 0);
    struct Case {
        std::string path;
        double found;
    } cases[] = {
        {file("Report.TXT"), 1}, {file("report.txt"), 1}, {file("sub"), 1}, {temp.path() + "\\SUB", 1},
        {file("*.txt"), 1},      {file("rep?rt.*"), 1},   {file("*.*"), 1},  {file("no*"), 1},
        {file("*.doc"), 0},      {file("missing"), 0},    {file("sub/"), 0}, {file("x/*.txt"), 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(bi_fileexists, {str(c.path)}), N(c.found)) << c.path;
        EXPECT_EQ(call(bi_directoryexists, {str(c.path)}), N(c.found)) << c.path;
    }
}

}  // namespace
}  // namespace zal::libtest
