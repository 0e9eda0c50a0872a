// Damaged and hostile compressed input: every decoder stays inside the
// compressed bytes and the destination (buffers sized exactly, so that the
// address sanitizer sees any step outside), and stops early.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lib/byte_codecs.h"

namespace zal::codec {
namespace {

using Bytes = std::vector<uint8_t>;

// Decodes stream with the chosen method into a destination of exactly capacity bytes and returns
// the count written. Any method other than RunLength or Lz77 selects Shannon-Fano. A zero size
// still allocates one byte so the pointers are valid, while the length passed stays 0.
size_t run(int method, const Bytes& stream, size_t capacity, Bytes* out = nullptr) {
    // Exact-size heap copies: one byte too far is a sanitizer report.
    std::unique_ptr<uint8_t[]> in(new uint8_t[stream.size() ? stream.size() : 1]);
    std::copy(stream.begin(), stream.end(), in.get());
    std::unique_ptr<uint8_t[]> dst(new uint8_t[capacity ? capacity : 1]);
    size_t n = method == RunLength ? rle_decode(in.get(), stream.size(), dst.get(), capacity)
               : method == Lz77    ? lz77_decode(in.get(), stream.size(), dst.get(), capacity)
                                   : shannon_fano_decode(in.get(), stream.size(), dst.get(), capacity);
    // Only the n bytes the decoder reports are kept, so unwritten destination bytes never reach
    // the comparison.
    if (out) out->assign(dst.get(), dst.get() + n);
    return n;
}

struct Damaged {
    const char* label;
    int method;
    Bytes stream;
    size_t capacity;
    // Only the output is compared, so a decoder that stops early and one that writes nothing more
    // give the same row.
    Bytes expected;   // what is decoded before the decoder stops
};

TEST(CodecDamaged, TableOfStreams) {
    // Worked case, overlapping copy: marker 0, literals a and b, then marker, length 9, offset 2.
    // Each copied byte comes from two back, so "ab" repeats. Capacity 5 cuts it to a b a b a.
    const std::vector<Damaged> cases = {
        {"rle: marker cut off", RunLength, {0, 'a', 0}, 10, {'a'}},
        {"rle: long count cut off", RunLength, {0, 0, 0x80}, 10, {}},
        {"rle: run value cut off", RunLength, {0, 0, 9}, 10, {}},
        {"rle: run longer than the destination", RunLength, {0, 0, 0xFF, 0xFF, 'z'}, 5, Bytes(5, 'z')},
        {"rle: marker run longer than the destination", RunLength, {0, 'a', 0, 2}, 2, {'a', 0}},
        {"rle: literals past the destination", RunLength, {0, 'a', 'b', 'c'}, 2, {'a', 'b'}},
        {"rle: zero capacity", RunLength, {0, 'a'}, 0, {}},

        {"lz77: marker cut off", Lz77, {0, 'a', 0}, 10, {'a'}},
        {"lz77: offset missing", Lz77, {0, 'a', 'b', 'c', 'd', 0, 4}, 10, {'a', 'b', 'c', 'd'}},
        {"lz77: length cut inside its number", Lz77, {0, 'a', 0, 0x81}, 10, {'a'}},
        {"lz77: offset 0", Lz77, {0, 'a', 0, 4, 0}, 10, {'a'}},
        {"lz77: offset before the output", Lz77, {0, 'a', 'b', 0, 4, 3}, 10, {'a', 'b'}},
        {"lz77: six-byte number", Lz77, {0, 'a', 0, 0x81, 0x80, 0x80, 0x80, 0x80, 0x01, 1}, 10, {'a'}},
        {"lz77: huge length", Lz77, {0, 'a', 0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 1}, 7, Bytes(7, 'a')},
        {"lz77: overlapping copy past the destination", Lz77, {0, 'a', 'b', 0, 9, 2}, 5, {'a', 'b', 'a', 'b', 'a'}},
        {"lz77: literals past the destination", Lz77, {0, 'a', 'b', 'c'}, 1, {'a'}},
        {"lz77: literal marker past the destination", Lz77, {0, 'a', 0, 0}, 1, {'a'}},

        {"sf: empty tree", ShannonFano, {0x00}, 10, {}},
        {"sf: tree cut inside a symbol", ShannonFano, {0x6C}, 10, {}},
        {"sf: a lone leaf as root repeats to the destination's end", ShannonFano, {0xB0, 0x80}, 3, {'a', 'a', 'a'}},
        {"sf: every bit 0 nests deeper than 32 bits", ShannonFano, Bytes(64, 0x55), 10, {}},
        {"sf: no code for the bits", ShannonFano, {0x6C, 0x21, 0xFF}, 10, {'a', 'a', 'a'}},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes out;
        run(c.method, c.stream, c.capacity, &out);
        EXPECT_EQ(out, c.expected);
    }
}

// The input is deterministic because of the fixed seed: words up to about 3000 bytes, then 300
// random bytes. It is encoded into an encoded_bound-sized buffer and trimmed to the real length. A
// single stream comes back inside the vector.
std::vector<Bytes> valid_streams(int method) {
    std::mt19937 rng(7);
    std::string text;
    const char* words[] = {"alpha ", "beta ", "gamma ", "\0\0\0\0\0", "delta ", "zz"};
    while (text.size() < 3000) text += words[rng() % 6];
    Bytes input(text.begin(), text.end());
    for (int i = 0; i < 300; ++i) input.push_back(static_cast<uint8_t>(rng()));
    Bytes stream(encoded_bound(method, input.size()));
    size_t n = method == RunLength ? rle_encode(input.data(), input.size(), stream.data())
               : method == Lz77    ? lz77_encode(input.data(), input.size(), stream.data())
                                   : shannon_fano_encode(input.data(), input.size(), stream.data());
    stream.resize(n);
    return {stream};
}

TEST(CodecDamaged, CutFlippedAndRandomStreamsStayInBounds) {
    std::mt19937 rng(99);
    for (int method : {RunLength, ShannonFano, Lz77}) {
        SCOPED_TRACE("method " + std::to_string(method));
        Bytes stream = valid_streams(method)[0];
        // Prefixes every 7 bytes, starting with the empty one. Capacity 4000 lets a prefix decode
        // to its end; capacity 17 forces the decoder to stop at the destination's end part way.
        for (size_t cut = 0; cut <= stream.size(); cut += 7) {
            Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
            EXPECT_LE(run(method, part, 4000), 4000u);
            EXPECT_LE(run(method, part, 17), 17u);
        }
        for (int k = 0; k < 300; ++k) {
            Bytes flipped = stream;
            // Flips exactly one bit at a random position of an otherwise valid stream.
            flipped[rng() % flipped.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            EXPECT_LE(run(method, flipped, 3000), 3000u);
        }
        for (int k = 0; k < 300; ++k) {
            // Noise of 0 to 199 bytes. Even rounds use only the values 0 to 3, so the same few
            // bytes repeat often; odd rounds use all 256. The capacity rng() % 500 is below 500,
            // which is why 500 bounds the result.
            Bytes noise(rng() % 200);
            for (auto& b : noise) b = static_cast<uint8_t>(rng() % (k % 2 ? 256 : 4));
            EXPECT_LE(run(method, noise, rng() % 500), 500u);
        }
    }
}

}  // namespace
}  // namespace zal::codec
