/*
 * Builds sound files in memory for the tests. It makes a little-endian RIFF/WAVE file with a
 * 44-byte header, and a four-channel "M.K." module with 31 sample headers, one pattern and an
 * optional note. When the Vorbis encoder is available it also makes an Ogg Vorbis mono sine tone.
 * Each builder returns a byte vector that callers hand to the decoders, and ramp supplies
 * predictable sample values.
 */
#include "sound_fixtures.h"

#include <cmath>
#include <cstring>

#ifdef ZAL_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace zal::sound::test {

namespace {

// Low byte first, the order WAV fields use.
void put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
void put_text(Bytes& b, const char* t) { b.insert(b.end(), t, t + std::strlen(t)); }
// High byte first, the order module header words use.
void put16_be(Bytes& b, uint32_t v) { b.push_back((v >> 8) & 0xFF); b.push_back(v & 0xFF); }

}  // namespace

std::vector<int16_t> ramp(int count, int step) {
    std::vector<int16_t> v(count);
    for (int i = 0; i < count; ++i) v[i] = static_cast<int16_t>(i * step);
    return v;
}

// The RIFF part is 12 bytes, the fmt chunk 24 and the data chunk header 8. So the RIFF size is 36
// + data_size and audio starts at byte 44.
Bytes make_wav(const std::vector<int16_t>& samples, int channels, int rate, int bits) {
    const uint32_t bytes_per_value = bits / 8;
    const uint32_t data_size = static_cast<uint32_t>(samples.size()) * bytes_per_value;
    Bytes b;
    put_text(b, "RIFF");
    put32(b, 36 + data_size);
    put_text(b, "WAVEfmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    // Byte rate and block align follow from rate, channels and bytes per value: 22050 Hz mono
    // 16-bit gives 44100 and 2.
    put32(b, rate * channels * bytes_per_value);
    put16(b, channels * bytes_per_value);
    put16(b, bits);
    put_text(b, "data");
    put32(b, data_size);
    for (int16_t s : samples) {
        // 8-bit WAV values are unsigned, so the high byte is offset by 128 and the low byte is
        // dropped.
        if (bits == 8)
            b.push_back(static_cast<uint8_t>((s >> 8) + 128));
        else
            put16(b, static_cast<uint16_t>(s));
    }
    return b;
}

Bytes make_mod(const ModuleSpec& spec) {
    // 20-byte title, padded with zeros.
    Bytes b(20, 0);
    std::memcpy(b.data(), "test module", 11);
    // Module lengths count 16-bit words, so an odd final byte is not counted.
    const uint32_t length_words = static_cast<uint32_t>(spec.sample.size() / 2);
    for (int s = 0; s < 31; ++s) {
        Bytes header(22, 0);
        b.insert(b.end(), header.begin(), header.end());
        // Only the first sample has data; the others get zero length, zero volume and a repeat
        // length of 1.
        if (s == 0) {
            // A nonzero declared_length_words takes the place of the true length, so a test can
            // make the header claim more data than follows.
            put16_be(b, spec.declared_length_words ? spec.declared_length_words : length_words);
            b.push_back(0);    // finetune
            b.push_back(64);   // volume
            put16_be(b, 0);    // repeat start
            // A repeat length of 1 word means no loop; looping repeats the whole sample.
            put16_be(b, spec.sample_loops ? length_words : 1);
        } else {
            put16_be(b, 0);
            b.push_back(0);
            b.push_back(0);
            put16_be(b, 0);
            put16_be(b, 1);
        }
    }
    b.push_back(1);     // song length
    b.push_back(127);
    // 128 order entries, all pattern 0, so the song is one pass through pattern 0.
    Bytes orders(128, 0);
    b.insert(b.end(), orders.begin(), orders.end());
    put_text(b, "M.K.");
    // 64 rows of 4 channels at 4 bytes per cell make 1024 bytes.
    for (int row = 0; row < 64; ++row)
        for (int channel = 0; channel < 4; ++channel) {
            uint8_t cell[4] = {0, 0, 0, 0};
            if (spec.busy || (row == spec.note_row && channel == 0)) {
                // Busy mode spreads periods from 214 to 813 over every cell; otherwise there is
                // one note of period 428 on channel 0 at note_row.
                const int period = spec.busy ? 214 + ((row * 4 + channel) * 37) % 600 : 428, sample = 1;
                // Byte 0 holds the sample number's high nibble and the top 4 period bits, byte 1
                // the low 8 period bits, and byte 2 the sample's low nibble, so sample 1 puts 0x10
                // in byte 2.
                cell[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
                cell[1] = static_cast<uint8_t>(period & 0xFF);
                cell[2] = static_cast<uint8_t>((sample & 0x0F) << 4);
            }
            b.insert(b.end(), cell, cell + 4);
        }
    // Sample data follows the pattern as signed 8-bit values.
    for (int8_t v : spec.sample) b.push_back(static_cast<uint8_t>(v));
    return b;
}

#ifdef ZAL_HAVE_VORBISENC

Bytes make_ogg(int rate, int frames, double hz) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // If the encoder refuses mono VBR at quality 0.4, an empty vector comes back and the tests
    // treat it as no encoder.
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.4f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comment, code;
    // The three header packets are flushed into their own pages before any audio.
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    float** buffer = vorbis_analysis_buffer(&vd, frames);
    // Sine at half amplitude and hz cycles per second.
    for (int i = 0; i < frames; ++i) buffer[0][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
    vorbis_analysis_wrote(&vd, frames);
    // Writing 0 frames ends the input, so the encoder gives out its final blocks.
    vorbis_analysis_wrote(&vd, 0);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        // Each finished packet goes into the stream and full pages are appended as they form; the
        // last partial page is flushed after the loop.
        while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout(&os, &page) != 0) append(page);
        }
    }
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

#else

// Without the encoder the buffer is empty, which makes the Ogg test skip.
Bytes make_ogg(int, int, double) { return {}; }

#endif

}  // namespace zal::sound::test
