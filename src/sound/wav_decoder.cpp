// WAV data through SDL2's WAV loader (PCM, float, IMA and MS ADPCM, A-law,
// mu-law), turned into 16-bit frames of one or two channels.
#include <cstring>

#include "sound/sdl_audio_calls.h"
#include "sound/sound_data.h"

namespace zal::sound {

#ifdef ZAL_HAVE_SDL2

namespace {

// Builds a signed 16-bit value from two bytes in the given byte order.
int16_t read_s16(const uint8_t* p, bool big_endian) {
    return static_cast<int16_t>(big_endian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
}

// One source value as 16 bits; false for a format the mixer does not take.
bool sample_reader(SDL_AudioFormat format, int& bytes, int16_t (*&read)(const uint8_t*)) {
    switch (format) {
        // Unsigned 8-bit is centred on 128 and scaled by 256: 0 becomes -32768 and 255 becomes
        // 32512.
        case AUDIO_U8: bytes = 1; read = [](const uint8_t* p) { return static_cast<int16_t>((p[0] - 128) * 256); }; return true;
        case AUDIO_S8: bytes = 1; read = [](const uint8_t* p) { return static_cast<int16_t>(static_cast<int8_t>(p[0]) * 256); }; return true;
        case AUDIO_S16LSB: bytes = 2; read = [](const uint8_t* p) { return read_s16(p, false); }; return true;
        case AUDIO_S16MSB: bytes = 2; read = [](const uint8_t* p) { return read_s16(p, true); }; return true;
        // Only the upper two bytes of a little-endian 32-bit value are kept, which is a plain
        // shift down by 16 bits.
        case AUDIO_S32LSB: bytes = 4; read = [](const uint8_t* p) { return read_s16(p + 2, false); }; return true;
        case AUDIO_F32LSB:
            bytes = 4;
            read = [](const uint8_t* p) {
                float f;
                std::memcpy(&f, p, 4);
                if (!(f > -1.0f)) return static_cast<int16_t>(-32768);   // also NaN
                if (f >= 1.0f) return static_cast<int16_t>(32767);
                // Values strictly between -1 and 1 are scaled by 32767. For example, 0.5 gives
                // 16383.
                return static_cast<int16_t>(f * 32767.0f);
            };
            return true;
        default: return false;
    }
}

}  // namespace

std::shared_ptr<SampleData> decode_wav(const uint8_t* data, size_t size) {
    const SdlAudioCalls* sdl = sdl_audio();
    // Twelve bytes are the RIFF and WAVE tags with the size between them. The upper bound keeps
    // the size within the int that SDL's memory reader takes.
    if (sdl == nullptr || data == nullptr || size < 12 || size > 0x7FFFFFFF) return nullptr;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return nullptr;
    SDL_RWops* rw = sdl->rw_from_const_mem(data, static_cast<int>(size));
    if (rw == nullptr) return nullptr;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 asks SDL to close the reader itself, on success and on failure.
    if (sdl->load_wav_rw(rw, 1, &spec, &buffer, &length) == nullptr) return nullptr;
    std::shared_ptr<SampleData> out;
    int bytes = 0;
    int16_t (*read)(const uint8_t*) = nullptr;
    if (spec.channels >= 1 && spec.freq > 0 && sample_reader(spec.format, bytes, read)) {
        const size_t frame_bytes = static_cast<size_t>(bytes) * spec.channels;
        // A trailing partial frame is dropped. For four 16-bit channels, a frame is 8 bytes, and
        // only the first two values of each frame are kept.
        const size_t frames = length / frame_bytes;
        const int kept = spec.channels >= 2 ? 2 : 1;   // further channels are dropped
        out = std::make_shared<SampleData>();
        out->channels = kept;
        out->rate = spec.freq;
        out->samples.resize(frames * kept);
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < kept; ++c)
                out->samples[f * kept + c] = read(buffer + f * frame_bytes + static_cast<size_t>(c) * bytes);
    }
    // The SDL buffer is freed on every path after a successful load, including an unsupported
    // format, which returns null.
    sdl->free_wav(buffer);
    return out;
}

#else

std::shared_ptr<SampleData> decode_wav(const uint8_t*, size_t) { return nullptr; }

#endif

std::shared_ptr<SampleData> decode_sample(const uint8_t* data, size_t size) {
    // WAV is tried first because it checks its tags quickly; anything else goes to the Ogg
    // decoder.
    if (auto wav = decode_wav(data, size)) return wav;
    return decode_ogg(data, size);
}

}  // namespace zal::sound
