// Mixing cost: 32 looping sample channels (each with its own frequency,
// volume and pan) and one module with a note on every channel of every
// row, mixed at 44,100 Hz stereo in device-sized blocks. Prints the
// processor time per second of sound as a share of one core.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "sound/mixer.h"
#include "unit/sound/sound_fixtures.h"
#include "cpu_clock.h"

using namespace zal::sound;

namespace {

double measure(int sample_channels, bool with_module, int seconds) {
    constexpr int kRate = 44100, kBlock = 1024;
    Mixer m;
    m.configure(kRate, 32, 1);
    auto tone = std::make_shared<SampleData>();
    tone->rate = 22050;
    for (int i = 0; i < 22050; ++i) tone->samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.05)));
    for (int c = 0; c < sample_channels; ++c) {
        int ch = m.play_sample(tone, 1);
        m.set_loop(ch, true);
        m.set_frequency(ch, 11025 + c * 997);
        m.set_volume(ch, 64 + c * 6);
        m.set_pan(ch, c * 8);
    }
    if (with_module) {
        test::ModuleSpec spec;
        spec.busy = true;
        const test::Bytes bytes = test::make_mod(spec);
        int ch = m.play_module(ModuleData::load(bytes.data(), bytes.size()), 2);
        m.set_loop(ch, true);
    }
    std::vector<int16_t> out(kBlock * 2);
    const double start = cpu_seconds();
    int peak = 0;
    for (int i = 0; i < seconds * kRate / kBlock; ++i) {
        m.mix(out.data(), kBlock);
        peak = std::max(peak, std::abs(static_cast<int>(out[i % kBlock])));
    }
    const double share = (cpu_seconds() - start) / seconds * 100.0;
    if (peak == 0) std::printf("(silent output: the measurement is void)\n");
    return share;
}

}  // namespace

int main() {
    const int seconds = 30;
    std::printf("%-40s %s\n", "mix (44,100 Hz stereo)", "share of one core");
    std::printf("%-40s %.2f%%\n", "32 sample channels", measure(32, false, seconds));
    std::printf("%-40s %.2f%%\n", "one module", measure(0, true, seconds));
    std::printf("%-40s %.2f%%\n", "32 sample channels + one module", measure(32, true, seconds));
    return 0;
}
