// LZ77 with a marker byte. A match is written as marker, length, offset
// (variable-size numbers, 7 bits per byte, most significant group first);
// a literal marker as marker, 0. The encoder takes at each position the
// longest earlier match (offsets 3 .. 100000, length at most the offset and
// the bytes left), the nearest one among equally long matches, and uses it
// when its length pays for its offset. Matches may run up to the end of the
// input; whatever is left of the last three bytes is literal.
#include <cstring>
#include <memory>
#include <vector>

#include "lib/byte_codecs.h"

namespace zal::codec {

namespace {

constexpr size_t kWindow = 100000;
constexpr size_t kRingBits = 17;   // 131072 >= kWindow: a chain link is never overwritten inside the window
constexpr size_t kRingMask = (size_t{1} << kRingBits) - 1;
constexpr int kHashBits = 16;

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t hash4(const uint8_t* p) { return (load32(p) * 2654435761u) >> (32 - kHashBits); }

// Equal leading bytes of a and b, at most limit.
size_t common_length(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t i = 0;
    while (i + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y) >> 3);
        i += 8;
    }
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

bool worth_a_match(size_t length, size_t offset) {
    if (length >= 8) return true;
    switch (length) {
    case 4: return offset < 128;
    case 5: return offset < 16384;
    case 6: return offset <= 0x1FFFFF;
    case 7: return offset <= 0xFFFFFFF;
    default: return false;
    }
}

uint8_t* put_number(uint8_t* out, uint32_t v) {
    int groups = 1;
    while (groups < 5 && (v >> (7 * groups)) != 0) ++groups;
    for (int g = groups - 1; g > 0; --g) *out++ = static_cast<uint8_t>(0x80 | ((v >> (7 * g)) & 0x7F));
    *out++ = static_cast<uint8_t>(v & 0x7F);
    return out;
}

// Reads a variable-size number; false when the input ends first or the
// number runs past five bytes.
bool get_number(const uint8_t* in, size_t n, size_t& i, uint64_t& v) {
    v = 0;
    for (int k = 0; k < 5; ++k) {
        if (i >= n) return false;
        uint8_t b = in[i++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

class MatchFinder {
public:
    explicit MatchFinder(const uint8_t* in, size_t n)
        : in_(in), n_(n), head_(size_t{1} << kHashBits, -1), prev_(new int32_t[kRingMask + 1]) {}

    void insert(size_t p) {
        if (p + 4 > n_) return;
        uint32_t h = hash4(in_ + p);
        prev_[p & kRingMask] = head_[h];
        head_[h] = static_cast<int32_t>(p);
    }

    // Longest match at p longer than 3 bytes (0 when none), nearest first.
    size_t longest(size_t p, size_t& offset) const {
        const size_t remaining = n_ - p;
        const size_t reach = p < kWindow ? p : kWindow;
        size_t best = 3;
        offset = 0;
        const uint32_t first4 = load32(in_ + p);
        for (int32_t q = head_[hash4(in_ + p)]; q >= 0; q = prev_[static_cast<size_t>(q) & kRingMask]) {
            size_t o = p - static_cast<size_t>(q);
            if (o > reach) break;
            if (o <= best) continue;   // a match is never longer than its offset
            const uint8_t* cand = in_ + q;
            if (cand[best] != in_[p + best] || load32(cand) != first4) continue;
            size_t limit = o < remaining ? o : remaining;
            size_t length = 4 + common_length(cand + 4, in_ + p + 4, limit - 4);
            if (length > best) {
                best = length;
                offset = o;
                if (best == remaining) break;
            }
        }
        return offset ? best : 0;
    }

private:
    const uint8_t* in_;
    size_t n_;
    std::vector<int32_t> head_;
    std::unique_ptr<int32_t[]> prev_;
};

}  // namespace

size_t lz77_encode(const uint8_t* in, size_t n, uint8_t* out) {
    if (n == 0) return 0;
    const uint8_t marker = least_frequent_byte(in, n);
    uint8_t* o = out;
    *o++ = marker;
    MatchFinder finder(in, n);
    size_t p = 0;
    while (n - p > 3) {
        size_t offset = 0;
        size_t length = finder.longest(p, offset);
        if (length && worth_a_match(length, offset)) {
            *o++ = marker;
            o = put_number(o, static_cast<uint32_t>(length));
            o = put_number(o, static_cast<uint32_t>(offset));
            for (size_t k = 0; k < length; ++k) finder.insert(p + k);
            p += length;
            continue;
        }
        finder.insert(p);
        if (in[p] == marker) {
            *o++ = marker;
            *o++ = 0;
        } else {
            *o++ = in[p];
        }
        ++p;
    }
    for (; p < n; ++p) {
        *o++ = in[p];
        if (in[p] == marker) *o++ = 0;
    }
    return static_cast<size_t>(o - out);
}

size_t lz77_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n == 0) return 0;
    const uint8_t marker = in[0];
    size_t i = 1, o = 0;
    while (i < n && o < capacity) {
        // Literals up to the next marker in one copy.
        const void* next = std::memchr(in + i, marker, n - i);
        size_t run = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - (in + i)) : n - i;
        if (run > capacity - o) run = capacity - o;
        std::memcpy(out + o, in + i, run);
        i += run;
        o += run;
        if (i >= n || o >= capacity) break;
        ++i;   // the marker
        if (i >= n) break;
        if (in[i] == 0) {
            out[o++] = marker;
            ++i;
            continue;
        }
        uint64_t length, offset;
        if (!get_number(in, n, i, length) || !get_number(in, n, i, offset)) break;
        if (offset == 0 || offset > o) break;   // refers to bytes before the output
        if (length > capacity - o) length = capacity - o;
        size_t from = o - static_cast<size_t>(offset);
        if (offset >= length) {
            std::memcpy(out + o, out + from, static_cast<size_t>(length));
            o += static_cast<size_t>(length);
        } else {
            for (uint64_t k = 0; k < length; ++k) out[o++] = out[from++];
        }
    }
    return o;
}

}  // namespace zal::codec
