// The mixer: sample channels and module players summed into interleaved
// 16-bit stereo at one output rate. Not locked: the sound kit serialises
// every call.
//
// Gains: a voice's value v reaches a side as v * volume * side / (255 * 128),
// rounded, where volume is 0-255 and side is the pan gain of that side:
// pan runs from 0 (left only) through 128 (centre, both sides whole) to 256
// (right only); left side = min(128, 256 - pan), right side = min(128, pan).
// The sum of all voices is clipped to 16 bits.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/sound_data.h"

namespace zal::sound {

constexpr int kPanCentre = 128;
constexpr int kPanMax = 256;
constexpr int kMinFrequency = 100;
constexpr int kMaxFrequency = 400000;

class Mixer {
public:
    // Drops everything that plays and sets the channel counts.
    void configure(int rate, int sample_channels, int module_players);
    int rate() const { return rate_; }
    int channel_count() const { return static_cast<int>(voices_.size()); }
    int sample_channels() const { return sample_channels_; }

    // The channel number, or -1 when there is no channel. A free channel is
    // taken, else the one started longest ago. A module already on a player
    // restarts there. Owner tags the channel for owner(). Sample data loaded
    // as music (Ogg Vorbis) plays on a module player.
    int play_sample(std::shared_ptr<const SampleData> data, uint32_t owner, bool on_player = false);
    int play_module(std::shared_ptr<ModuleData> module, uint32_t owner);

    bool valid(int channel) const { return channel >= 0 && channel < channel_count(); }
    // 0 for an idle channel or a bad number.
    uint32_t owner(int channel) const;
    // Getters give 0 for a bad number.
    int volume(int channel) const;
    int frequency(int channel) const;
    int pan(int channel) const;
    int loop(int channel) const;
    void set_volume(int channel, int volume);
    void set_frequency(int channel, int hz);
    void set_pan(int channel, int pan);
    void set_loop(int channel, bool loop);
    void stop(int channel);
    void pause(int channel);
    void resume(int channel);
    bool playing(int channel) const;   // audible: started, not ended, not paused
    // Stops and forgets every channel that plays data of this owner.
    void stop_owner(uint32_t owner);
    void stop_all();

    // While suspended the output is silence and nothing moves on.
    void set_suspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }

    void mix(int16_t* out, size_t frames);
    // Moves every voice on as mixing would, without producing the output.
    void skip(size_t frames);

private:
    struct Voice {
        std::shared_ptr<const SampleData> sample;
        std::shared_ptr<ModuleData> module;
        uint64_t position = 0;   // frames, 32.32 fixed point
        uint64_t step = 0;
        int volume = 255;
        int frequency = 0;
        int pan = kPanCentre;
        bool loop = false;
        bool active = false;    // started and not ended
        bool paused = false;
        uint32_t owner = 0;
        uint64_t started = 0;
    };

    int pick(int first, int end) const;
    void start(Voice& v, uint32_t owner);
    void release(Voice& v);
    void update_step(Voice& v);
    void mix_sample(Voice& v, int32_t* acc, size_t frames);
    void mix_module(Voice& v, int32_t* acc, size_t frames);
    Voice* voice(int channel);
    const Voice* voice(int channel) const;

    int rate_ = 44100;
    int sample_channels_ = 0;
    std::vector<Voice> voices_;
    std::vector<int32_t> accumulator_;
    std::vector<int16_t> module_buffer_;
    uint64_t start_counter_ = 0;
    bool suspended_ = false;
};

}  // namespace zal::sound
