// Shannon-Fano coding. The stream is one run of bits, most significant bit
// of each byte first: the code tree, then the code of every input byte.
// Tree: a leaf is bit 1 and its 8-bit symbol; an inner node is bit 0
// followed by steps "bit 1 and a left subtree (codes + 0), or bit 0", then
// "bit 0: end" or "bit 1: codes + 1 and either bit 1 and a leaf, or bit 0
// and another step".
#include <algorithm>
#include <array>
#include <vector>

#include "lib/byte_codecs.h"

namespace zal::codec {

namespace {

constexpr int kMaxCodeBits = 32;

class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void bit(unsigned b) {
        acc_ = static_cast<uint8_t>(acc_ | (b << (7 - used_)));
        if (++used_ == 8) flush_byte();
    }
    void bits(uint32_t v, int count) {
        for (int k = count - 1; k >= 0; --k) bit((v >> k) & 1);
    }
    size_t finish() {
        if (used_) flush_byte();
        return written_;
    }

private:
    void flush_byte() {
        out_[written_++] = acc_;
        acc_ = 0;
        used_ = 0;
    }
    uint8_t* out_;
    size_t written_ = 0;
    uint8_t acc_ = 0;
    int used_ = 0;
};

class BitReader {
public:
    BitReader(const uint8_t* in, size_t n) : in_(in), bits_(n * 8) {}
    bool bit(unsigned& b) {
        if (pos_ >= bits_) return false;
        b = (in_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        ++pos_;
        return true;
    }
    bool byte(unsigned& v) {
        v = 0;
        for (int k = 0; k < 8; ++k) {
            unsigned b;
            if (!bit(b)) return false;
            v = (v << 1) | b;
        }
        return true;
    }

private:
    const uint8_t* in_;
    size_t bits_;
    size_t pos_ = 0;
};

struct Code {
    uint32_t bits = 0;
    int length = 0;
};

struct TreeWriter {
    const std::array<size_t, 256>& counts;
    const std::array<int, 256>& order;   // symbols by falling count
    std::array<Code, 256>& codes;
    BitWriter& out;
    bool too_long = false;

    void node(int first, int last, uint32_t code, int length) {
        while (first != last) {
            out.bit(0);
            size_t total = 0;
            for (int k = first; k <= last; ++k) total += counts[order[k]];
            size_t half = (total + 1) / 2;
            size_t acc = 0;
            int s = first;
            while (s < last && acc < half) acc += counts[order[s++]];
            if (acc > 0) {
                out.bit(1);
                node(first, s - 1, code << 1, length + 1);
            } else {
                out.bit(0);
            }
            if (acc == total) {
                out.bit(0);
                return;
            }
            out.bit(1);
            first = s;
            code = (code << 1) | 1;
            ++length;
        }
        out.bit(1);
        out.bits(static_cast<uint32_t>(order[first]), 8);
        if (length > kMaxCodeBits) too_long = true;
        codes[order[first]] = {code, length};
    }
};

struct Leaf {
    uint8_t symbol;
    Code code;
};

// Reads the tree back; false for a damaged tree (cut off, codes longer
// than 32 bits, more leaves than symbols).
struct TreeReader {
    BitReader& in;
    std::vector<Leaf>& leaves;

    bool leaf(uint32_t code, int length) {
        unsigned symbol;
        if (!in.byte(symbol) || leaves.size() >= 256) return false;
        leaves.push_back({static_cast<uint8_t>(symbol), {code, length}});
        return true;
    }
    bool node(uint32_t code, int length) {
        if (length > kMaxCodeBits) return false;
        unsigned b;
        if (!in.bit(b)) return false;
        if (b) return leaf(code, length);
        for (;;) {
            if (!in.bit(b)) return false;
            if (b && (length >= kMaxCodeBits || !node(code << 1, length + 1))) return false;
            if (!in.bit(b)) return false;
            if (!b) return true;
            if (length >= kMaxCodeBits) return false;
            code = (code << 1) | 1;
            ++length;
            if (!in.bit(b)) return false;
            if (b) return leaf(code, length);
        }
    }
};

// The codes as a binary trie walked bit by bit. Leaves go in by rising
// code length, and a walk ends at the first leaf it meets, so a damaged
// tree with clashing codes decodes as the first matching code would.
class CodeTrie {
public:
    CodeTrie() { nodes_.push_back({}); }
    void add(const Leaf& leaf) {
        int at = 0;
        for (int k = leaf.code.length - 1; k >= 0; --k) {
            if (nodes_[at].symbol >= 0) return;   // a shorter code already matches
            unsigned b = (leaf.code.bits >> k) & 1;
            if (nodes_[at].child[b] == 0) {
                nodes_[at].child[b] = static_cast<int>(nodes_.size());
                nodes_.push_back({});
            }
            at = nodes_[at].child[b];
        }
        if (nodes_[at].symbol < 0 && nodes_[at].child[0] == 0 && nodes_[at].child[1] == 0) nodes_[at].symbol = leaf.symbol;
    }
    // The next symbol, or -1 at the end of the bits or for no matching code.
    int next(BitReader& in) const {
        int at = 0;
        while (nodes_[at].symbol < 0) {
            unsigned b;
            if (!in.bit(b)) return -1;
            at = nodes_[at].child[b];
            if (at == 0) return -1;
        }
        return nodes_[at].symbol;
    }

private:
    struct TrieNode {
        int child[2] = {0, 0};
        int symbol = -1;
    };
    std::vector<TrieNode> nodes_;
};

}  // namespace

size_t shannon_fano_encode(const uint8_t* in, size_t n, uint8_t* out) {
    if (n == 0) return 0;
    std::array<size_t, 256> counts{};
    for (size_t i = 0; i < n; ++i) ++counts[in[i]];
    std::array<int, 256> order;
    for (int s = 0; s < 256; ++s) order[s] = s;
    // Exchange sort by falling count; equal counts keep the order of byte values.
    for (int pass = 0; pass < 255; ++pass) {
        bool swapped = false;
        for (int k = 0; k < 255 - pass; ++k) {
            if (counts[order[k]] < counts[order[k + 1]]) {
                std::swap(order[k], order[k + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    int coded = 0;
    while (coded < 256 && counts[order[coded]] > 0) ++coded;
    if (coded < 2) coded = 2;

    std::array<Code, 256> codes{};
    BitWriter bits(out);
    TreeWriter tree{counts, order, codes, bits};
    tree.node(0, coded - 1, 0, 0);
    if (tree.too_long) return 0;
    for (size_t i = 0; i < n; ++i) bits.bits(codes[in[i]].bits, codes[in[i]].length);
    return bits.finish();
}

size_t shannon_fano_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n == 0) return 0;
    BitReader bits(in, n);
    std::vector<Leaf> leaves;
    TreeReader tree{bits, leaves};
    if (!tree.node(0, 0)) return 0;
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const Leaf& a, const Leaf& b) { return a.code.length < b.code.length; });
    CodeTrie trie;
    for (const Leaf& leaf : leaves) trie.add(leaf);
    size_t o = 0;
    while (o < capacity) {
        int symbol = trie.next(bits);
        if (symbol < 0) break;
        out[o++] = static_cast<uint8_t>(symbol);
    }
    return o;
}

}  // namespace zal::codec
