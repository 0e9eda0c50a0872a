/*
 * Owns the sound output. It decodes loaded data into two banks (samples and modules), hands them
 * to the mixer, and feeds the mixed sound to an SDL2 device, the null device or the render device.
 * Each loaded item gets a fresh id that the mixer records as a channel's owner, and every
 * per-channel call checks that id. A caller's slot number therefore cannot act on a channel that
 * has since gone to another sound. All state is guarded by one recursive mutex, which the SDL2
 * device's thread also takes while it mixes.
 */
#include "sound/sound_kit.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "sound/sdl_audio_calls.h"

namespace zal::sound {

namespace {

// A gap longer than this (about six minutes at 44.1 kHz) moves the null
// device on by this much only: every sample that does not loop has ended
// by then, and the phase of a looping one is not observable.
constexpr uint64_t kMaxCatchUpFrames = uint64_t{1} << 24;

#ifdef ZAL_HAVE_SDL2
// SDL asks for a byte count. Frames here are 16-bit stereo, 4 bytes each, so 4096 bytes are 1024
// frames.
void sdl_callback(void* kit, Uint8* stream, int bytes) {
    static_cast<SoundKit*>(kit)->mix_for_device(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}
#endif

}  // namespace

SoundKit& SoundKit::instance() {
    static SoundKit kit;
    return kit;
}

SoundKit::~SoundKit() { shut_down(); }

void SoundKit::initialise(const KitSetup& setup) {
    // Any previous device and all loaded data are dropped first, so initialising again starts from
    // nothing.
    shut_down();
    const int rate = std::clamp(setup.rate, 8000, 48000);
    bool wants_sdl;
    {
        std::lock_guard guard(lock_);
        mixer_.configure(rate, std::clamp(setup.sample_channels, 1, 256), std::clamp(setup.module_players, 1, 16));
        mixer_.set_suspended(suspended_);
        device_ = render_wanted_ ? DeviceKind::render : DeviceKind::null;
        last_tick_ = tick_ms();
        pending_frames_ = 0;
        // SDL2 is tried only when no render device was asked for and a display is in use.
        // Otherwise the null or render device chosen just above stays in place.
        wants_sdl = !render_wanted_ && !is_headless();
    }
    // The device's thread takes the kit's lock, so it is opened without it.
    if (wants_sdl && open_sdl_device()) {
        std::lock_guard guard(lock_);
        device_ = DeviceKind::sdl;
    }
}

// The device is asked for 16-bit stereo at the mixer's rate, with a 1024-frame buffer, and this
// kit is passed as the callback's user data. The subsystem is shut again if no device opens, so a
// failed try leaves nothing running.
bool SoundKit::open_sdl_device() {
#ifdef ZAL_HAVE_SDL2
    const SdlAudioCalls* sdl = sdl_audio();
    if (sdl == nullptr || sdl->init_subsystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = mixer_.rate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = sdl->open_audio_device(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        sdl->quit_subsystem(SDL_INIT_AUDIO);
        return false;
    }
    sdl_device_ = device;
    // Unpausing starts the callback thread, which then calls mix_for_device.
    sdl->pause_audio_device(device, 0);
    return true;
#else
    return false;
#endif
}

void SoundKit::close_device() {
#ifdef ZAL_HAVE_SDL2
    uint32_t device;
    {
        // The id is taken and cleared under the lock, but the device is closed after the lock is
        // released. Closing waits for the callback, and the callback needs the lock, so holding it
        // here would deadlock.
        std::lock_guard guard(lock_);
        device = sdl_device_;
        sdl_device_ = 0;
    }
    if (device != 0) {
        const SdlAudioCalls* sdl = sdl_audio();
        sdl->close_audio_device(device);   // waits for the device's thread to leave the mixer
        sdl->quit_subsystem(SDL_INIT_AUDIO);
    }
#endif
}

void SoundKit::shut_down() {
    // The device is closed before the banks are cleared, so no callback can be mixing while
    // channels and data are dropped.
    close_device();
    std::lock_guard guard(lock_);
    mixer_.stop_all();
    samples_.clear();
    modules_.clear();
    device_ = DeviceKind::none;
}

bool SoundKit::running() const { return device_ != DeviceKind::none; }
DeviceKind SoundKit::device() const { return device_; }

void SoundKit::ensure_running() {
    if (!running()) initialise(KitSetup{});
}

// Runs only on the null device, moving the mixer on by the wall-clock time since the last call.
// The tick is updated even while suspended, so suspended time is never skipped later. Unsigned
// subtraction stays correct when the millisecond counter wraps.
void SoundKit::catch_up() {
    if (device_ != DeviceKind::null) return;
    const uint32_t now = tick_ms();
    const uint32_t elapsed = now - last_tick_;
    last_tick_ = now;
    if (mixer_.suspended()) return;
    // The frame count is kept in thousandths of a frame, so the remainder carries over between
    // calls. At 22050 Hz, 1 ms gives 22050 thousandths: 22 frames are skipped and 50 are kept.
    const uint64_t thousandths = static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(mixer_.rate()) + pending_frames_;
    pending_frames_ = thousandths % 1000;
    mixer_.skip(static_cast<size_t>(std::min(thousandths / 1000, kMaxCatchUpFrames)));
}

const SoundKit::Loaded* SoundKit::loaded(SoundKind kind, int slot) {
    std::vector<Loaded>& b = bank(kind);
    // Slots added by a resize but never filled have id 0 and count as empty.
    if (slot < 0 || static_cast<size_t>(slot) >= b.size() || b[slot].id == 0) return nullptr;
    return &b[slot];
}

bool SoundKit::load(SoundKind kind, int slot, const uint8_t* data, size_t size) {
    if (slot < 0) return false;
    ensure_running();
    Loaded item;
    // A module-kind slot first tries the tracker player and, if the data is not a module, falls
    // back to Ogg Vorbis, which is kept as sample data.
    if (kind == SoundKind::sample)
        item.sample = decode_sample(data, size);
    else if (!(item.module = ModuleData::load(data, size)))
        item.sample = decode_ogg(data, size);   // Ogg Vorbis music
    // Decoding happens before the lock is taken, so the mixer thread is not held up by it.
    if (!item.sample && !item.module) return false;
    std::lock_guard guard(lock_);
    std::vector<Loaded>& b = bank(kind);
    // A slot past the end grows the bank, and the gap is filled with empty entries. Each
    // successful load takes a new id, even when it replaces an old one in the same slot.
    if (b.size() <= static_cast<size_t>(slot)) b.resize(static_cast<size_t>(slot) + 1);
    item.id = ++next_id_;
    b[slot] = std::move(item);
    return true;
}

void SoundKit::release(SoundKind kind, int slot) {
    std::lock_guard guard(lock_);
    std::vector<Loaded>& b = bank(kind);
    if (slot < 0 || static_cast<size_t>(slot) >= b.size()) return;
    // Channels still owned by the slot are stopped before the entry is erased. Erasing shifts
    // every later slot down by one, matching SoundTable::free.
    if (b[slot].id != 0) mixer_.stop_owner(b[slot].id);
    b.erase(b.begin() + slot);
}

int SoundKit::play(SoundKind kind, int slot) {
    ensure_running();
    std::lock_guard guard(lock_);
    catch_up();
    const Loaded* item = loaded(kind, slot);
    if (item == nullptr) return -1;
    if (item->module) return mixer_.play_module(item->module, item->id);
    // Sample data in the module bank (Ogg music) is played as a sample. The third argument is true
    // only for that case.
    return mixer_.play_sample(item->sample, item->id, kind == SoundKind::module);
}

// Called with the lock already held. A channel counts only if it is valid and its owner is still
// this slot's current id.
bool SoundKit::owned(SoundKind kind, int slot, int channel) {
    const Loaded* item = loaded(kind, slot);
    return item != nullptr && mixer_.valid(channel) && mixer_.owner(channel) == item->id;
}

bool SoundKit::owns(SoundKind kind, int slot, int channel) {
    std::lock_guard guard(lock_);
    return owned(kind, slot, channel);
}

int SoundKit::get(SoundKind kind, int slot, int channel, ChannelSetting what) {
    std::lock_guard guard(lock_);
    // A channel that does not belong to the slot reads as 0 for every setting.
    if (!owned(kind, slot, channel)) return 0;
    switch (what) {
        case ChannelSetting::volume: return mixer_.volume(channel);
        case ChannelSetting::frequency: return mixer_.frequency(channel);
        case ChannelSetting::pan: return mixer_.pan(channel);
        case ChannelSetting::loop: return mixer_.loop(channel);
    }
    return 0;
}

void SoundKit::set(SoundKind kind, int slot, int channel, ChannelSetting what, int value) {
    std::lock_guard guard(lock_);
    catch_up();
    if (!owned(kind, slot, channel)) return;
    switch (what) {
        case ChannelSetting::volume: mixer_.set_volume(channel, value); break;
        case ChannelSetting::frequency: mixer_.set_frequency(channel, value); break;
        case ChannelSetting::pan: mixer_.set_pan(channel, value); break;
        case ChannelSetting::loop: mixer_.set_loop(channel, value != 0); break;
    }
}

void SoundKit::stop(SoundKind kind, int slot, int channel) {
    std::lock_guard guard(lock_);
    if (owned(kind, slot, channel)) mixer_.stop(channel);
}

void SoundKit::pause(SoundKind kind, int slot, int channel) {
    std::lock_guard guard(lock_);
    catch_up();
    if (owned(kind, slot, channel)) mixer_.pause(channel);
}

void SoundKit::resume(SoundKind kind, int slot, int channel) {
    std::lock_guard guard(lock_);
    catch_up();
    if (owned(kind, slot, channel)) mixer_.resume(channel);
}

bool SoundKit::playing(SoundKind kind, int slot, int channel) {
    std::lock_guard guard(lock_);
    catch_up();
    return owned(kind, slot, channel) && mixer_.playing(channel);
}

void SoundKit::suspend(bool on) {
    std::lock_guard guard(lock_);
    catch_up();
    suspended_ = on;
    mixer_.set_suspended(on);
}

bool SoundKit::suspended() {
    std::lock_guard guard(lock_);
    return suspended_;
}

void SoundKit::use_render_device(bool on) {
    std::lock_guard guard(lock_);
    render_wanted_ = on;
}

std::vector<int16_t> SoundKit::render(int ms) {
    std::lock_guard guard(lock_);
    if (device_ != DeviceKind::render || ms <= 0) return {};
    // For example, 100 ms at 44100 Hz gives 4410 frames, that is 8820 interleaved values. Other
    // devices, and zero or negative ms, return an empty vector.
    const size_t frames = static_cast<size_t>(ms) * static_cast<size_t>(mixer_.rate()) / 1000;
    std::vector<int16_t> out(frames * 2);
    mixer_.mix(out.data(), frames);
    return out;
}

int SoundKit::rate() {
    std::lock_guard guard(lock_);
    return mixer_.rate();
}

void SoundKit::mix_for_device(int16_t* out, size_t frames) {
    std::lock_guard guard(lock_);
    mixer_.mix(out, frames);
}

// The free function goes through instance(), which makes the kit on first use if needed.
void sound_suspend(bool on) { SoundKit::instance().suspend(on); }

}  // namespace zal::sound
