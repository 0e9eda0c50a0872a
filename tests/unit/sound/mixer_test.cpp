/*
 * Drives the Mixer directly at 44100 Hz stereo and splits its interleaved 16-bit output into left
 * and right. Sample channels are checked for one-shot playback, volume and pan gains, frequency
 * stepping with linear interpolation, looping, pause, stereo data, summing with clipping,
 * replacing the oldest voice, suspension and skip. The module channel comes after the sample
 * channels and is checked against the module player's own render output.
 */
#include <gtest/gtest.h>

#include "sound/mixer.h"
#include "sound_fixtures.h"

namespace zal::sound {
namespace {

// At this rate a sample plays one source frame per output frame.
constexpr int kRate = 44100;
// 44100 * 2.5 / 125 = 882 frames per tick, and 6 ticks per row gives 5292.
constexpr int kFramesPerRow = 5292;   // speed 6 at 125 BPM

std::shared_ptr<SampleData> sample(std::vector<int16_t> values, int rate = kRate, int channels = 1) {
    auto s = std::make_shared<SampleData>();
    s->samples = std::move(values);
    s->rate = rate;
    s->channels = channels;
    return s;
}

struct Stereo {
    std::vector<int16_t> left, right;
};

// The mixer writes frames * 2 interleaved values, left first.
Stereo mix(Mixer& m, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    m.mix(out.data(), frames);
    Stereo s;
    for (size_t i = 0; i < frames; ++i) {
        s.left.push_back(out[i * 2]);
        s.right.push_back(out[i * 2 + 1]);
    }
    return s;
}

class MixerTest : public ::testing::Test {
protected:
    // Each test gets a fresh mixer; the tests find sample channels at 0 and 1 and the module
    // channel at 2.
    void SetUp() override { m.configure(kRate, 2, 1); }
    Mixer m;
};

TEST_F(MixerTest, SamplePlaysItsFramesOnceThenIsSilent) {
    int ch = m.play_sample(sample(test::ramp(10, 10)), 7);
    ASSERT_EQ(ch, 0);
    EXPECT_EQ(m.owner(ch), 7u);
    EXPECT_EQ(m.frequency(ch), kRate);
    Stereo s = mix(m, 14);
    // Ten ramp frames, then zeros once the sample runs out.
    std::vector<int16_t> expected = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0};
    EXPECT_EQ(s.left, expected);
    EXPECT_EQ(s.right, expected);
    EXPECT_FALSE(m.playing(ch));
}

TEST_F(MixerTest, VolumeAndPanGains) {
    struct Case {
        int volume, pan;
        int16_t left, right;
    };
    // Volume scales by volume / 255, so 51 gives 10000 * 51 / 255 = 2000. Pan 128 is centre with
    // both sides at full, and each side falls off only past centre: pan 64 keeps left at 10000 and
    // halves right to 5000. Volume 128 with pan 192 gives right 5020 and left half that, 2510.
    // Out-of-range values clamp, so 300 acts as 255 and -5 acts as 0.
    const Case cases[] = {
        {255, 128, 10000, 10000}, {255, 0, 10000, 0},  {255, 256, 0, 10000}, {255, 64, 10000, 5000},
        {51, 128, 2000, 2000},    {0, 128, 0, 0},      {128, 192, 2510, 5020}, {300, -5, 10000, 0},
    };
    for (const Case& c : cases) {
        int ch = m.play_sample(sample(std::vector<int16_t>(4, 10000)), 1);
        m.set_volume(ch, c.volume);
        m.set_pan(ch, c.pan);
        Stereo s = mix(m, 1);
        EXPECT_EQ(s.left[0], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(s.right[0], c.right) << c.volume << " " << c.pan;
        // Stopping everything keeps earlier cases out of the next sum.
        m.stop_all();
    }
}

TEST_F(MixerTest, FrequencyStepsThroughTheSample) {
    struct Case {
        int frequency;
        std::vector<int16_t> expected;
    };
    // At half rate each source frame spans two outputs, with the midpoint interpolated between
    // them. At double rate every other frame is taken, so the 6-frame ramp ends after three
    // outputs.
    const Case cases[] = {
        {kRate / 2, {0, 500, 1000, 1500, 2000, 2500}},
        {kRate * 2, {0, 2000, 4000, 0, 0, 0}},
        {kRate, {0, 1000, 2000, 3000, 4000, 5000}},
    };
    for (const Case& c : cases) {
        int ch = m.play_sample(sample(test::ramp(6, 1000)), 1);
        m.set_frequency(ch, c.frequency);
        EXPECT_EQ(mix(m, 6).left, c.expected) << c.frequency;
        m.stop_all();
    }
    // Interpolation across the whole 16-bit range.
    int wide = m.play_sample(sample({-32768, 32767}), 1);
    m.set_frequency(wide, kRate / 4);
    EXPECT_EQ(mix(m, 5).left, (std::vector<int16_t>{-32768, -16385, -1, 16383, 32767}));
    m.stop_all();
    // A sample recorded at half the output rate plays at its own rate.
    int ch = m.play_sample(sample(test::ramp(3, 1000), kRate / 2), 1);
    EXPECT_EQ(m.frequency(ch), kRate / 2);
    // Positions step by one half, and position 2.5 lies past the last frame, so it repeats that
    // frame's value of 2000 before the sample ends.
    EXPECT_EQ(mix(m, 6).left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000}));
}

