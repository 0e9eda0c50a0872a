// Streams of the three compressors for small inputs worked out by hand from
// the coding rules, and round trips of random and awkward buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lib/byte_codecs.h"

namespace zal::codec {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes of(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes counting(int from, int to) {
    Bytes out;
    for (int b = from; b <= to; ++b) out.push_back(static_cast<uint8_t>(b));
    return out;
}

Bytes encode(int method, const Bytes& in) {
    Bytes out(encoded_bound(method, in.size()));
    size_t n = method == RunLength ? rle_encode(in.data(), in.size(), out.data())
               : method == Lz77    ? lz77_encode(in.data(), in.size(), out.data())
                                   : shannon_fano_encode(in.data(), in.size(), out.data());
    out.resize(n);
    return out;
}

Bytes decode(int method, const Bytes& in, size_t capacity) {
    Bytes out(capacity);
    size_t n = method == RunLength ? rle_decode(in.data(), in.size(), out.data(), capacity)
               : method == Lz77    ? lz77_decode(in.data(), in.size(), out.data(), capacity)
                                   : shannon_fano_decode(in.data(), in.size(), out.data(), capacity);
    out.resize(n);
    return out;
}

struct Golden {
    const char* label;
    int method;
    Bytes input;
    Bytes stream;
};

TEST(CodecGolden, HandCheckedStreams) {
    const Bytes a0_255_1_255 = cat({counting(0, 255), counting(1, 255)});
    Bytes six_times_but_7;   // every value but 7 six times, so that 7 (five times) is the marker
    for (int k = 0; k < 6; ++k) six_times_but_7 = cat({six_times_but_7, counting(0, 6), counting(8, 255)});
    const std::vector<Golden> cases = {
        // Run-length: marker 0 (absent, the smallest least frequent value).
        {"four equal bytes become a run", RunLength, of("aaaab"), {0, 0, 3, 'a', 'b'}},
        {"three equal bytes stay literal", RunLength, of("aaab"), {0, 'a', 'a', 'a', 'b'}},
        {"a run above 128 takes two count bytes", RunLength, Bytes(200, 'a'), {0, 0, 0x80, 0xC7, 'a'}},
        {"40000 equal bytes as runs of 32768 and 7232", RunLength, Bytes(40000, 'a'),
         {0, 0, 0xFF, 0xFF, 'a', 0, 0x9C, 0x3F, 'a'}},
        {"a lone marker byte is marker, 0", RunLength, cat({{0}, counting(1, 255), counting(1, 255)}),
         cat({{0, 0, 0}, counting(1, 255), counting(1, 255)})},
        {"three marker bytes are marker, 2", RunLength, cat({{0, 0, 0}, counting(1, 255), counting(1, 255), counting(1, 255), counting(1, 255)}),
         cat({{0, 0, 2}, counting(1, 255), counting(1, 255), counting(1, 255), counting(1, 255)})},
        {"a run of the marker value", RunLength, cat({Bytes(5, 7), six_times_but_7}), cat({{7, 7, 4, 7}, six_times_but_7})},

        // LZ77.
        {"short input is literal", Lz77, of("abc"), {0, 'a', 'b', 'c'}},
        {"a match may cover the last three bytes", Lz77, of("abcdabcd"), {0, 'a', 'b', 'c', 'd', 0, 4, 4}},
        {"three bytes left are literal", Lz77, of("abcdabc"), {0, 'a', 'b', 'c', 'd', 'a', 'b', 'c'}},
        {"a match is never longer than its offset", Lz77, of("abcdefghabcdefgh"),
         cat({{0}, of("abcdefgh"), {0, 8, 8}})},
        {"length 4 needs an offset below 128", Lz77, cat({of("wxyz"), counting(126, 255), of("wxyz")}),
         cat({{0}, of("wxyz"), counting(126, 255), of("wxyz")})},
        {"length 5 at offset 135 is a match", Lz77, cat({of("vwxyz"), counting(126, 255), of("vwxyz")}),
         cat({{0}, of("vwxyz"), counting(126, 255), {0, 5, 0x81, 0x07}})},
        {"a literal marker, then a long match", Lz77, a0_255_1_255,
         cat({{0, 0, 0}, counting(1, 255), {0, 0x81, 0x7F, 0x81, 0x7F}})},

        // Shannon-Fano: tree bits, then the codes (a = 0, b = 1).
        {"two symbols", ShannonFano, of("aab"), {0x6C, 0x3B, 0x11}},
        {"one symbol value codes against a zero count", ShannonFano, of("aaa"), {0x6C, 0x20}},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(encode(c.method, c.input), c.stream);
        EXPECT_EQ(decode(c.method, c.stream, c.input.size()), c.input);
    }
}

TEST(CodecGolden, EmptyInputGivesNothing) {
    for (int m : {RunLength, ShannonFano, Lz77}) EXPECT_TRUE(encode(m, {}).empty());
}

TEST(CodecGolden, ShannonFanoFillsTheDestinationFromThePaddingBits) {
    // The codes of "aaa" (three 0 bits) are followed by one 0 bit of padding: a fourth a.
    EXPECT_EQ(decode(ShannonFano, {0x6C, 0x20}, 16), Bytes(4, 'a'));
}

std::vector<std::pair<std::string, Bytes>> awkward_buffers() {
    std::mt19937 rng(12345);
    auto random = [&](size_t n, int values) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<uint8_t>(rng() % values);
        return b;
    };
    std::vector<std::pair<std::string, Bytes>> list = {
        {"one byte", {42}},
        {"two bytes", {0, 255}},
        {"three bytes", of("xyz")},
        {"four equal", Bytes(4, 9)},
        {"all byte values", counting(0, 255)},
        {"every value twice", cat({counting(0, 255), counting(0, 255)})},
        {"40000 equal bytes", Bytes(40000, 'q')},
        {"70000 zero bytes", Bytes(70000, 0)},
        {"random, all values", random(20000, 256)},
        {"random, few values", random(20000, 3)},
        {"random, long", random(300000, 256)},
    };
    Bytes periodic;
    for (int i = 0; i < 30000; ++i) periodic.push_back(static_cast<uint8_t>("abc"[i % 3]));
    list.push_back({"period 3", periodic});
    Bytes markers;   // the marker value in runs of every length 1 .. 6 and in matches
    for (int round = 0; round < 40; ++round) {
        Bytes part = counting(1, 255);
        markers.insert(markers.end(), part.begin(), part.end());
        markers.insert(markers.end(), static_cast<size_t>(round % 6 + 1), uint8_t{0});
    }
    list.push_back({"marker runs and matches", markers});
    std::string text;
    const char* words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dog, ", "\r\n", "1234 "};
    while (text.size() < 600000) text += words[rng() % 10];   // several of the encoder's index blocks
    list.push_back({"text", of(text)});
    Bytes far;   // matches at offsets near and past the window of 100000
    Bytes block = random(5000, 256);
    far.insert(far.end(), block.begin(), block.end());
    Bytes filler = random(96000, 256);
    far.insert(far.end(), filler.begin(), filler.end());
    far.insert(far.end(), block.begin(), block.end());
    far.insert(far.end(), block.begin(), block.end());
    list.push_back({"window edge", far});
    // Runs of one value next to shorter and longer runs of the same value,
    // one other byte between them: the encoder steps over runs when it
    // compares, and must stop exactly where the shorter run ends.
    Bytes runs;
    for (size_t length : {31, 32, 33, 40, 100, 33, 1000, 999, 5000, 5001, 64, 12000}) {
        for (uint8_t value : {uint8_t{0}, uint8_t{'z'}}) {
            runs.insert(runs.end(), length, value);
            runs.push_back(static_cast<uint8_t>(rng() % 256));
        }
    }
    list.push_back({"runs of many lengths", runs});
    Bytes pixels;   // a solid 16-bit colour broken by other pixels, and 5-byte records
    for (size_t length : {20, 16, 17, 300, 8000, 7999, 20000}) {
        for (size_t i = 0; i < length; ++i) pixels.insert(pixels.end(), {0x34, 0x12});
        pixels.insert(pixels.end(), {static_cast<uint8_t>(rng() % 256), 0x12});
    }
    for (int i = 0; i < 3000; ++i) pixels.insert(pixels.end(), {1, 2, 3, 4, static_cast<uint8_t>(i % 700 ? 5 : 6)});
    list.push_back({"short periods", pixels});
    Bytes across = random(257000, 256);   // a run across the end of the first index block
    across.insert(across.end(), 20000, uint8_t{7});
    Bytes tail = random(3000, 256);
    across.insert(across.end(), tail.begin(), tail.end());
    across.insert(across.end(), 6000, uint8_t{7});
    list.push_back({"run across an index block", across});
    return list;
}

TEST(CodecRoundTrip, EveryMethodRestoresTheInput) {
    for (const auto& [label, input] : awkward_buffers()) {
        for (int m : {RunLength, ShannonFano, Lz77}) {
            SCOPED_TRACE(label + " method " + std::to_string(m));
            Bytes stream = encode(m, input);
            ASSERT_FALSE(stream.empty());
            if (m != ShannonFano) {
                EXPECT_LE(stream.size(), 2 * input.size() + 1);
            }
            EXPECT_EQ(decode(m, stream, input.size()), input);
        }
    }
}

// LZ77 by the letter of its rule: every offset from 3 up to the window,
// each candidate examined only when its first byte and its byte at the best
// length so far agree, a strictly longer match replacing the best. The
// candidates with the right first byte are taken from a list per byte
// value, nearest first, so that large buffers stay affordable.
Bytes lz77_by_the_rule(const Bytes& in) {
    Bytes out;
    if (in.empty()) return out;
    const uint8_t marker = least_frequent_byte(in.data(), in.size());
    out.push_back(marker);
    auto put = [&](uint32_t v) {
        int groups = 1;
        while (groups < 5 && (v >> (7 * groups)) != 0) ++groups;
        for (int g = groups - 1; g > 0; --g) out.push_back(static_cast<uint8_t>(0x80 | ((v >> (7 * g)) & 0x7F)));
        out.push_back(static_cast<uint8_t>(v & 0x7F));
    };
    const size_t n = in.size();
    std::vector<std::vector<size_t>> at_byte(256);   // positions of each byte value, ascending
    for (size_t i = 0; i < n; ++i) at_byte[in[i]].push_back(i);
    size_t p = 0;
    while (n - p > 3) {
        size_t best = 3, best_offset = 0;
        size_t reach = p < 100000 ? p : 100000;
        const std::vector<size_t>& same_first = at_byte[in[p]];
        auto self = std::lower_bound(same_first.begin(), same_first.end(), p);
        for (auto it = self; it != same_first.begin();) {
            size_t o = p - *--it;
            if (o > reach) break;
            if (o < 3) continue;
            if (best >= n - p) break;
            if (in[p - o + best] != in[p + best]) continue;
            size_t limit = o < n - p ? o : n - p;
            size_t len = 0;
            while (len < limit && in[p - o + len] == in[p + len]) ++len;
            if (len > best) best = len, best_offset = o;
        }
        bool use = best_offset && (best >= 8 || (best == 4 && best_offset < 128) ||
                                   (best == 5 && best_offset < 16384) || (best == 6 && best_offset <= 0x1FFFFF) ||
                                   (best == 7 && best_offset <= 0xFFFFFFF));
        if (use) {
            out.push_back(marker);
            put(static_cast<uint32_t>(best));
            put(static_cast<uint32_t>(best_offset));
            p += best;
        } else {
            out.push_back(in[p]);
            if (in[p] == marker) out.push_back(0);
            ++p;
        }
    }
    for (; p < n; ++p) {
        out.push_back(in[p]);
        if (in[p] == marker) out.push_back(0);
    }
    return out;
}

TEST(CodecRoundTrip, Lz77MatchesTheSearchOfEveryOffset) {
    for (const auto& [label, input] : awkward_buffers()) {
        SCOPED_TRACE(label);
        EXPECT_EQ(encode(Lz77, input), lz77_by_the_rule(input));
    }
    std::mt19937 rng(4242);
    for (int round = 0; round < 20; ++round) {
        // Short words from a small alphabet: many matches of every length.
        Bytes text;
        size_t size = 500 + rng() % 4000;
        while (text.size() < size) {
            int len = 1 + static_cast<int>(rng() % 9);
            for (int k = 0; k < len; ++k) text.push_back(static_cast<uint8_t>('a' + rng() % (round % 4 + 2)));
            text.push_back(' ');
        }
        EXPECT_EQ(encode(Lz77, text), lz77_by_the_rule(text)) << "round " << round;
    }
}

TEST(CodecRoundTrip, Lz77ReachesBackOneWindowAndNoFurther) {
    // Letters that repeat with a period of 300 (so that they are mostly
    // matches), sixteen bytes that occur nowhere else, letters again, the
    // sixteen bytes again. The lead-in puts the second copy past the
    // encoder's first index block.
    struct Case {
        size_t distance;
        bool matched;
    };
    for (Case c : {Case{99999, true}, Case{100000, true}, Case{100001, false}}) {
        SCOPED_TRACE(c.distance);
        const Bytes block = counting(200, 215);
        Bytes letters;
        std::mt19937 rng(7);
        for (int i = 0; i < 300; ++i) letters.push_back(static_cast<uint8_t>('a' + rng() % 26));
        Bytes input;
        while (input.size() < 300000) input.push_back(letters[input.size() % letters.size()]);
        input.insert(input.end(), block.begin(), block.end());
        while (input.size() < 300000 + c.distance) input.push_back(letters[input.size() % letters.size()]);
        input.insert(input.end(), block.begin(), block.end());
        input.insert(input.end(), letters.begin(), letters.begin() + 40);
        Bytes stream = encode(Lz77, input);
        EXPECT_EQ(stream, lz77_by_the_rule(input));
        // marker, length 16, the distance in three 7-bit groups
        const uint8_t d[] = {static_cast<uint8_t>(0x80 | (c.distance >> 14)),
                             static_cast<uint8_t>(0x80 | ((c.distance >> 7) & 0x7F)),
                             static_cast<uint8_t>(c.distance & 0x7F)};
        const Bytes match = {stream[0], 16, d[0], d[1], d[2]};
        bool found = std::search(stream.begin() + 1, stream.end(), match.begin(), match.end()) != stream.end();
        EXPECT_EQ(found, c.matched);
    }
}

TEST(CodecRoundTrip, LongRunsAndRepeatsShrink) {
    EXPECT_EQ(encode(RunLength, Bytes(40000, 'q')).size(), 9u);
    EXPECT_LT(encode(Lz77, Bytes(40000, 'q')).size(), 100u);   // matches double: a match is never longer than its offset
}

}  // namespace
}  // namespace zal::codec
