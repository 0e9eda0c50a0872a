/*
 * Tests the sound table against a render device: sample and module numbering, loading WAV, module
 * and Ogg data, per-sound settings, state tracking, channel reuse, freeing, suspension and
 * shutdown. Each fixture test starts from a table set up with two sample channels and one module
 * player. Samples are numbered from 0 and modules from 1024. Output is checked by rendering
 * through SoundKit and reading the left value of each interleaved stereo frame. The last test runs
 * without the render device and lets a virtual clock move the null device on.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "sound/sound_table.h"
#include "sound_fixtures.h"

namespace zal::sound {
namespace {

// Rate of every generated WAV and of the Ogg tone, so kRate / 10 frames last 100 ms and kRate
// frames last one second.
constexpr int kRate = 44100;

class SoundTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Turned on before init; the null-device test shows that without it the kit runs on the
        // null device, whose output these tests could not read through render.
        SoundKit::instance().use_render_device(true);
        KitSetup setup;
        setup.sample_channels = 2;
        // Two sample channels make a third play take a channel that is in use; the one module
        // player shows up as channel 2, after the two sample channels.
        setup.module_players = 1;
        table.init(setup);
    }
    void TearDown() override {
        table.shut();
        SoundKit::instance().use_render_device(false);
        // sound_suspend is a free function rather than part of the table, so it is lifted here as
        // well as the table being shut.
        sound_suspend(false);
    }
    // Loads the values as a mono 16-bit WAV sample (false); the answer is the sample's number, or
    // -1 on failure.
    int load_wav(const std::vector<int16_t>& values, int rate = kRate) {
        const test::Bytes b = test::make_wav(values, 1, rate);
        return table.load(false, b.data(), b.size());
    }
    int load_mod() {
        const test::Bytes b = test::make_mod();
        return table.load(true, b.data(), b.size());
    }
    // Left side of that many frames.
    std::vector<int16_t> render_frames(int frames) {
        // render's argument is in milliseconds, as the state test's 50 + 60 ms running out a 100
        // ms sound shows; 1000 ms is 44,100 stereo frames, and frame i's left value is at 2 i, so
        // frames must stay below 44,100.
        std::vector<int16_t> out = SoundKit::instance().render(1000);
        std::vector<int16_t> left;
        for (int i = 0; i < frames; ++i) left.push_back(out[i * 2]);
        return left;
    }

    // init in SetUp resets this shared instance, so numbers start again at 0 and 1024 in each
    // test.
    SoundTable& table = SoundTable::instance();
};

// Failed loads return -1 and use up no number, so after the two junk loads the next sample is
// still number 2.
TEST_F(SoundTableTest, NumberingFailuresAndRestart) {
    EXPECT_EQ(load_wav({1}), 0);
    EXPECT_EQ(load_mod(), 1024);
    EXPECT_EQ(load_wav({2}), 1);
    const uint8_t junk[] = {'n', 'o', 'p', 'e'};
    EXPECT_EQ(table.load(false, junk, sizeof junk), -1);
    EXPECT_EQ(table.load(true, junk, sizeof junk), -1);
    EXPECT_EQ(table.loaded_samples(), 2);
    EXPECT_EQ(table.loaded_modules(), 1);
    EXPECT_EQ(load_wav({3}), 2);
    // Re-init drops what was loaded, and both counters restart, even with a default setup.
    table.init(KitSetup{});
    EXPECT_EQ(load_wav({4}), 0);
    EXPECT_EQ(load_mod(), 1024);
}

TEST_F(SoundTableTest, OggLoadsAsSampleOrAsMusic) {
    // 4,410 frames (100 ms) of a 441 Hz tone at 44,100 Hz.
    const test::Bytes ogg = test::make_ogg(kRate, kRate / 10, 441.0);
    if (ogg.empty()) GTEST_SKIP() << "no Vorbis encoder";
    EXPECT_EQ(table.load(false, ogg.data(), ogg.size()), 0);
    const int music = table.load(true, ogg.data(), ogg.size());
    ASSERT_EQ(music, 1024);
    table.play(music);
    // Music plays on the module player, channel 2, and reports the Ogg's own rate as its
    // frequency.
    EXPECT_EQ(table.entry(music)->channel, 2) << "on the module player";
    EXPECT_EQ(table.setting(music, ChannelSetting::frequency), kRate);
    EXPECT_NE(render_frames(100), std::vector<int16_t>(100, 0));
    const test::Bytes wav = test::make_wav({1, 2}, 1, kRate);
    // As music only Ogg or module data is taken; WAV bytes fail with -1.
    EXPECT_EQ(table.load(true, wav.data(), wav.size()), -1) << "a WAV is no music";
}

TEST_F(SoundTableTest, SettingsBeforeAndAfterTheFirstPlay) {
    const int s = load_wav(std::vector<int16_t>(100, 10000));
    // 300 is clamped to 255 and kept even though the sound has not played yet.
    table.set_volume(s, 300);
    table.set(s, ChannelSetting::pan, 0);
    table.set(s, ChannelSetting::frequency, 1000);
    EXPECT_EQ(table.entry(s)->volume, 255);
    // The entry keeps the clamped volume, but the getters answer 0 until a channel has been used.
    EXPECT_EQ(table.entry(s)->pan, -1) << "pan of a sound never played is not kept";
    EXPECT_EQ(table.setting(s, ChannelSetting::volume), 0) << "getters of a never-played sound give 0";

    // Volume 51 of 255 scales the 10000-valued samples to 10000 × 51 / 255 = 2000, which is what
    // the left side reads at pan 128.
    table.set_volume(s, 51);
    table.play(s);
    EXPECT_EQ(table.setting(s, ChannelSetting::volume), 51);
    EXPECT_EQ(table.setting(s, ChannelSetting::pan), 128) << "taken from the channel at the first play";
    EXPECT_EQ(table.setting(s, ChannelSetting::frequency), kRate);
    EXPECT_EQ(table.setting(s, ChannelSetting::loop), 0);
    EXPECT_EQ(render_frames(2), (std::vector<int16_t>{2000, 2000}));

    // Pan 256 puts all output on the right, so the left value drops to 0; the loop count 5 is
    // stored and read back.
    table.set(s, ChannelSetting::pan, 256);
    table.set(s, ChannelSetting::loop, 5);
    EXPECT_EQ(table.setting(s, ChannelSetting::loop), 5);
    EXPECT_EQ(table.setting(s, ChannelSetting::pan), 256);
    EXPECT_EQ(render_frames(1)[0], 0) << "panned right";

    // The stored settings carry over to the next play.
    table.play(s);
    // Pan 256 from before is still applied, so the left stays 0.
    EXPECT_EQ(render_frames(1)[0], 0);

    const int fresh = load_wav({1, 2});
    table.play(fresh);
    // A sound with no settings plays at full volume 255.
    EXPECT_EQ(table.setting(fresh, ChannelSetting::volume), 255);
    // None of these is a loaded number (700 lies below 1024 but past the samples), and each
    // answers 0.
    for (int bad : {-1, 5000, 700})
        EXPECT_EQ(table.setting(bad, ChannelSetting::volume), 0) << bad;
}

TEST_F(SoundTableTest, StateFollowsTheChannel) {
    // States read 0 stopped, 1 playing, 2 paused.
    const int s = load_wav(std::vector<int16_t>(kRate / 10, 100));   // 100 ms
    EXPECT_EQ(table.state(s), 0);
    table.play(s);
    EXPECT_EQ(table.state(s), 1);
    table.pause(s);
    EXPECT_EQ(table.state(s), 2);
    // 500 ms rendered while paused do not use up any of the 100 ms sound.
    SoundKit::instance().render(500);
    EXPECT_EQ(table.state(s), 2) << "a paused sound does not run out";
    table.resume(s);
    EXPECT_EQ(table.state(s), 1);
    // After resuming, 50 ms leaves 50 ms; the next 60 ms run past the end and the sound stops on
    // its own.
    SoundKit::instance().render(50);
    EXPECT_EQ(table.state(s), 1);
    SoundKit::instance().render(60);
    EXPECT_EQ(table.state(s), 0) << "ended";
    // Stopping right after a play goes back to 0; an unknown number such as -1 also answers 0.
    table.play(s);
    table.stop(s);
    EXPECT_EQ(table.state(s), 0);
    EXPECT_EQ(table.state(-1), 0);
}

TEST_F(SoundTableTest, ATakenChannelIsLeftToItsNewSound) {
    const int a = load_wav(std::vector<int16_t>(kRate, 1000));
    const int b = load_wav(std::vector<int16_t>(kRate, 2000));
    const int c = load_wav(std::vector<int16_t>(kRate, 4000));
    table.play(a);
    table.play(b);
    table.play(c);   // two channels: takes a's
    // a lost its channel to c, so it reads as stopped.
    EXPECT_EQ(table.state(a), 0);
    // Calls on a no longer reach the channel c now holds: the left side sums b and c, 2000 + 4000
    // = 6000.
    table.set_volume(a, 0);
    table.stop(a);
    EXPECT_EQ(render_frames(1)[0], 6000);
}

TEST_F(SoundTableTest, FreeMovesLaterSoundsDownWithTheirData) {
    const int a = load_wav(std::vector<int16_t>(kRate, 1000));
    const int b = load_wav(std::vector<int16_t>(kRate, 2000));
    const int c = load_wav(std::vector<int16_t>(kRate, 4000));
    table.play(a);
    table.play(c);
    table.set_volume(c, 51);
    // Freeing a stops it and shifts b to 0 and c to 1, each keeping its channel and settings.
    table.free(a);
    EXPECT_EQ(table.loaded_samples(), 2);
    // Only c sounds, at volume 51: 4000 × 51 / 255 = 800.
    EXPECT_EQ(render_frames(1)[0], 800) << "a stopped, c plays on";
    // c is now number 1 and keeps its channel and settings.
    EXPECT_EQ(table.setting(1, ChannelSetting::volume), 51);
    EXPECT_EQ(table.state(1), 1);
    table.stop(1);
    table.play(0);   // was b
    EXPECT_EQ(render_frames(1)[0], 2000);
    // Slot 2, left empty by the shift, holds no channel, and the next load takes number 2.
    EXPECT_EQ(table.entry(2)->channel, -1);
    EXPECT_EQ(load_wav({5}), 2);
    (void)b;

    const int m = load_mod();
    table.play(m);
    // Freeing a playing module stops it; freeing the same number again does nothing.
    table.free(m);
    EXPECT_EQ(table.loaded_modules(), 0);
    EXPECT_EQ(table.state(m), 0);
    table.free(m);   // nothing left there
    EXPECT_EQ(table.loaded_modules(), 0);
}

TEST_F(SoundTableTest, SuspensionPausesAllOutput) {
    const int s = load_wav(std::vector<int16_t>(kRate, 1000));
    table.play(s);
    sound_suspend(true);
    // Suspension silences the output but leaves the sound's state at playing, and output resumes
    // at 1000 afterwards.
    EXPECT_EQ(render_frames(1)[0], 0);
    EXPECT_EQ(table.state(s), 1);
    sound_suspend(false);
    EXPECT_EQ(render_frames(1)[0], 1000);
}

TEST_F(SoundTableTest, ShutStopsEverythingAndLaterCallsAreHarmless) {
    const int s = load_wav(std::vector<int16_t>(kRate, 1000));
    table.play(s);
    table.shut();
    // After shut, entries can still be read and show state 0; play and set_volume still accept
    // calls, and free still removes the sample.
    EXPECT_EQ(table.entry(s)->state, 0);
    EXPECT_EQ(table.state(s), 0);
    table.play(s);
    table.set_volume(s, 10);
    table.free(s);
    EXPECT_EQ(table.loaded_samples(), 0);
}

// Without a listener the null device moves sounds on with the runtime's clock.
TEST(NullDevice, SoundsEndWithTheClock) {
    VirtualClock clock;
    // The runtime's clock is taken from this VirtualClock, so advance_ms decides how far the null
    // device has played.
    set_clock_source(&clock);
    SoundTable& table = SoundTable::instance();
    table.init(KitSetup{});
    ASSERT_EQ(SoundKit::instance().device(), DeviceKind::null);
    const test::Bytes b = test::make_wav(std::vector<int16_t>(kRate / 10, 100), 1, kRate);
    const int s = table.load(false, b.data(), b.size());
    table.play(s);
    // 99 of the 100 ms have passed, so the sound still plays.
    clock.advance_ms(99);
    EXPECT_EQ(table.state(s), 1);
    sound_suspend(true);
    // Time that passes while suspended is not counted.
    clock.advance_ms(1000);
    EXPECT_EQ(table.state(s), 1);
    sound_suspend(false);
    // Two more milliseconds make 101 ms of play, past the end.
    clock.advance_ms(2);
    EXPECT_EQ(table.state(s), 0);
    table.shut();
    // Clears the clock source set above, so later tests do not read this VirtualClock.
    set_clock_source(nullptr);
}

}  // namespace
}  // namespace zal::sound