TEST_F(MixerTest, LoopPauseResumeAndStereoData) {
    int ch = m.play_sample(sample(test::ramp(4, 100)), 1);
    m.set_loop(ch, true);
    // Looping wraps back to frame 0 after frame 3.
    EXPECT_EQ(mix(m, 6).left, (std::vector<int16_t>{0, 100, 200, 300, 0, 100}));
    m.pause(ch);
    EXPECT_FALSE(m.playing(ch));
    // A paused channel outputs silence and keeps its position, so resume goes on at frame 2 and
    // loops back to 0.
    EXPECT_EQ(mix(m, 2).left, (std::vector<int16_t>{0, 0}));
    m.resume(ch);
    EXPECT_EQ(mix(m, 3).left, (std::vector<int16_t>{200, 300, 0}));
    m.stop(ch);
    EXPECT_EQ(m.owner(ch), 0u);

    // Interleaved stereo data goes to left and right unchanged.
    ch = m.play_sample(sample({1, -1, 2, -2}, kRate, 2), 1);
    Stereo s = mix(m, 3);
    EXPECT_EQ(s.left, (std::vector<int16_t>{1, 2, 0}));
    EXPECT_EQ(s.right, (std::vector<int16_t>{-1, -2, 0}));
}

TEST_F(MixerTest, ChannelsSumClipAndTheOldestIsTaken) {
    int a = m.play_sample(sample(std::vector<int16_t>(8, 20000)), 1);
    int b = m.play_sample(sample(std::vector<int16_t>(8, 20000)), 2);
    EXPECT_NE(a, b);
    // 20000 + 20000 clips to 32767.
    EXPECT_EQ(mix(m, 1).left[0], 32767);
    int c = m.play_sample(sample(std::vector<int16_t>(8, -30000)), 3);
    // With both channels busy, the oldest voice a is replaced and its owner becomes 3; the sum is
    // then 20000 - 30000 = -10000.
    EXPECT_EQ(c, a);
    EXPECT_EQ(m.owner(a), 3u);
    EXPECT_EQ(mix(m, 1).left[0], -10000);
    // A paused channel is taken only when every channel is paused.
    m.pause(b);
    // a is now the newer voice, yet it is taken because b is paused.
    EXPECT_EQ(m.play_sample(sample({1}), 4), a);
}

TEST_F(MixerTest, SuspensionSilencesAndHoldsEveryVoice) {
    int ch = m.play_sample(sample(test::ramp(4, 100)), 1);
    m.set_suspended(true);
    EXPECT_EQ(mix(m, 3).left, (std::vector<int16_t>{0, 0, 0}));
    // Neither mixing nor skipping moves a voice while the mixer is suspended, so the sample starts
    // again at frame 0.
    m.skip(3);
    m.set_suspended(false);
    EXPECT_TRUE(m.playing(ch));
    EXPECT_EQ(mix(m, 2).left, (std::vector<int16_t>{0, 100}));
}

