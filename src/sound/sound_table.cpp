/*
 * Maps the engine's flat sound numbers onto the kit's two banks and keeps, per number, the channel
 * of the last play and the volume, frequency, pan and loop settings. Those settings outlive a
 * single play and are applied again each time the sound starts. Numbers are handed out per kind in
 * loading order. Freeing a number shifts the later ones of its kind down, in step with
 * SoundKit::release, so a number always matches the kit slot of the same position.
 */
#include "sound/sound_table.h"

#include <algorithm>

namespace zal::sound {

namespace {

SoundKind kind_of(int sound) { return sound >= kFirstModule ? SoundKind::module : SoundKind::sample; }
// For example, 1030 is module slot 6 and 5 is sample slot 5.
int slot_of(int sound) { return sound >= kFirstModule ? sound - kFirstModule : sound; }
SoundKit& kit() { return SoundKit::instance(); }

}  // namespace

SoundTable& SoundTable::instance() {
    static SoundTable table;
    return table;
}

const SoundEntry* SoundTable::entry(int sound) const {
    return sound >= 0 && sound < kSoundNumbers ? &entries_[sound] : nullptr;
}

SoundEntry* SoundTable::mutable_entry(int sound) {
    return sound >= 0 && sound < kSoundNumbers ? &entries_[sound] : nullptr;
}

// Null both for a number out of range and for a sound that has never been played, so the stop,
// pause, resume and state calls do nothing for those.
SoundEntry* SoundTable::played(int sound) {
    SoundEntry* e = mutable_entry(sound);
    return e != nullptr && e->channel != -1 ? e : nullptr;
}

void SoundTable::init(const KitSetup& setup) {
    kit().initialise(setup);
    // Clears every entry and both counts. Numbers handed out before init no longer refer to
    // anything.
    entries_.fill(SoundEntry{});
    samples_ = 0;
    modules_ = 0;
}

void SoundTable::shut() {
    for (int sound = 0; sound < kSoundNumbers; ++sound) {
        SoundEntry& e = entries_[sound];
        // Only sounds that were played have a channel to stop. The kit's ownership check skips
        // channels that have since been reused.
        if (e.channel == -1) continue;
        kit().stop(kind_of(sound), slot_of(sound), e.channel);
        e.state = 0;
    }
    kit().shut_down();
}

int SoundTable::load(bool module, const uint8_t* data, size_t size) {
    // The count is both the kind's next kit slot and the next number's offset. Each kind has at
    // most 1024 numbers.
    int& count = module ? modules_ : samples_;
    if (count >= kFirstModule) return -1;
    if (!kit().load(module ? SoundKind::module : SoundKind::sample, count, data, size)) return -1;
    const int sound = module ? kFirstModule + count : count;
    // A reused number starts with fresh settings, not those of the sound that last held it.
    entries_[sound] = SoundEntry{};
    ++count;
    return sound;
}

void SoundTable::play(int sound) {
    SoundEntry* e = mutable_entry(sound);
    if (e == nullptr) return;
    const SoundKind kind = kind_of(sound);
    const int slot = slot_of(sound);
    const int channel = kit().play(kind, slot);
    if (channel < 0) return;
    e->channel = channel;
    // Settings never set take the channel's own starting values on the first play. From then on
    // they are kept and applied on every play.
    if (e->volume == -1) e->volume = kit().get(kind, slot, channel, ChannelSetting::volume);
    if (e->frequency == -1) e->frequency = kit().get(kind, slot, channel, ChannelSetting::frequency);
    if (e->pan == -1) e->pan = kit().get(kind, slot, channel, ChannelSetting::pan);
    if (e->loop == -1) e->loop = kit().get(kind, slot, channel, ChannelSetting::loop) & 0xFF;
    kit().set(kind, slot, channel, ChannelSetting::volume, e->volume);
    kit().set(kind, slot, channel, ChannelSetting::frequency, e->frequency);
    kit().set(kind, slot, channel, ChannelSetting::pan, e->pan);
    kit().set(kind, slot, channel, ChannelSetting::loop, e->loop != 0);
    // If the kit finds no free channel, nothing changes, including the channel of an earlier play.
    e->state = 1;
}

void SoundTable::stop(int sound) {
    if (SoundEntry* e = played(sound)) {
        kit().stop(kind_of(sound), slot_of(sound), e->channel);
        e->state = 0;
    }
}

void SoundTable::pause(int sound) {
    if (SoundEntry* e = played(sound)) {
        kit().pause(kind_of(sound), slot_of(sound), e->channel);
        e->state = 2;
    }
}

void SoundTable::resume(int sound) {
    if (SoundEntry* e = played(sound)) {
        kit().resume(kind_of(sound), slot_of(sound), e->channel);
        e->state = 1;
    }
}

int SoundTable::state(int sound) {
    const SoundEntry* e = played(sound);
    if (e == nullptr) return 0;
    // A sound that has finished on its own reads 0 even though its stored state is still 1. Only
    // an explicit pause is remembered as 2.
    if (kit().playing(kind_of(sound), slot_of(sound), e->channel)) return 1;
    return e->state == 2 ? 2 : 0;
}

int SoundTable::setting(int sound, ChannelSetting what) {
    const SoundEntry* e = played(sound);
    if (e == nullptr) return 0;
    int value = what == ChannelSetting::volume ? e->volume : what == ChannelSetting::frequency ? e->frequency
              : what == ChannelSetting::pan    ? e->pan
                                               : e->loop;
    // -1 means the setting has never been filled, and it is reported as 0.
    return value == -1 ? 0 : value;
}

void SoundTable::set_volume(int sound, int volume) {
    SoundEntry* e = mutable_entry(sound);
    if (e == nullptr) return;
    // For example, 300 is stored as 255 and -5 as 0. A sound not yet played keeps the value for
    // its next play.
    e->volume = std::clamp(volume, 0, 255);
    if (e->channel != -1) kit().set(kind_of(sound), slot_of(sound), e->channel, ChannelSetting::volume, e->volume);
}

void SoundTable::set(int sound, ChannelSetting what, int value) {
    SoundEntry* e = played(sound);
    if (e == nullptr) return;
    switch (what) {
        case ChannelSetting::volume: set_volume(sound, value); return;
        // The stored value is clamped, but the kit receives the value as the caller passed it.
        case ChannelSetting::frequency: e->frequency = std::clamp(value, kMinFrequency, kMaxFrequency); break;
        case ChannelSetting::pan: e->pan = std::clamp(value, 0, kPanMax); break;
        case ChannelSetting::loop: e->loop = value; break;
    }
    kit().set(kind_of(sound), slot_of(sound), e->channel, what, value);
}

// The later sounds of the kind move down one number together with their
// loaded data, so numbers and loaded data stay aligned.
void SoundTable::free(int sound) {
    if (entry(sound) == nullptr) return;
    const bool module = sound >= kFirstModule;
    int& count = module ? modules_ : samples_;
    const int first = module ? kFirstModule : 0;
    // Numbers at or past the kind's count are not loaded and are ignored.
    if (sound - first >= count) return;
    stop(sound);
    kit().release(kind_of(sound), slot_of(sound));
    const int last = first + count - 1;
    // For example, with five samples, freeing sound 2 moves entries 3 and 4 to 2 and 3, clears
    // entry 4 and leaves a count of 4.
    std::copy(entries_.begin() + sound + 1, entries_.begin() + last + 1, entries_.begin() + sound);
    entries_[last] = SoundEntry{};
    --count;
}

}  // namespace zal::sound
