// LZ77 with a marker byte. A match is written as marker, length, offset
// (variable-size numbers, 7 bits per byte, most significant group first);
// a literal marker as marker, 0. The encoder takes at each position the
// longest earlier match (offsets 3 .. 100000, length at most the offset and
// the bytes left), the nearest one among equally long matches, and uses it
// when its length pays for its offset. Matches may run up to the end of the
// input; whatever is left of the last three bytes is literal.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/byte_codecs.h"

namespace zal::codec {

namespace {

constexpr size_t kWindow = 100000;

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
// matches, exactly as a search of every offset would. The input is indexed
// in blocks: for a block of search positions, every position from one
// window before the block to its end is sorted by the hash of its first k
// bytes (a counting sort, so that positions stay in order within a hash),
// for k = 4 and k = 8. The earlier positions that share p's hash are then
// the entries just before p's own, nearest first, in one run of memory
// rather than a chain of links, so that walking them does not wait for
// one load before the next.
//
// Every match of 8 bytes or more is among p's 8-byte entries; these are
// walked whole for the longest. When there is none, the 4-byte entries are
// walked up to the first match of 7 bytes (or of the bytes left).
// Positions are held in 32 bits: inputs stay below 4 GB.
class MatchFinder {
public:
    MatchFinder(const uint8_t* in, size_t n) : in_(in), n_(n) {
        const size_t span = n < kBlock + kWindow ? n : kBlock + kWindow;
        int bits = 10;
        while (bits < kMaxHashBits && (size_t{1} << bits) < span) ++bits;
        for (int i = 0; i < kLevels; ++i) {
            levels_[i].k = size_t{4} << i;   // 4, 8
            levels_[i].bits = bits;
            levels_[i].ends.resize(size_t{1} << bits);
            // Left uninitialised: indexing a block writes every slot it uses.
            levels_[i].sorted.reset(new uint32_t[span + levels_[i].ends.size()]);
            levels_[i].entry.reset(new uint32_t[span]);
        }
    }

    // Longest match at p longer than 3 bytes (0 when none), nearest first.
    size_t longest(size_t p, size_t& offset) {
        if (p >= block_end_) index_block(p);
        const size_t remaining = n_ - p;
        offset = 0;
        prefetch(p + 1);
        period_ = remaining > kStretchProbe + kMaxPeriod ? period_at(in_ + p) : 0;
        if (period_ && stretch_block_[period_ - 1] != block_end_) index_stretches(period_);
        if (remaining >= 8) {
            __builtin_prefetch(&levels_[0].sorted[levels_[0].entry[p - base_] - 1]);   // walked next when this finds nothing
            size_t found = walk(1, p, 7, remaining, offset);
            if (found) return found;
        }
        return walk(0, p, 3, remaining < 7 ? remaining : 7, offset);
    }

private:
    static constexpr size_t kBlock = size_t{1} << 18;
    static constexpr int kMaxHashBits = 16;
    static constexpr int kLevels = 2;

    struct Level {
        size_t k = 0;
        int bits = 0;
        std::vector<uint32_t> ends;     // per hash: its end in sorted, then its start
        // Positions by hash, in order within a hash; each hash's run starts
        // with kNone, so that a walk stops there without knowing the hash.
        std::unique_ptr<uint32_t[]> sorted;
        std::unique_ptr<uint32_t[]> entry;   // per position from base_: its index in sorted
        size_t count = 0;                    // positions indexed
    };
    static constexpr uint32_t kNone = UINT32_MAX;   // its offset from any position is beyond the window
    // Inside a stretch of short period (a run of one byte value, a solid
    // colour of 16-bit pixels, a repeated small record) every candidate at
    // a multiple of the period matches up to its offset, so comparing byte
    // by byte would cost the window's square per search. There the
    // comparison steps over what the stretch guarantees equal.
    static constexpr size_t kMaxPeriod = 8;
    static constexpr size_t kStretchProbe = 32;

    // The smallest period up to kMaxPeriod of the next kStretchProbe bytes, 0 for none.
    static size_t period_at(const uint8_t* at) {
        // Most positions have no period: a period P needs at[P] == at[0] and
        // at[P + 1] == at[1], tested for P = 1 .. 8 at once.
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        uint64_t next, after;
        std::memcpy(&next, at + 1, 8);
        std::memcpy(&after, at + 2, 8);
        const uint64_t differ = (next ^ (at[0] * kOnes)) | (after ^ (at[1] * kOnes));
        if (((differ - kOnes) & ~differ & kHighs) == 0) return 0;   // no byte of differ is zero
        for (size_t period = 1; period <= kMaxPeriod; ++period) {
            if (at[period] != at[0]) continue;
            bool same = true;
            for (size_t i = 0; same && i < kStretchProbe; i += 8) {
                uint64_t x, y;
                std::memcpy(&x, at + i, 8);
                std::memcpy(&y, at + i + period, 8);
                same = x == y;
            }
            if (same) return period;
        }
        return 0;
    }

    // For each position i of the block's span: how many bytes from i on
    // equal the byte one period further, within the span.
    void index_stretches(size_t period) {
        const size_t count = block_end_ - base_;
        std::unique_ptr<uint32_t[]>& table = stretches_[period - 1];
        if (!table || stretches_size_[period - 1] < count) {
            table.reset(new uint32_t[count]);
            stretches_size_[period - 1] = count;
        }
        uint32_t* stretch = table.get();
        const uint8_t* from = in_ + base_;
        uint32_t next = 0;
        for (size_t i = count; i-- > 0;) {
            next = i + period < count && from[i] == from[i + period] ? next + 1 : 0;
            stretch[i] = next;
        }
        stretch_block_[period - 1] = block_end_;
    }