TEST_F(MixerTest, SkipMovesOnAsMixingWould) {
    int once = m.play_sample(sample(test::ramp(10, 10)), 1);
    // skip(4) moves the voice as mixing four frames would, so mixing goes on at 40.
    m.skip(4);
    EXPECT_EQ(mix(m, 2).left, (std::vector<int16_t>{40, 50}));
    m.skip(100);
    EXPECT_FALSE(m.playing(once));
    int looped = m.play_sample(sample(test::ramp(10, 10)), 2);
    m.set_loop(looped, true);
    // 23 frames on a 10-frame loop land on frame 3 (23 mod 10), whose value is 30.
    m.skip(23);
    EXPECT_TRUE(m.playing(looped));
    EXPECT_EQ(mix(m, 1).left[0], 30);
}

std::shared_ptr<ModuleData> module(const test::ModuleSpec& spec = {}) {
    const test::Bytes bytes = test::make_mod(spec);
    return ModuleData::load(bytes.data(), bytes.size());
}

bool silent(const std::vector<int16_t>& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (v[i] != 0) return false;
    return true;
}

TEST_F(MixerTest, ModuleFirstRowsVolumeAndPan) {
    auto mod = module();
    ASSERT_NE(mod, nullptr);
    int ch = m.play_module(mod, 9);
    EXPECT_EQ(ch, 2);   // players follow the sample channels
    EXPECT_EQ(m.frequency(ch), kRate);
    Stereo s = mix(m, 2 * kFramesPerRow);
    EXPECT_TRUE(silent(s.left, 0, kFramesPerRow)) << "row 0 holds no note";
    EXPECT_FALSE(silent(s.left, kFramesPerRow, 2 * kFramesPerRow)) << "row 1 starts the note";

    // The player's own output, passed through whole at full volume and
    // centre pan, and scaled by the channel's settings.
    auto reference = module();
    ASSERT_TRUE(reference->start(kRate));
    std::vector<int16_t> direct(4 * kFramesPerRow);
    reference->render(direct.data(), 2 * kFramesPerRow, true);
    m.play_module(mod, 9);   // restarts on its player
    std::vector<int16_t> whole(4 * kFramesPerRow);
    m.mix(whole.data(), 2 * kFramesPerRow);
    // At full volume and centre pan the mixer passes the player's output through unchanged.
    EXPECT_EQ(whole, direct);

    m.play_module(mod, 9);
    m.set_pan(ch, 0);
    // Volume 51 is a gain of 13107 / 65536 (51 / 255 of 65536, rounded), applied with rounding by
    // adding 0x8000 before the shift; pan 0 silences the right side.
    m.set_volume(ch, 51);
    m.set_frequency(ch, 1000);   // a module plays at the output rate
    EXPECT_EQ(m.frequency(ch), kRate);
    m.mix(whole.data(), 2 * kFramesPerRow);
    for (size_t i = 0; i < whole.size(); i += 2) {
        ASSERT_EQ(whole[i], static_cast<int16_t>((direct[i] * int64_t{13107} + 0x8000) >> 16)) << i;
        ASSERT_EQ(whole[i + 1], 0) << i;
    }
}

TEST_F(MixerTest, ModuleEndsAfterOnePassUnlessLooped) {
    auto once = module();
    int ch = m.play_module(once, 1);
    std::vector<int16_t> out(2 * 4096);
    // 64 rows of 5292 frames make 338688 frames. 82 full blocks of 4096 plus 2 more blocks pass
    // the end of the one-pattern song.
    for (int i = 0; i < 64 * kFramesPerRow / 4096 + 2; ++i) m.mix(out.data(), 4096);
    EXPECT_FALSE(m.playing(ch));

    ch = m.play_module(once, 1);
    m.set_loop(ch, true);
    for (int i = 0; i < 64 * kFramesPerRow / 4096 + 2; ++i) m.mix(out.data(), 4096);
    // With looping set, the song starts again instead of ending.
    EXPECT_TRUE(m.playing(ch));
}

}  // namespace
}  // namespace zal::sound
