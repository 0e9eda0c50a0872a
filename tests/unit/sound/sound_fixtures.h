// Small sound files made in code for the sound tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zal::sound::test {

using Bytes = std::vector<uint8_t>;

// A PCM WAV file; samples are interleaved and written with `bits` per value
// (8: unsigned, 16: signed little-endian; values are 16-bit and reduced).
Bytes make_wav(const std::vector<int16_t>& samples, int channels, int rate, int bits = 16);

// A four-channel module of one pattern (64 rows, speed 6, 125 BPM, so
// 5,292 frames per row at 44,100 Hz). Its one sample (signed 8-bit,
// volume 64) sounds on channel 0 from row note_row, at period 428.
struct ModuleSpec {
    int note_row = 1;
    std::vector<int8_t> sample = std::vector<int8_t>(256, 64);
    bool sample_loops = true;
    uint16_t declared_length_words = 0;   // 0: the real length
    bool busy = false;                    // a note on every channel of every row instead
};
Bytes make_mod(const ModuleSpec& spec = {});

// Ogg Vorbis of a mono sine tone, when the encoder is there (else empty).
Bytes make_ogg(int rate, int frames, double hz);

// The samples 0, step, 2 step, ... (count values).
std::vector<int16_t> ramp(int count, int step);

}  // namespace zal::sound::test
