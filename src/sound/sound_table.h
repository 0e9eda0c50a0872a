// The engine's side of sound: sound numbers, the per-sound settings table
// and what each built-in does with them on the one sound kit.
//
// Numbers 0-1023 are samples, 1024-2047 modules, in loading order; -1 is
// no sound.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/sound_kit.h"

namespace zal::sound {

constexpr int kFirstModule = 1024;
constexpr int kSoundNumbers = 2048;

struct SoundEntry {
    int channel = -1;     // of the last play, -1 = never played
    int volume = -1;      // -1 = not set
    int frequency = -1;
    int pan = -1;
    int loop = -1;
    uint16_t state = 0;   // 0 stopped, 1 playing, 2 paused
};

class SoundTable {
public:
    static SoundTable& instance();

    void init(const KitSetup& setup);
    void shut();
    // The new number, -1 when the data is no sound of that kind or the
    // kind's numbers are used up.
    int load(bool module, const uint8_t* data, size_t size);
    void play(int sound);
    void stop(int sound);
    void pause(int sound);
    void resume(int sound);
    int state(int sound);
    int setting(int sound, ChannelSetting what);
    void set_volume(int sound, int volume);
    // Frequency, pan and loop: only for a sound that has been played.
    void set(int sound, ChannelSetting what, int value);
    void free(int sound);

    int loaded_samples() const { return samples_; }
    int loaded_modules() const { return modules_; }
    const SoundEntry* entry(int sound) const;

private:
    SoundEntry* played(int sound);
    SoundEntry* mutable_entry(int sound);

    std::array<SoundEntry, kSoundNumbers> entries_{};
    int samples_ = 0;
    int modules_ = 0;
};

}  // namespace zal::sound
