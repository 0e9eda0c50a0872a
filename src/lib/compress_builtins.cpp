// compress, uncompress, encrypt. The caller sizes the buffers; these
// routines never go past them: a compressed stream that does not fit the
// destination is not written (the result is 0), and decoding stops at the
// destination's end.
#include <cstring>
#include <memory>

#include "core/builtin_args.h"
#include "lib/byte_buffer.h"
#include "lib/byte_codecs.h"
#include "lib/cell_text.h"
#include "lib/checksums.h"
#include "lib/codec_handlers.h"
#include "platform/numtext.h"

namespace zal {

namespace {

// Every method other than 0 and 1 goes to LZ77; bi_compress has already rejected values outside 0
// to 2.
size_t encode(int method, const uint8_t* in, size_t n, uint8_t* out) {
    switch (method) {
    case codec::RunLength: return codec::rle_encode(in, n, out);
    case codec::ShannonFano: return codec::shannon_fano_encode(in, n, out);
    default: return codec::lz77_encode(in, n, out);
    }
}

bool overlap(const ByteBuffer& a, size_t a_len, const ByteBuffer& b, size_t b_len) {
    // True when the half-open ranges [a, a + a_len) and [b, b + b_len) share any byte.
    return a.bytes < b.bytes + b_len && b.bytes < a.bytes + a_len;
}

}  // namespace

void bi_compress(Node*) {
    ArgCells args(4);
    int32_t method = cell_int(args[0]);
    ByteBuffer src = byte_buffer(args[1]);
    ByteBuffer dst = byte_buffer(args[2]);
    size_t n = clamp_length(src, to_int64(cell_value(args[3]).number));
    // A bad method, a zero length or a missing destination gives the result 0 without writing
    // anything.
    if (method < 0 || method > 2 || n == 0 || !dst.bytes) return (void)push_number(0);
    size_t bound = codec::encoded_bound(method, n);
    size_t written;
    // The encoder writes straight into dst only when dst can hold the worst case and does not
    // overlap the source. Otherwise it works in scratch memory, so it never writes past dst or
    // over source bytes it has yet to read.
    if (dst.size >= bound && !overlap(src, n, dst, bound)) {
        written = encode(method, src.bytes, n, dst.bytes);
    } else {
        std::unique_ptr<uint8_t[]> scratch(new uint8_t[bound]);
        written = encode(method, src.bytes, n, scratch.get());
        // A stream longer than the destination is dropped whole: written becomes 0 and nothing is
        // copied.
        if (written > dst.size) written = 0;
        std::memcpy(dst.bytes, scratch.get(), written);
    }
    push_number(static_cast<double>(written));
}

void bi_uncompress(Node*) {
    ArgCells args(4);
    int32_t method = cell_int(args[0]);
    ByteBuffer src = byte_buffer(args[1]);
    ByteBuffer dst = byte_buffer(args[2]);
    size_t n = clamp_length(src, to_int64(cell_value(args[3]).number));
    // Nothing is pushed on any path of uncompress.
    if (!dst.bytes || n == 0) return;
    // Decoding in place would read what it has just written: decode from a copy.
    std::unique_ptr<uint8_t[]> copy;
    const uint8_t* in = src.bytes;
    // The overlap test uses the whole of dst, since the decoder may write anywhere up to its
    // capacity.
    if (overlap(src, n, dst, dst.size)) {
        copy.reset(new uint8_t[n]);
        std::memcpy(copy.get(), src.bytes, n);
        in = copy.get();
    }
    switch (method) {
    case codec::RunLength: codec::rle_decode(in, n, dst.bytes, dst.size); break;
    case codec::ShannonFano: codec::shannon_fano_decode(in, n, dst.bytes, dst.size); break;
    case codec::Lz77: codec::lz77_decode(in, n, dst.bytes, dst.size); break;
    // An unknown method leaves dst untouched.
    default: break;
    }
}

void bi_encrypt(Node*) {
    ArgCells args(4);
    ByteBuffer text = byte_buffer(args[0]);
    int64_t length = to_int64(cell_value(args[1]).number);
    CellText password(args[2]);
    bool scramble = cell_int(args[3]) != 0;
    if (!text.bytes) return;
    // A wide buffer is counted in 2-byte units, so an odd last byte is never scrambled; a 7-byte
    // wide block holds 3 units.
    size_t unit = text.wide ? 2 : 1;
    size_t storage = text.size / unit;
    // A length of -1 means the whole buffer; 0 and other negative values mean none; larger values
    // are clamped, so length 10 with storage 3 gives 3.
    size_t n = length == -1 ? storage : (length <= 0 ? 0 : (static_cast<uint64_t>(length) < storage ? static_cast<size_t>(length) : storage));
    // The password is always passed as 8-bit text, even for a wide buffer.
    if (text.wide) scramble_units(text.bytes, n, password.narrow(), scramble);
    else scramble_bytes(text.bytes, n, password.narrow(), scramble);
}

}  // namespace zal
