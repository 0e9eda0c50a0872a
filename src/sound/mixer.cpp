/*
 * Voices live in one vector, with sample channels first and module players after them, and channel
 * calls address a voice by its index. play_sample and play_module pick a voice, release what it
 * held and start it with fresh settings and a rising start stamp. mix sums every active, unpaused
 * voice into a 32-bit accumulator, scaled by volume and pan, and clips the sum to 16 bits; skip
 * advances the same voices without output. configure must come first, because it sizes the vector.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>

namespace zal::sound {

namespace {

// Q16 factor of volume (0-255) times a side's pan gain (0-128).
int64_t side_gain(int volume, int side) {
    // Volume 255 at side 128 gives (255*128*65536 + 16320) / 32640 = 65536, unity. The added 16320
    // is half the divisor, so the result rounds to nearest. Side 64 gives 32768.
    return (static_cast<int64_t>(volume) * side * 65536 + 16320) / (255 * 128);
}
// Pan 64 gives left 128 and right 64; at pan 128 both sides get 128.
int left_side(int pan) { return std::min(128, kPanMax - pan); }
int right_side(int pan) { return std::min(128, pan); }
// Adding half of 2^16 before the shift rounds the Q16 product to nearest.
int32_t scaled(int32_t v, int64_t gain) { return static_cast<int32_t>((v * gain + 0x8000) >> 16); }

// A module skipped over without a listener is rendered at most this many
// seconds ahead; a longer gap leaves it where those seconds end.
constexpr size_t kModuleSkipSeconds = 10;

}  // namespace

// stop_all runs before the vector is reassigned so that modules on the old voices are stopped.
void Mixer::configure(int rate, int sample_channels, int module_players) {
    stop_all();
    rate_ = rate;
    sample_channels_ = sample_channels;
    voices_.assign(static_cast<size_t>(sample_channels + module_players), Voice{});
}

Mixer::Voice* Mixer::voice(int channel) { return valid(channel) ? &voices_[channel] : nullptr; }
const Mixer::Voice* Mixer::voice(int channel) const { return valid(channel) ? &voices_[channel] : nullptr; }

// Over [first, end), the first idle voice wins at once. Otherwise the active voice with the
// smallest start stamp wins, and the oldest paused one only when all are paused. An empty range
// gives -1.
int Mixer::pick(int first, int end) const {
    int oldest = -1, oldest_paused = -1;
    for (int i = first; i < end; ++i) {
        const Voice& v = voices_[i];
        if (!v.active) return i;
        int& best = v.paused ? oldest_paused : oldest;
        if (best < 0 || v.started < voices_[best].started) best = i;
    }
    return oldest >= 0 ? oldest : oldest_paused;
}

// A module's player is stopped before the reset drops the voice's shared pointers.
void Mixer::release(Voice& v) {
    if (v.module) v.module->stop();
    v = Voice{};
}

void Mixer::start(Voice& v, uint32_t owner) {
    v.position = 0;
    v.volume = 255;
    v.pan = kPanCentre;
    v.loop = false;
    v.active = true;
    v.paused = false;
    v.owner = owner;
    // The counter only grows, so a larger stamp means a later start, which pick relies on.
    v.started = ++start_counter_;
}

// Source frames per output frame in 32.32 fixed point: 22050 Hz at a 44100 rate gives 2^31, half a
// frame.
void Mixer::update_step(Voice& v) {
    v.step = (static_cast<uint64_t>(v.frequency) << 32) / static_cast<uint64_t>(rate_);
}

int Mixer::play_sample(std::shared_ptr<const SampleData> data, uint32_t owner, bool on_player) {
    if (!data) return -1;
    int channel = on_player ? pick(sample_channels_, channel_count()) : pick(0, sample_channels_);
    if (channel < 0) return -1;
    Voice& v = voices_[channel];
    release(v);
    v.frequency = std::clamp(data->rate, kMinFrequency, kMaxFrequency);
    v.sample = std::move(data);
    start(v, owner);
    update_step(v);
    return channel;
}

int Mixer::play_module(std::shared_ptr<ModuleData> module, uint32_t owner) {
    if (!module) return -1;
    int channel = -1;
    // A module already playing keeps its channel and is not released, so the start below rewinds
    // it there.
    for (int i = sample_channels_; i < channel_count() && channel < 0; ++i)
        if (voices_[i].module == module) channel = i;
    if (channel < 0) channel = pick(sample_channels_, channel_count());
    if (channel < 0) return -1;
    Voice& v = voices_[channel];
    if (v.module != module) release(v);
    // On failure the voice is released, so a module that did not start is not left marked active.
    if (!module->start(rate_)) {
        release(v);
        return -1;
    }
    v.module = std::move(module);
    v.frequency = rate_;
    start(v, owner);
    return channel;
}

uint32_t Mixer::owner(int channel) const {
    const Voice* v = voice(channel);
    return v != nullptr ? v->owner : 0;
}

int Mixer::volume(int channel) const { const Voice* v = voice(channel); return v ? v->volume : 0; }
int Mixer::frequency(int channel) const { const Voice* v = voice(channel); return v ? v->frequency : 0; }
int Mixer::pan(int channel) const { const Voice* v = voice(channel); return v ? v->pan : 0; }
int Mixer::loop(int channel) const { const Voice* v = voice(channel); return v ? v->loop : 0; }

void Mixer::set_volume(int channel, int volume) {
    if (Voice* v = voice(channel)) v->volume = std::clamp(volume, 0, 255);
}

// A module plays at the output rate; its channel keeps that as its frequency.
void Mixer::set_frequency(int channel, int hz) {
    Voice* v = voice(channel);
    if (v == nullptr || v->module) return;
    // The step is recomputed, so the new frequency takes effect at the next mix.
    v->frequency = std::clamp(hz, kMinFrequency, kMaxFrequency);
    update_step(*v);
}

void Mixer::set_pan(int channel, int pan) {
    if (Voice* v = voice(channel)) v->pan = std::clamp(pan, 0, kPanMax);
}

void Mixer::set_loop(int channel, bool loop) {
    if (Voice* v = voice(channel)) v->loop = loop;
}

void Mixer::stop(int channel) {
    if (Voice* v = voice(channel)) release(*v);
}

void Mixer::pause(int channel) {
    Voice* v = voice(channel);
    if (v != nullptr && v->active) v->paused = true;
}

void Mixer::resume(int channel) {
    if (Voice* v = voice(channel)) v->paused = false;
}

bool Mixer::playing(int channel) const {
    const Voice* v = voice(channel);
    return v != nullptr && v->active && !v->paused;
}

void Mixer::stop_owner(uint32_t owner) {
    for (Voice& v : voices_)
        if (v.owner == owner) release(v);
}

void Mixer::stop_all() {
    for (Voice& v : voices_) release(v);
}

void Mixer::mix_sample(Voice& v, int32_t* acc, size_t frames) {
    const SampleData& s = *v.sample;
    const uint64_t n = s.frames();
    if (n == 0) {
        v.active = false;
        return;
    }
    const int64_t gl = side_gain(v.volume, left_side(v.pan));
    const int64_t gr = side_gain(v.volume, right_side(v.pan));
    const int16_t* data = s.samples.data();
    const bool stereo = s.channels == 2;
    // end is the sample length in 32.32. Reaching it ends the voice, or wraps the position when
    // looping.
    const uint64_t end = n << 32;
    for (size_t i = 0; i < frames; ++i) {
        if (v.position >= end) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            v.position %= end;
        }
        // The integer part selects the frame, and the top 16 fraction bits weight a linear
        // interpolation toward the next frame. Position 2.5 gives index 2 and fraction 32768,
        // halfway to frame 3.
        const uint64_t index = v.position >> 32;
        const int64_t fraction = static_cast<int64_t>((v.position >> 16) & 0xFFFF);
        // At the last frame the neighbour is frame 0 when looping, else the last frame itself, so
        // reads stay inside the data.
        const uint64_t next = index + 1 < n ? index + 1 : v.loop ? 0 : index;
        int32_t left, right;
        if (stereo) {
            const int32_t l0 = data[index * 2], l1 = data[next * 2];
            const int32_t r0 = data[index * 2 + 1], r1 = data[next * 2 + 1];
            left = l0 + static_cast<int32_t>(((l1 - l0) * fraction) >> 16);
            right = r0 + static_cast<int32_t>(((r1 - r0) * fraction) >> 16);
        } else {
            const int32_t a = data[index], b = data[next];
            left = right = a + static_cast<int32_t>(((b - a) * fraction) >> 16);
        }
        acc[i * 2] += scaled(left, gl);
        acc[i * 2 + 1] += scaled(right, gr);
        v.position += v.step;
    }
}

void Mixer::mix_module(Voice& v, int32_t* acc, size_t frames) {
    module_buffer_.resize(frames * 2);
    // A false result means the module ended or failed; its output is still added, and the voice
    // stops after this mix.
    const bool alive = v.module->render(module_buffer_.data(), frames, v.loop);
    const int64_t gl = side_gain(v.volume, left_side(v.pan));
    const int64_t gr = side_gain(v.volume, right_side(v.pan));
    for (size_t i = 0; i < frames; ++i) {
        acc[i * 2] += scaled(module_buffer_[i * 2], gl);
        acc[i * 2 + 1] += scaled(module_buffer_[i * 2 + 1], gr);
    }
    if (!alive) v.active = false;
}

void Mixer::mix(int16_t* out, size_t frames) {
    if (suspended_) {
        std::memset(out, 0, frames * 4);
        return;
    }
    // Voices can sum beyond 16 bits here, and clipping happens once at the end: two voices at
    // 30000 come out as 32767.
    accumulator_.assign(frames * 2, 0);
    for (Voice& v : voices_) {
        if (!v.active || v.paused) continue;
        if (v.module)
            mix_module(v, accumulator_.data(), frames);
        else
            mix_sample(v, accumulator_.data(), frames);
    }
    for (size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(accumulator_[i], -32768, 32767));
}

void Mixer::skip(size_t frames) {
    if (suspended_ || frames == 0) return;
    for (Voice& v : voices_) {
        if (!v.active || v.paused) continue;
        if (v.module) {
            // A module moves on only by rendering, so at most kModuleSkipSeconds of output is
            // rendered, 4096 frames at a time, stopping early if it ends.
            size_t left = std::min(frames, kModuleSkipSeconds * static_cast<size_t>(rate_));
            while (left > 0 && v.active) {
                size_t chunk = std::min<size_t>(left, 4096);
                module_buffer_.resize(chunk * 2);
                if (!v.module->render(module_buffer_.data(), chunk, v.loop)) v.active = false;
                left -= chunk;
            }
            continue;
        }
        const uint64_t end = static_cast<uint64_t>(v.sample->frames()) << 32;
        // frames is bounded by the caller, so the product stays far below 2^64.
        v.position += v.step * frames;
        if (v.position >= end) {
            // The end > 0 test keeps a zero-length looping sample from a modulo by zero; such a
            // voice ends instead.
            if (v.loop && end > 0)
                v.position %= end;
            else
                v.active = false;
        }
    }
}

}  // namespace zal::sound
