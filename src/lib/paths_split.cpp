// Path splitters. The separators are '\' and, for the Linux paths this
// runtime hands out (ROOT%), '/'; the extension search does not stop at
// a separator.
#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/files_handlers.h"

namespace zal {

namespace {

constexpr std::string_view kSeparators = "\\/";

std::string path_text(const Cell& c) {
    CellText text(c);
    return std::string(text.narrow());
}

}  // namespace

void bi_extractfilename(Node*) {
    ArgCells args(1);
    std::string path = path_text(args[0]);
    size_t last = path.find_last_of(kSeparators);
    push_text_result(last == std::string::npos ? path : path.substr(last + 1));
}

void bi_extractfilepath(Node*) {
    ArgCells args(1);
    std::string path = path_text(args[0]);
    size_t last = path.find_last_of(kSeparators);
    push_text_result(last == std::string::npos ? std::string() : path.substr(0, last + 1));
}

void bi_extractfiledrive(Node*) {
    ArgCells args(1);
    std::string path = path_text(args[0]);
    size_t first = path.find_first_of(kSeparators);
    size_t second = first == std::string::npos ? first : path.find_first_of(kSeparators, first + 1);
    push_text_result(second == std::string::npos ? path : path.substr(0, second + 1));
}

// No '.': no value, which an expression sees as 0.
void bi_extractfileext(Node*) {
    ArgCells args(1);
    std::string path = path_text(args[0]);
    size_t dot = path.rfind('.');
    if (dot != std::string::npos) push_text_result(path.substr(dot));
    else push_number(0);
}

}  // namespace zal
