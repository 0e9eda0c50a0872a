/*
 * Feeds byte buffers built by the sound fixtures to decode_sample and ModuleData::load. WAV data
 * in 16-bit and 8-bit form must come out as interleaved 16-bit samples with the channel count and
 * rate kept, and damaged or foreign data must give nullptr. The Ogg test is skipped when the
 * fixtures have no Vorbis encoder. A module whose sample claims more data than the file holds must
 * be refused or must render without failing.
 */
#include <gtest/gtest.h>

#include "sound/sound_data.h"
#include "sound_fixtures.h"

namespace zal::sound {
namespace {

using test::Bytes;

std::shared_ptr<SampleData> decode(const Bytes& b) { return decode_sample(b.data(), b.size()); }

TEST(WavDecoding, FormatsBecomeSixteenBitFrames) {
    struct Case {
        const char* name;
        std::vector<int16_t> samples;
        int channels, rate, bits;
        std::vector<int16_t> expected;
    };
    // In the 8-bit case make_wav keeps only (s >> 8) + 128. So 0x1234 becomes 0x12 and decodes to
    // 0x1200, while -0x1234 shifts to -0x13 and decodes to -0x1300.
    const Case cases[] = {
        {"16-bit mono", {0, 1000, -1000, 32767}, 1, 22050, 16, {0, 1000, -1000, 32767}},
        {"16-bit stereo", {1, 2, 3, 4}, 2, 44100, 16, {1, 2, 3, 4}},
        {"8-bit keeps the high byte", {0, 0x1234, -0x1234, -32768}, 1, 8000, 8, {0, 0x1200, -0x1300, -32768}},
    };
    for (const Case& c : cases) {
        auto s = decode(test::make_wav(c.samples, c.channels, c.rate, c.bits));
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->channels, c.channels) << c.name;
        EXPECT_EQ(s->rate, c.rate) << c.name;
        EXPECT_EQ(s->samples, c.expected) << c.name;
    }
}

TEST(WavDecoding, DamagedDataIsRefused) {
    // The fixture's header puts the channel count at byte 22 and the data chunk size at bytes 40
    // to 43, and the edits below rely on those offsets.
    const Bytes good = test::make_wav(test::ramp(100, 10), 1, 22050);
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes truncated(good.begin(), good.end() - 50);
    Bytes header_only(good.begin(), good.begin() + 30);
    Bytes lying_size = good;
    lying_size[40] = 0xFF;   // data chunk claims about 64 KiB more than there is
    lying_size[41] = 0xFF;
    Bytes no_channels = good;
    // Byte 22 is the low byte of the channel count, so a mono file ends up with 0 channels.
    no_channels[22] = 0;
    Bytes not_riff = good;
    not_riff[0] = 'X';
    const Case cases[] = {
        {"data cut short", truncated},   {"header only", header_only}, {"data size past the end", lying_size},
        {"no channels", no_channels},    {"not RIFF", not_riff},       {"empty", {}},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.data), nullptr) << c.name;
}

TEST(OggDecoding, ToneDecodesAndDamageIsRefused) {
    const Bytes ogg = test::make_ogg(22050, 4410, 441.0);
    // make_ogg returns an empty buffer when it cannot encode.
    if (ogg.empty()) GTEST_SKIP() << "no Vorbis encoder";
    auto s = decode(ogg);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(s->rate, 22050);
    EXPECT_EQ(s->frames(), 4410u);
    int peak = 0;
    for (int16_t v : s->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(peak, 16384, 2000);   // amplitude one half, within the codec's loss

    Bytes headers_only(ogg.begin(), ogg.begin() + 200);
    Bytes garbled = ogg;
    // Flips bits in every seventh byte from offset 60 to the end, so the damage covers most of the
    // stream.
    for (size_t i = 60; i < garbled.size(); i += 7) garbled[i] ^= 0x5A;
    // The page capture pattern with almost nothing after it.
    Bytes only_magic = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    for (const Bytes* damaged : {&headers_only, &garbled, &only_magic}) EXPECT_EQ(decode(*damaged), nullptr);
}

TEST(ModuleLoading, ModuleLoadsAndDamageIsRefusedOrHarmless) {
    const Bytes mod = test::make_mod();
    EXPECT_NE(ModuleData::load(mod.data(), mod.size()), nullptr);

    // The header is 20 + 31 * 30 + 130 + 4 = 1084 bytes and the pattern adds 1024, so offset 600
    // cuts into the sample headers and offset 1500 cuts into the pattern.
    Bytes cut_in_header(mod.begin(), mod.begin() + 600);
    Bytes cut_in_pattern(mod.begin(), mod.begin() + 1500);
    Bytes noise(4000);
    // Fixed noise rather than random, so any failure repeats.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const Bytes* damaged : {&cut_in_header, &cut_in_pattern, &noise})
        EXPECT_EQ(ModuleData::load(damaged->data(), damaged->size()), nullptr);

    // A sample that claims far more data than the file holds: whatever the
    // loader makes of it, playing it reads nothing outside the data.
    test::ModuleSpec lying;
    lying.declared_length_words = 0xFFFF;
    const Bytes liar = test::make_mod(lying);
    if (auto m = ModuleData::load(liar.data(), liar.size())) {
        // One second of stereo output: 44100 frames of two values each.
        ASSERT_TRUE(m->start(44100));
        std::vector<int16_t> out(2 * 44100);
        EXPECT_TRUE(m->render(out.data(), 44100, false));
    }
}

}  // namespace
}  // namespace zal::sound
