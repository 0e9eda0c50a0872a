// Whole files read and written at once: loadstr, wloadstr, savestr and
// wsavestr.
#include <cstring>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/file_args.h"
#include "lib/files_handlers.h"
#include "platform/arena.h"
#include "platform/file_io.h"

namespace zal {

namespace {

// The bytes of a text argument that may be written: the whole block of an
// arena text (the terminator included), else the text and its terminator.
size_t writable_bytes(const void* data, size_t text_bytes) {
    long block = arena::block_size(data);
    return block >= 0 ? static_cast<size_t>(block) : text_bytes;
}

}  // namespace

// The text holds every byte of the file (it reads as far as the first zero
// byte); size receives the file length, or -1 when it cannot be read.
void bi_loadstr(Node*) {
    ArgCells args(2);
    std::string contents;
    if (!read_whole_file(cell_os_path(args[0]), contents)) {
        store_result_number(args[1], -1);
        push_text_result({});
        return;
    }
    Cell* result = push_text_result(contents);
    bool stored = result && result->data;
    store_result_number(args[1], stored ? static_cast<double>(contents.size()) : 0);
}

void bi_wloadstr(Node*) {
    ArgCells args(2);
    std::string contents;
    if (!read_whole_file(cell_os_path(args[0]), contents)) {
        store_result_number(args[1], -1);
        push_wide_result({});
        return;
    }
    std::u16string units(contents.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(contents[2 * i]) |
                                         (static_cast<unsigned char>(contents[2 * i + 1]) << 8));
    Cell* result = push_wide_result(units);
    bool stored = result && result->data;
    store_result_number(args[1], stored ? static_cast<double>(units.size()) : 0);
}

// length -1 writes the text without its terminator; a longer length than
// the text's memory holds writes only what it holds.
void bi_savestr(Node*) {
    ArgCells args(3);
    std::string path = cell_os_path(args[0]);
    int32_t length = cell_int(args[2]);
    std::string bytes;
    if (args[1].data && !(args[1].flags & CF_WIDE)) {
        const char* text = static_cast<const char*>(args[1].data);
        size_t text_length = std::strlen(text);
        size_t limit = writable_bytes(text, text_length + 1);
        size_t n = length < 0 ? text_length : std::min(static_cast<size_t>(length), limit);
        bytes.assign(text, n);
    } else {
        CellText text(args[1]);
        std::string_view s = text.narrow();
        size_t n = length < 0 ? s.size() : std::min(static_cast<size_t>(length), s.size() + 1);
        bytes.assign(s.data(), std::min(n, s.size()));
        bytes.resize(n, '\0');
    }
    write_whole_file(path, bytes);
}

void bi_wsavestr(Node*) {
    ArgCells args(3);
    std::string path = cell_os_path(args[0]);
    int32_t length = cell_int(args[2]);
    std::u16string units;
    if (args[1].data && (args[1].flags & CF_WIDE)) {
        const char16_t* text = static_cast<const char16_t*>(args[1].data);
        size_t text_length = std::char_traits<char16_t>::length(text);
        size_t limit = writable_bytes(text, (text_length + 1) * 2) / 2;
        size_t n = length < 0 ? text_length : std::min(static_cast<size_t>(length), limit);
        units.assign(text, n);
    } else {
        CellText text(args[1]);
        std::u16string_view s = text.units();
        size_t n = length < 0 ? s.size() : std::min(static_cast<size_t>(length), s.size() + 1);
        units.assign(s.data(), std::min(n, s.size()));
        units.resize(n, u'\0');
    }
    std::string bytes(units.size() * 2, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    write_whole_file(path, bytes);
}

}  // namespace zal
