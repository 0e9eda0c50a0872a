/*
 * Keeps every open FileStream in one process-wide HandleTable, built on first use. Closing takes
 * the stream out of the table before closing it, so its handle finds nothing afterwards, whatever
 * close returns.
 */
#include "lib/stream_handles.h"

#include "lib/handle_table.h"

namespace zal {

namespace {

HandleTable<FileStream>& streams() {
    static HandleTable<FileStream> t;
    return t;
}

}  // namespace

uint32_t stream_add(std::unique_ptr<FileStream> stream) { return streams().add(std::move(stream)); }

FileStream* stream_find(double handle) { return streams().find(handle); }

bool stream_close(double handle, int* result) {
    std::unique_ptr<FileStream> stream = streams().take(handle);
    if (!stream) return false;
    int r = stream->close();
    if (result) *result = r;
    return true;
}

void stream_close_all() {
    streams().clear([](FileStream& stream) { stream.close(); });
}

}  // namespace zal
