// The one sound system of the process: loaded samples and modules, the
// mixer, and the device the mixed sound goes to.
//
// Devices: SDL2 audio when a display is in use and an audio device opens;
// otherwise the null device, which moves the mixer on with the runtime's
// clock (so a sample still ends after its length) and discards the sound;
// or, for tests, the render device, which mixes only when render() asks.
//
// Every call locks the kit, since the SDL2 device mixes on its own thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_suspend.h"

namespace zal::sound {

enum class SoundKind { sample, module };

struct KitSetup {
    int rate = 44100;
    int bits = 16;
    bool stereo = true;
    int module_players = 4;
    int sample_channels = 32;
};

enum class DeviceKind { none, null, sdl, render };

enum class ChannelSetting { volume, frequency, pan, loop };

class SoundKit {
public:
    ~SoundKit();
    static SoundKit& instance();

    // Values out of range are brought into range (rate 8,000-48,000 Hz,
    // 1-256 sample channels, 1-16 module players).
    void initialise(const KitSetup& setup);
    void shut_down();
    bool running() const;
    DeviceKind device() const;

    // Keeps the data in the bank of its kind at that slot; false when the data
    // is not a sound of that kind. Samples are WAV or Ogg Vorbis data,
    // modules are tracker modules or Ogg Vorbis music.
    bool load(SoundKind kind, int slot, const uint8_t* data, size_t size);
    // Stops what plays the slot's data, drops the data and moves the later
    // slots of that kind down by one.
    void release(SoundKind kind, int slot);
    // The channel that now plays the slot's data, -1 when there is none.
    int play(SoundKind kind, int slot);

    // A channel counts for a slot only while it plays (or played) that
    // slot's data: a channel since taken by another sound is left alone.
    bool owns(SoundKind kind, int slot, int channel);
    int get(SoundKind kind, int slot, int channel, ChannelSetting what);
    void set(SoundKind kind, int slot, int channel, ChannelSetting what, int value);
    void stop(SoundKind kind, int slot, int channel);
    void pause(SoundKind kind, int slot, int channel);
    void resume(SoundKind kind, int slot, int channel);
    bool playing(SoundKind kind, int slot, int channel);

    // Pauses or resumes all output (display suspension).
    void suspend(bool on);
    bool suspended();

    // Tests: the next initialise uses the render device when on.
    void use_render_device(bool on);
    // Mixes that many milliseconds (interleaved stereo) on the render device.
    std::vector<int16_t> render(int ms);
    int rate();

    // The mixer callback of the SDL2 device.
    void mix_for_device(int16_t* out, size_t frames);

private:
    struct Loaded {
        std::shared_ptr<const SampleData> sample;
        std::shared_ptr<ModuleData> module;
        uint32_t id = 0;
    };

    void ensure_running();
    void catch_up();
    bool open_sdl_device();
    void close_device();
    std::vector<Loaded>& bank(SoundKind kind) { return kind == SoundKind::sample ? samples_ : modules_; }
    const Loaded* loaded(SoundKind kind, int slot);
    bool owned(SoundKind kind, int slot, int channel);

    std::recursive_mutex lock_;
    Mixer mixer_;
    std::vector<Loaded> samples_;
    std::vector<Loaded> modules_;
    uint32_t next_id_ = 0;
    DeviceKind device_ = DeviceKind::none;
    bool render_wanted_ = false;
    bool suspended_ = false;
    uint32_t sdl_device_ = 0;
    uint32_t last_tick_ = 0;
    uint64_t pending_frames_ = 0;   // rate * elapsed ms not yet whole frames, in 1/1000 frames
};

}  // namespace zal::sound
