// The streams this process opened for ZAL programs, by handle (see
// handle_table.h: a closed, stale or made-up handle finds no stream).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/file_stream.h"

namespace zal {

uint32_t stream_add(std::unique_ptr<FileStream> stream);
// The open stream of a handle, or null.
FileStream* stream_find(double handle);
// Closes and forgets the stream; false when the handle names none.
bool stream_close(double handle, int* result = nullptr);
// Closes every open stream (flushing what was written).
void stream_close_all();

}  // namespace zal
