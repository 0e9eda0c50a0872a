// Ogg Vorbis data decoded whole into 16-bit frames through vorbisfile,
// reading from memory.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "sound/sound_data.h"

namespace zal::sound {

namespace {

// Read position over the caller's buffer; the decoded result holds copies, never pointers into it.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Works like fread: returns the number of whole units copied, fewer near the end, and 0 once pos
// reaches size.
size_t stream_read(void* dst, size_t unit, size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (unit == 0) return 0;
    size_t n = std::min(count, (s->size - s->pos) / unit);
    std::memcpy(dst, s->data + s->pos, n * unit);
    s->pos += n * unit;
    return n;
}

// A target before the start or past the end is refused with -1 and leaves pos unchanged.
int stream_seek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                                                                   : static_cast<ogg_int64_t>(s->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(target);
    return 0;
}

long stream_tell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->pos); }

// A stream that claims hours of sound is refused rather than decoded into
// gigabytes: about ten minutes of stereo at 48 kHz.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;

}  // namespace

std::shared_ptr<SampleData> decode_ogg(const uint8_t* data, size_t size) {
    // Data that does not begin with the Ogg capture pattern "OggS" is refused before vorbisfile
    // opens it.
    if (data == nullptr || size < 4 || std::memcmp(data, "OggS", 4) != 0) return nullptr;
    MemoryStream stream{data, size, 0};
    OggVorbis_File file;
    // There is no close callback, because the memory belongs to the caller.
    ov_callbacks callbacks{stream_read, stream_seek, nullptr, stream_tell};
    if (ov_open_callbacks(&stream, &file, nullptr, 0, callbacks) != 0) return nullptr;
    std::shared_ptr<SampleData> out;
    const vorbis_info* info = ov_info(&file, -1);
    if (info != nullptr && info->channels >= 1 && info->rate > 0) {
        out = std::make_shared<SampleData>();
        const int source_channels = info->channels;
        // Mono stays mono; with two or more source channels, only the first two buffers are kept.
        out->channels = source_channels >= 2 ? 2 : 1;
        out->rate = static_cast<int>(info->rate);
        int section = 0;
        float** pcm = nullptr;
        for (;;) {
            long frames = ov_read_float(&file, &pcm, 4096, &section);
            if (frames == 0) break;
            if (frames == OV_HOLE) continue;   // a gap in the stream: decoding goes on after it
            const vorbis_info* now = ov_info(&file, section);
            // A read error, a chained section with a different channel count, or growth past
            // kMaxSamples (57,600,000 samples) discards everything decoded so far.
            if (frames < 0 || now == nullptr || now->channels != source_channels ||
                out->samples.size() + static_cast<size_t>(frames) * out->channels > kMaxSamples) {
                out.reset();
                break;
            }
            for (long f = 0; f < frames; ++f)
                for (int c = 0; c < out->channels; ++c) {
                    float v = pcm[c][f];
                    // NaN fails v > -1.0f and becomes -32768; 0.5 becomes 16383 by truncation.
                    int16_t s = !(v > -1.0f) ? -32768 : v >= 1.0f ? 32767 : static_cast<int16_t>(v * 32767.0f);
                    out->samples.push_back(s);
                }
        }
        // A stream that yields no frames gives nullptr, like one that fails.
        if (out && out->samples.empty()) out.reset();
    }
    // Cleared on every path after a successful open, including refusal.
    ov_clear(&file);
    return out;
}

}  // namespace zal::sound
