// crc16, crc32 and hash of the first length bytes of a buffer (never more
// than the buffer holds).
#include "core/builtin_args.h"
#include "lib/byte_buffer.h"
#include "lib/cell_text.h"
#include "lib/checksums.h"
#include "lib/codec_handlers.h"
#include "platform/numtext.h"

namespace zal {

void bi_crc16(Node*) {
    ArgCells args(2);
    ByteBuffer b = byte_buffer(args[0]);
    size_t n = clamp_length(b, to_int64(cell_value(args[1]).number));
    push_number(crc16_arc(b.bytes, n));
}

void bi_crc32(Node*) {
    ArgCells args(2);
    ByteBuffer b = byte_buffer(args[0]);
    size_t n = clamp_length(b, to_int64(cell_value(args[1]).number));
    push_number(static_cast<int32_t>(crc32_reflected(b.bytes, n)));
}

void bi_hash(Node*) {
    ArgCells args(3);
    int32_t kind = cell_int(args[0]);
    ByteBuffer b = byte_buffer(args[1]);
    // Kind 9 hashes the whole text up to its terminator.
    size_t n = kind == 9 ? b.size : clamp_length(b, to_int64(cell_value(args[2]).number));
    std::optional<uint32_t> h = hash_kind(kind, b.bytes, n);
    push_number(h ? static_cast<double>(*h) : 0);
}

}  // namespace zal
