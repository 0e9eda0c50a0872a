/*
 * POSIX file helpers that retry on EINTR. read_whole_file sizes its buffer from fstat and grows it
 * when the file is longer, and find_in_file scans a file in overlapping chunks. The three writers
 * share write_all and differ only in their open flags. write_file_atomic writes a uniquely named
 * temporary file beside the target, syncs it, then renames it over the target.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cerrno>

namespace zal {

namespace {

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without making
        // progress.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& contents) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Read straight into a buffer of the file's size; a file that grows
    // meanwhile is read on to its end.
    struct stat st;
    size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // The one extra byte means a file of the expected size is finished by a read that returns 0,
    // with no resize.
    std::string data(expected + 1, '\0');
    size_t used = 0;
    bool ok = true;
    for (;;) {
        // Growth example: a /proc file reports size 0, so the buffer starts at 1 byte. After the
        // first byte is read, the buffer grows to 1*2+65536 = 65538.
        if (used == data.size()) data.resize(data.size() * 2 + 65536);
        ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    // On a read error, `contents` is left untouched.
    if (!ok) return false;
    data.resize(used);
    contents = std::move(data);
    return true;
}

long long find_in_file(const std::string& path, std::string_view needle) {
    // An empty needle matches at offset 0 without opening the file, even when the file does not
    // exist.
    if (needle.empty()) return 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Chunks overlap by the needle's length less one, so a match across a
    // chunk boundary is seen whole.
    std::string buffer(65536 + needle.size(), '\0');
    size_t kept = 0;
    long long kept_from = 0;   // file offset of buffer[0]
    long long found = -1;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t filled = kept + static_cast<size_t>(n);
        size_t at = std::string_view(buffer.data(), filled).find(needle);
        if (at != std::string_view::npos) {
            found = kept_from + static_cast<long long>(at);
            break;
        }
        // The last needle-1 bytes are kept and kept_from advances by the bytes dropped. For
        // example, a 4-byte needle with 65539 bytes filled keeps 3 bytes and advances kept_from by
        // 65536.
        kept = std::min(filled, needle.size() - 1);
        std::memmove(buffer.data(), buffer.data() + filled - kept, kept);
        kept_from += static_cast<long long>(filled - kept);
    }
    ::close(fd);
    return found;
}

namespace {

bool write_opened(const std::string& path, std::string_view contents, int flags) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, contents);
    // close is checked as well, because write errors can be reported only when the file is closed.
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool write_whole_file(const std::string& path, std::string_view contents) {
    return write_opened(path, contents, O_TRUNC);
}

bool write_new_file(const std::string& path, std::string_view contents) {
    return write_opened(path, contents, O_EXCL);
}

bool write_file_atomic(const std::string& path, std::string_view contents, mode_t mode) {
    static std::atomic<unsigned> sequence{0};
    std::string temp;
    int fd = -1;
    // The process id plus a process-wide counter gives a fresh name on each attempt. Only EEXIST
    // leads to a retry, up to 100 attempts, and any other error gives up at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(sequence++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The data is synced before the rename, so the target name never points at data that has not
    // reached the disk.
    bool ok = write_all(fd, contents) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace zal
