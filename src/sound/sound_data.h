// Decoded sound data: samples as 16-bit frames, modules as a loaded
// player context. Both are shared between the loaded-sound bank and the
// channels that play them, so releasing a sound never pulls data from
// under the mixer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zal::sound {

struct SampleData {
    std::vector<int16_t> samples;  // interleaved frames
    int channels = 1;              // 1 or 2
    int rate = 22050;              // frames per second
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};

// A tracker module loaded into a player context of its own.
class ModuleData {
public:
    ~ModuleData();
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;

    // Null when the bytes are not a module the player understands.
    static std::shared_ptr<ModuleData> load(const uint8_t* data, size_t size);
    // Starts from the first row at the given output rate.
    bool start(int rate);
    void stop();
    // Renders interleaved stereo frames; false once the module has ended
    // (the rest of the buffer is then silent). Without loop the module
    // ends after its first pass.
    bool render(int16_t* out, size_t frames, bool loop);

private:
    ModuleData() = default;
    void* context_ = nullptr;
    bool started_ = false;
};

// WAV data (through the WAV loader), then Ogg Vorbis; null for anything else
// or for damaged data.
std::shared_ptr<SampleData> decode_sample(const uint8_t* data, size_t size);
std::shared_ptr<SampleData> decode_wav(const uint8_t* data, size_t size);
std::shared_ptr<SampleData> decode_ogg(const uint8_t* data, size_t size);

}  // namespace zal::sound