    // common_length(in + b - o, in + b, limit) for an offset o that is a
    // multiple of the period: bytes x .. x + s agree with the bytes one
    // period on, so chained o / period times they agree with the bytes o on
    // for s - (o - period) of them, which are skipped without comparing.
    size_t common_length_over_stretch(size_t b, size_t o, size_t limit) const {
        const uint32_t* stretch = stretches_[period_ - 1].get();
        const size_t a = b - o;
        size_t i = 0;
        while (i < limit) {
            const size_t x = a + i;
            const size_t s = x < block_end_ ? stretch[x - base_] : 0;
            if (s < o - period_ + kStretchProbe) return i + common_length(in_ + x, in_ + b + i, limit - i);
            i += s - (o - period_);
        }
        return limit;
    }

    template <size_t K>
    static uint32_t hash(const uint8_t* at, int bits) {
        uint64_t v;
        if constexpr (K == 4) {
            uint32_t w;
            std::memcpy(&w, at, 4);
            v = w;
        } else {
            std::memcpy(&v, at, 8);
        }
        return static_cast<uint32_t>((v * 0xC2B2AE3D27D4EB4Full) >> (64 - bits));
    }

    // Indexes the positions from one window before p up to one block after it.
    void index_block(size_t p) {
        base_ = p > kWindow ? p - kWindow : 0;
        block_end_ = n_ - p > kBlock ? p + kBlock : n_;
        index_level<4>(levels_[0]);
        index_level<8>(levels_[1]);
    }

    template <size_t K>
    void index_level(Level& level) {
        const size_t last = n_ + 1 >= K ? n_ + 1 - K : 0;   // positions with K bytes
        const size_t stop = block_end_ < last ? block_end_ : last;
        const size_t count = stop > base_ ? stop - base_ : 0;
        const uint8_t* from = in_ + base_;
        const int bits = level.bits;
        uint32_t* ends = level.ends.data();
        std::fill(level.ends.begin(), level.ends.end(), 1);
        for (size_t i = 0; i < count; ++i) ++ends[hash<K>(from + i, bits)];
        uint32_t sum = 0;
        for (uint32_t& e : level.ends) {
            sum += e;
            e = sum;
        }
        level.count = count;
        uint32_t* sorted = level.sorted.get();
        uint32_t* entry = level.entry.get();
        for (size_t i = count; i-- > 0;) {
            uint32_t at = --ends[hash<K>(from + i, bits)];
            sorted[at] = static_cast<uint32_t>(base_ + i);
            entry[i] = at;
        }
        for (uint32_t start : level.ends) sorted[start - 1] = kNone;
    }

    // The walks at q will start with reading the entries before q's own; the
    // next search is at p + 1 after a literal or at the end of a match.
    void prefetch(size_t q) const {
        for (const Level& level : levels_) {
            if (q - base_ < level.count) __builtin_prefetch(&level.sorted[level.entry[q - base_] - 1]);
        }
    }

    // The longest match at p longer than floor bytes among the positions
    // sharing p's hash at level l, nearest first; no match is longer than
    // ceiling.
    size_t walk(int l, size_t p, size_t floor, size_t ceiling, size_t& offset) const {
        return period_ ? walk_over<true>(l, p, floor, ceiling, offset) : walk_over<false>(l, p, floor, ceiling, offset);
    }

    template <bool OverStretch>
    size_t walk_over(int l, size_t p, size_t floor, size_t ceiling, size_t& offset) const {
        const size_t remaining = n_ - p;
        const size_t reach = p < kWindow ? p : kWindow;
        const size_t k = levels_[l].k;
        const uint8_t* at_p = in_ + p;
        size_t best = floor;
        size_t best_offset = 0;
        const uint32_t* sorted = levels_[l].sorted.get();
        for (uint32_t j = levels_[l].entry[p - base_];;) {
            --j;
            size_t o = p - sorted[j];
            if (o > reach) break;
            if (o <= best) continue;   // a match is never longer than its offset
            const uint8_t* cand = at_p - o;
            if (cand[best] != at_p[best]) continue;
            size_t limit = o < remaining ? o : remaining;
            size_t length = OverStretch && o % period_ == 0 ? common_length_over_stretch(p, o, limit)
                                                            : common_length(cand, at_p, limit);
            if (length > best && length >= k) {
                best = length;
                best_offset = o;
                prefetch(p + best);
                if (best == ceiling) break;
            }
        }
        offset = best_offset;
        return best_offset ? best : 0;
    }

    const uint8_t* in_;
    size_t n_;
    size_t base_ = 0;
    size_t block_end_ = 0;
    Level levels_[kLevels];
    // Per period, per position from base_: made when a search meets a stretch of that period.
    std::unique_ptr<uint32_t[]> stretches_[kMaxPeriod];
    size_t stretches_size_[kMaxPeriod] = {};
    size_t stretch_block_[kMaxPeriod] = {};   // the block_end_ a table was made for
    size_t period_ = 0;                       // of the current search, 0 for none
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
            p += length;
            continue;
        }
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
