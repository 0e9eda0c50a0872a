/*
 * Wraps a C library FILE* opened with the handheld's mode strings. The operating-system stream is
 * always opened as bytes, and this class does the text-mode line-end translation itself. open
 * validates the mode and refuses folders. read, write and read_line either pass straight to stdio
 * or translate CR LF. close can be called more than once, frees the getline buffer, and leaves
 * file_ null; every method checks file_ first.
 */
#include "platform/file_stream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace zal {

namespace {

// The mode for the operating system: first letter, '+', close-on-exec.
// Text and binary streams are both opened as bytes; text mode is ours.
bool parse_mode(std::string_view mode, std::string& os_mode, bool& text) {
    // The first letter must be r, w or a, and any letter after it other than '+', 'b' or 't'
    // rejects the mode. Text mode is the default, and the last 'b' or 't' wins. For example, "rb+"
    // gives "r+e" in binary mode.
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    bool plus = false;
    text = true;
    for (char c : mode.substr(1)) {
        if (c == '+') plus = true;
        else if (c == 'b') text = false;
        else if (c == 't') text = true;
        else return false;
    }
    os_mode.assign(1, mode[0]);
    if (plus) os_mode += '+';
    os_mode += 'e';
    return true;
}

}  // namespace

std::unique_ptr<FileStream> FileStream::open(const std::string& path, std::string_view mode) {
    std::string os_mode;
    bool text = false;
    if (!parse_mode(mode, os_mode, text)) return nullptr;
    FILE* f = std::fopen(path.c_str(), os_mode.c_str());
    if (!f) return nullptr;
    struct stat st;
    // Opening a folder with fopen can succeed on Linux, so fstat is used to catch that case.
    if (::fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {   // a folder is not a file to read
        std::fclose(f);
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(f, text));
}

FileStream::~FileStream() { close(); }

size_t FileStream::read(char* out, size_t bytes) {
    if (!file_) return 0;
    if (!text_) return std::fread(out, 1, bytes, file_);
    size_t got = 0;
    while (got < bytes) {
        int c = getc_unlocked(file_);
        if (c == EOF) break;
        // A lone CR, or a CR at the end of the file, is kept. For example, "a\r\nb\rc" reads as
        // "a\nb\rc".
        if (c == '\r') {
            int next = getc_unlocked(file_);
            if (next == '\n') c = '\n';
            else if (next != EOF) ungetc(next, file_);
        }
        out[got++] = static_cast<char>(c);
    }
    return got;
}

size_t FileStream::write(const char* data, size_t bytes) {
    if (!file_) return 0;
    if (!text_) return std::fwrite(data, 1, bytes, file_);
    size_t done = 0;
    while (done < bytes) {
        const char* lf = static_cast<const char*>(std::memchr(data + done, '\n', bytes - done));
        // `run` is the count of bytes before the next LF, or all the remaining bytes when there is
        // none.
        size_t run = (lf ? static_cast<size_t>(lf - data) : bytes) - done;
        if (std::fwrite(data + done, 1, run, file_) != run) return done;
        done += run;
        if (!lf) break;
        if (std::fwrite("\r\n", 1, 2, file_) != 2) return done;
        // The LF counts as one source byte even though two bytes were written. On a failed fwrite,
        // the return value is the number of source bytes completed before the failing run.
        ++done;
    }
    return done;
}

bool FileStream::read_line(std::string& line) {
    if (!file_) return false;
    // getline reuses and grows line_buffer_ across calls, and close frees it.
    ssize_t n = getline(&line_buffer_, &line_capacity_, file_);
    if (n < 0) return false;
    size_t length = static_cast<size_t>(n);
    // Only the line's final CR LF becomes LF; CRs inside the line are untouched.
    if (text_ && length >= 2 && line_buffer_[length - 1] == '\n' && line_buffer_[length - 2] == '\r') {
        line_buffer_[length - 2] = '\n';
        --length;
    }
    line.assign(line_buffer_, length);
    return true;
}

bool FileStream::at_end() {
    if (!file_) return true;
    int c = getc_unlocked(file_);
    if (c == EOF) return true;
    // The peeked byte is pushed back. At the end of the file, getc has already set the end-of-file
    // indicator.
    ungetc(c, file_);
    return false;
}

bool FileStream::eof() const { return !file_ || std::feof(file_); }
bool FileStream::error() const { return !file_ || std::ferror(file_); }
int FileStream::flush() { return file_ && std::fflush(file_) == 0 ? 0 : EOF; }
int64_t FileStream::tell() { return file_ ? static_cast<int64_t>(ftello(file_)) : -1; }

int FileStream::seek(int64_t offset, int origin) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!file_ || origin < 0 || origin > 2) return -1;
    // origin 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END; anything else fails before this
    // table is reached.
    return fseeko(file_, static_cast<off_t>(offset), whence[origin]) == 0 ? 0 : -1;
}

int FileStream::close() {
    int result = 0;
    // Because file_ is nulled, a second close, including the one in the destructor, returns 0 and
    // does nothing.
    if (file_) result = std::fclose(file_) == 0 ? 0 : EOF;
    file_ = nullptr;
    std::free(line_buffer_);
    line_buffer_ = nullptr;
    line_capacity_ = 0;
    return result;
}

}  // namespace zal
