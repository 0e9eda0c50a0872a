// Throughput of compress/uncompress (LZ77, method 2) and crc32 on 10 MB of
// mixed text, and the time of regular-expression searches over it that
// find their match only at its end. Times are processor time of this
// process (the best of the runs), so that other load on the machine counts
// less. Build: ninja -C build codec_bench; run: build/codec_bench [runs];
// build/codec_bench --write-text FILE writes the text, for the Python peer
// (bench/codec_run.sh runs both); build/codec_bench --file FILE [runs]
// measures compress, uncompress and crc32 on the bytes of FILE instead.
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "lib/byte_codecs.h"
#include "lib/checksums.h"
#include "lib/regex_engine.h"
#include "cpu_clock.h"

using namespace zal;

namespace {

// Words, numbers, punctuation, markup and line breaks, the same on every run.
std::string mixed_text(size_t size) {
    static const char* words[] = {"the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was",
                                  "with", "be", "by", "on", "not", "he", "this", "are", "or", "his", "from",
                                  "at", "which", "but", "have", "an", "had", "they", "you", "were", "their",
                                  "one", "all", "we", "can", "her", "has", "there", "been", "if", "more",
                                  "when", "will", "would", "who", "so", "no", "compression", "dictionary",
                                  "encoder", "Handheld", "Pocket", "structured", "language", "runtime"};
    std::mt19937 rng(20261215);
    std::string out;
    out.reserve(size + 64);
    while (out.size() < size) {
        unsigned r = rng() % 100;
        if (r < 80) {
            out += words[rng() % (sizeof words / sizeof *words)];
        } else if (r < 88) {
            out += std::to_string(rng() % 100000);
        } else if (r < 93) {
            out += "<td class=\"c" + std::to_string(rng() % 10) + "\">";
        } else if (r < 97) {
            out += ",";
        } else {
            out += ".\r\n";
        }
        out += ' ';
    }
    out.resize(size);
    return out;
}

template <typename F>
double best_seconds(int runs, F f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        double t0 = cpu_seconds();
        f();
        double s = cpu_seconds() - t0;
        if (s < best) best = s;
    }
    return best;
}

constexpr size_t kSize = 10 * 1000 * 1000;
// Found only at the very end of the text, so that each search scans it all.
const char kLiteralNeedle[] = "compression-ratio 42";
const char kClassNeedle[] = "QX-9981-yy";

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    const bool own_text = !(argc >= 3 && std::strcmp(argv[1], "--file") == 0);
    if (own_text) {
        text = mixed_text(kSize);
        text += kLiteralNeedle;
        text += ' ';
        text += kClassNeedle;
    } else {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        argv += 2;
        argc -= 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-text") == 0) {
        std::ofstream(argv[2], std::ios::binary) << text;
        return 0;
    }
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    const double mb = static_cast<double>(text.size()) / 1e6;

    std::vector<uint8_t> packed(codec::encoded_bound(codec::Lz77, text.size()));
    size_t packed_size = 0;
    double t_compress = best_seconds(runs, [&] { packed_size = codec::lz77_encode(in, text.size(), packed.data()); });
    std::vector<uint8_t> back(text.size());
    double t_uncompress =
        best_seconds(runs, [&] { codec::lz77_decode(packed.data(), packed_size, back.data(), back.size()); });
    bool same = std::memcmp(back.data(), in, text.size()) == 0;
    volatile uint32_t sink = 0;
    double t_crc = best_seconds(runs, [&] { sink = crc32_reflected(in, text.size()); });

    std::printf("input %.1f MB of %s, packed to %.1f%% (%s)\n", mb, own_text ? "mixed text" : "the file",
                100.0 * packed_size / text.size(), same ? "round trip ok" : "ROUND TRIP FAILED");
    std::printf("%-26s %8.1f MB/s  (target 30)\n", "compress method 2", mb / t_compress);
    std::printf("%-26s %8.1f MB/s  (target 150)\n", "uncompress method 2", mb / t_uncompress);
    std::printf("%-26s %8.1f MB/s  (target 500)\n", "crc32", mb / t_crc);

    if (!own_text) return same ? 0 : 1;
    const char* patterns[] = {"compression-ratio \\d+", "\\u\\u-\\d{4}-\\l+"};
    for (const char* pattern : patterns) {
        bool found = false;
        double t = best_seconds(runs, [&] { found = regex::search_narrow_text(pattern, text).found; });
        std::printf("search %-19s %8.4f s  %s\n", pattern, t, found ? "found" : "NOT FOUND");
    }
    return same ? 0 : 1;
}
