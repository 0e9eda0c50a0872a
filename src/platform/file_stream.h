// A stream of the C library opened with the handheld's mode texts. Without
// 'b' in the mode a stream is in text mode, as the handheld's C library
// made it: reading turns CR LF into LF, writing turns LF into CR LF.
// Positions (tell, seek) are always byte positions in the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zal {

class FileStream {
public:
    // Null when the mode is not a C library mode ("r", "w", "a", each
    // optionally with '+', 'b' or 't') or the file cannot be opened.
    // The path is an operating-system path.
    static std::unique_ptr<FileStream> open(const std::string& path, std::string_view mode);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool text_mode() const { return text_; }
    // Bytes read into out (at most `bytes`), after the text-mode translation.
    size_t read(char* out, size_t bytes);
    // Bytes of `data` written (LF counted once in text mode).
    size_t write(const char* data, size_t bytes);
    // The next line with its line end, translated; false at the end of the
    // file with nothing read.
    bool read_line(std::string& line);
    // True when the next read would find the end of the file; sets the
    // end-of-file indicator then, as a read would.
    bool at_end();
    bool eof() const;
    bool error() const;
    int flush();
    int64_t tell();
    // origin 0 start, 1 current, 2 end; 0 on success, -1 on failure.
    int seek(int64_t offset, int origin);
    int close();

private:
    explicit FileStream(FILE* file, bool text) : file_(file), text_(text) {}
    FILE* file_;
    bool text_;
    char* line_buffer_ = nullptr;
    size_t line_capacity_ = 0;
};

}  // namespace zal
