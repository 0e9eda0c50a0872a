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
constexpr int kHashBits = 15;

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

// Finds the longest earlier match, the nearest one among equally long
// matches, exactly as a search of every offset would. Positions are chained
// by the hash of their first k bytes for each level k; every match of at
// least k bytes is in chain k. Levels are tried from the top: a chain is
// walked whole for its longest match, or, when the level above has one
// byte more and found nothing, up to its nearest match.
class MatchFinder {
public:
    MatchFinder(const uint8_t* in, size_t n) : in_(in), n_(n) {
        ring_mask_ = 255;
        while (ring_mask_ < kRingMask && ring_mask_ < n) ring_mask_ = ring_mask_ * 2 + 1;
        head_bits_ = 8;
        while (head_bits_ < kHashBits && (size_t{1} << head_bits_) < n) ++head_bits_;
        for (Chain& c : chains_) {
            c.head.assign(size_t{1} << head_bits_, -1);
            c.prev.reset(new int32_t[ring_mask_ + 1]);
        }
    }

    void insert(size_t p) {
        for (int level = 0; level < kLevels; ++level) {
            if (p + kLevelBytes[level] > n_) break;
            Chain& c = chains_[level];
            uint32_t h = hash(level, in_ + p);
            c.prev[p & ring_mask_] = c.head[h];
            c.head[h] = static_cast<int32_t>(p);
        }
    }

    // Longest match at p longer than 3 bytes (0 when none), nearest first.
    size_t longest(size_t p, size_t& offset) const {
        const size_t remaining = n_ - p;
        offset = 0;
        for (int level = kLevels - 1; level >= 0; --level) {
            const size_t k = kLevelBytes[level];
            if (k > remaining) continue;
            // Chains above found nothing: the longest match has fewer bytes than the next level's.
            bool next_is_k_plus_1 = level + 1 < kLevels && kLevelBytes[level + 1] == k + 1;
            if (next_is_k_plus_1 || k == remaining) {
                if (first_of_length(level, p, k, offset)) return k;
            } else {
                // Shorter than the next level's prefix, when there is one.
                size_t ceiling = level + 1 < kLevels ? kLevelBytes[level + 1] - 1 : remaining;
                size_t found = walk_longest(level, p, k - 1, ceiling < remaining ? ceiling : remaining, offset);
                if (found) return found;
            }
        }
        return 0;
    }

private:
    static constexpr int kLevels = 2;
    static constexpr size_t kLevelBytes[kLevels] = {4, 8};

    struct Chain {
        std::vector<int32_t> head;
        std::unique_ptr<int32_t[]> prev;
    };

    uint32_t hash(int level, const uint8_t* p) const {
        const size_t k = kLevelBytes[level];
        uint64_t v;
        if (k >= 8) {
            std::memcpy(&v, p, 8);
            if (k == 16) {
                uint64_t b;
                std::memcpy(&b, p + 8, 8);
                v ^= (b * 0x9E3779B97F4A7C15ull) ^ (b >> 29);
            }
        } else if (p + 8 <= in_ + n_) {
            std::memcpy(&v, p, 8);
            v &= (uint64_t{1} << (8 * k)) - 1;
        } else {
            v = 0;
            for (size_t i = 0; i < k; ++i) v |= uint64_t{p[i]} << (8 * i);
        }
        return static_cast<uint32_t>(((v + static_cast<uint64_t>(level)) * 0xC2B2AE3D27D4EB4Full) >> (64 - head_bits_));
    }

    int32_t next(int level, int32_t q) const { return chains_[level].prev[static_cast<size_t>(q) & ring_mask_]; }

    // The longest match at p longer than floor bytes in this chain, nearest
    // first; no match is longer than ceiling.
    size_t walk_longest(int level, size_t p, size_t floor, size_t ceiling, size_t& offset) const {
        const size_t remaining = n_ - p;
        const size_t reach = p < kWindow ? p : kWindow;
        const size_t k = kLevelBytes[level];
        size_t best = floor;
        size_t best_offset = 0;
        for (int32_t q = chains_[level].head[hash(level, in_ + p)]; q >= 0; q = next(level, q)) {
            size_t o = p - static_cast<size_t>(q);
            if (o > reach) break;
            if (o <= best) continue;   // a match is never longer than its offset
            const uint8_t* cand = in_ + q;
            if (cand[best] != in_[p + best]) continue;
            size_t limit = o < remaining ? o : remaining;
            size_t length = common_length(cand, in_ + p, limit);
            if (length > best && length >= k) {
                best = length;
                best_offset = o;
                if (best == ceiling) break;
            }
        }
        offset = best_offset;
        return best_offset ? best : 0;
    }

    // The nearest earlier position whose first k bytes equal those at p and
    // whose offset is at least k.
    bool first_of_length(int level, size_t p, size_t k, size_t& offset) const {
        const size_t reach = p < kWindow ? p : kWindow;
        for (int32_t q = chains_[level].head[hash(level, in_ + p)]; q >= 0; q = next(level, q)) {
            size_t o = p - static_cast<size_t>(q);
            if (o > reach) return false;
            if (o < k) continue;
            if (std::memcmp(in_ + q, in_ + p, k) == 0) {
                offset = o;
                return true;
            }
        }
        return false;
    }

    const uint8_t* in_;
    size_t n_;
    size_t ring_mask_;
    int head_bits_;
    Chain chains_[kLevels];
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
