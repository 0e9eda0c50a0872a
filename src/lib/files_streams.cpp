// The stream built-ins: thin wrappers of the C library's stream functions
// on the handles of the stream table. A handle that names no open stream
// gives the function's failure answer and does nothing else.
#include <cmath>
#include <cstring>
#include <limits>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/file_args.h"
#include "lib/files_handlers.h"
#include "lib/stream_handles.h"
#include "platform/numtext.h"
#include "vm/operators.h"

namespace zal {

namespace {

FileStream* stream_arg(const Cell& c) { return stream_find(cell_value_number(c, nullptr)); }

// A count argument as a non-negative byte count (bounded, never UB).
size_t count_of(double n) {
    n = std::fabs(n);
    if (!(n < 9.0e15)) return n >= 9.0e15 ? static_cast<size_t>(9.0e15) : 0;
    return static_cast<size_t>(n);
}

}  // namespace

void bi_fopen(Node*) {
    ArgCells args(2);
    std::string path = cell_os_path(args[0]);
    CellText mode(args[1]);
    push_number(stream_add(FileStream::open(path, mode.narrow())));
}

void bi_fclose(Node*) {
    ArgCells args(1);
    stream_close(cell_value_number(args[0], nullptr));
}

// An unknown handle counts as at its end, so that a reading loop ends.
void bi_feof(Node*) {
    ArgCells args(1);
    FileStream* s = stream_arg(args[0]);
    push_bool(!s || s->eof());
}

void bi_ferror(Node*) {
    ArgCells args(1);
    FileStream* s = stream_arg(args[0]);
    push_bool(!s || s->error());
}

void bi_fflush(Node*) {
    ArgCells args(1);
    FileStream* s = stream_arg(args[0]);
    push_number(s ? s->flush() : EOF);
}

void bi_ftell(Node*) {
    ArgCells args(1);
    FileStream* s = stream_arg(args[0]);
    push_number(s ? static_cast<double>(s->tell()) : -1);
}

void bi_fseek(Node*) {
    ArgCells args(3);
    FileStream* s = stream_arg(args[0]);
    if (s) s->seek(to_int64(cell_value_number(args[1], nullptr)), cell_int(args[2]));
}

void bi_fgetpos(Node*) {
    ArgCells args(2);
    FileStream* s = stream_arg(args[0]);
    int64_t pos = s ? s->tell() : -1;
    if (pos < 0) {
        push_number(-1);
        return;
    }
    store_result_number(args[1], static_cast<double>(pos));
    push_number(0);
}

void bi_fsetpos(Node*) {
    ArgCells args(2);
    FileStream* s = stream_arg(args[0]);
    push_number(s ? s->seek(to_int64(cell_value_number(args[1], nullptr)), 0) : -1);
}

// Items of size bytes read into the buffer, never past its end.
void bi_fread(Node*) {
    ArgCells args(4);
    BufferArg buffer = buffer_arg(args[0]);
    size_t size = count_of(cell_value_number(args[1], nullptr));
    size_t count = count_of(cell_value_number(args[2], nullptr));
    FileStream* s = stream_arg(args[3]);
    if (!s || !buffer.bytes || size == 0) {
        push_number(0);
        return;
    }
    size_t items = std::min(count, buffer.limit / size);
    push_number(static_cast<double>(s->read(buffer.bytes, items * size) / size));
}

void bi_fwrite(Node*) {
    ArgCells args(4);
    BufferArg buffer = buffer_arg(args[0]);
    size_t size = count_of(cell_value_number(args[1], nullptr));
    double count_number = cell_value_number(args[2], nullptr);
    size_t count = count_number > 0 ? count_of(count_number) : 0;
    FileStream* s = stream_arg(args[3]);
    if (!s || !buffer.bytes || size == 0) {
        push_number(0);
        return;
    }
    size_t items = std::min(count, buffer.limit / size);
    push_number(static_cast<double>(s->write(buffer.bytes, items * size) / size));
}

void bi_writestring(Node*) {
    ArgCells args(2);
    FileStream* s = stream_arg(args[0]);
    if (!s) return;
    CellText text(args[1]);
    std::string line(text.narrow());
    line += '\n';
    s->write(line.data(), line.size());
}

// The next line without its last character when that is a CR or LF (a CR
// LF line of a binary stream keeps its CR); 0 at the end of the file. The
// end-of-file indicator is set as soon as the last line has been read.
void bi_readstring(Node*) {
    ArgCells args(1);
    FileStream* s = stream_arg(args[0]);
    thread_local std::string line;
    if (!s || !s->read_line(line)) {
        push_number(0);
        return;
    }
    size_t length = ::strnlen(line.data(), line.size());
    if (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    s->at_end();
    push_text_result(std::string_view(line.data(), length));
}

}  // namespace zal
