// The sound mixer on its own, without a device: how many voices sound at once
// and which one gives way, each voice's pitch, drawn and resampled, and a hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/VoiceMixer.h"

namespace ink::test {
namespace {

using Clip = VoiceMixer::Clip;

TEST(VoiceMixerTest, AtTheLimitTheQuietestVoiceGivesWayOrTheNewSoundIsNotStarted) {
    struct Case {
        const char* name;
        std::vector<float> volumes;  // started in this order
        std::vector<int> heard;      // which starts are sounding, oldest first
    };
    const Case cases[] = {
        {"under the limit", {0.5f, 0.2f, 0.9f}, {0, 1, 2}},
        {"the quietest gives way", {0.5f, 0.2f, 0.9f, 0.3f, 0.6f}, {0, 2, 3, 4}},
        {"the oldest of equals gives way", {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {2, 3, 4, 5}},
        {"a quieter newcomer is not started", {0.5f, 0.6f, 0.7f, 0.8f, 0.1f}, {0, 1, 2, 3}},
        {"silence takes no voice", {0.5f, 0.0f, -1.0f}, {0}},
    };
    // One clip per start, so the sounding voices tell which starts they were.
    std::vector<Clip> clips(6, Clip(64, 0.25f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceMixer mixer(4);
        for (std::size_t i = 0; i < c.volumes.size(); ++i)
            mixer.Start(clips[i], c.volumes[i], 0.0f);
        ASSERT_EQ(mixer.voices().size(), c.heard.size());
        float sum = 0.0f;
        for (std::size_t i = 0; i < c.heard.size(); ++i) {
            EXPECT_EQ(mixer.voices()[i].clip, &clips[c.heard[i]]) << i;
            sum += 0.25f * c.volumes[c.heard[i]];
        }
        float out = 0.0f;
        mixer.Mix(&out, 1);
        EXPECT_FLOAT_EQ(out, sum) << "only the sounding voices are heard";
    }

    VoiceMixer loud(4);
    const Clip full(8, 0.9f);
    for (int i = 0; i < 4; ++i)
        loud.Start(full, 1.0f, 0.0f);
    float out = 0.0f;
    loud.Mix(&out, 1);
    EXPECT_EQ(out, 1.0f) << "the sum is held to full scale";
}

TEST(VoiceMixerTest, EachVoiceTakesAPitchWithinTheSpread) {
    struct Case {
        float spread;
        float low, high;
    };
    const Case cases[] = {{0.0f, 1.0f, 1.0f}, {0.08f, 0.92f, 1.08f}, {2.0f, 0.5f, 1.5f}};
    const Clip clip(16, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spread);
        VoiceMixer mixer(1, 7);
        double lowest = 2.0, highest = 0.0;
        for (int i = 0; i < 500; ++i) {
            mixer.Start(clip, 0.5f, c.spread);  // an equal newcomer takes the only voice
            const double rate = mixer.voices().back().rate;
            lowest = std::min(lowest, rate);
            highest = std::max(highest, rate);
        }
        EXPECT_GE(lowest, c.low);
        EXPECT_LE(highest, c.high);
        // The whole spread is used, not a fixed pitch.
        const double width = c.high - c.low;
        EXPECT_LE(lowest, c.low + 0.1 * width);
        EXPECT_GE(highest, c.high - 0.1 * width);
    }
}

TEST(VoiceMixerTest, APitchedVoiceIsResampledAcrossCallsAndEndsWhenItsClipRunsOut) {
    // A ramp: linear interpolation at any position gives the position back.
    constexpr std::size_t kLength = 400;
    Clip ramp(kLength);
    for (std::size_t k = 0; k < kLength; ++k)
        ramp[k] = 0.001f * static_cast<float>(k);

    for (std::uint32_t seed : {1u, 2u, 3u}) {
        VoiceMixer mixer(4, seed);
        mixer.Start(ramp, 1.0f, 0.5f);
        const double rate = mixer.voices().at(0).rate;
        SCOPED_TRACE(rate);
        ASSERT_NE(rate, 1.0);
        // In odd-sized pieces, as the device asks for them.
        std::vector<float> out(2 * kLength + 10);
        for (std::size_t at = 0; at < out.size(); at += 7)
            mixer.Mix(out.data() + at, std::min<std::size_t>(7, out.size() - at));

        const auto lasts = static_cast<std::size_t>(std::ceil(kLength / rate));
        for (std::size_t i = 0; i < lasts && i * rate <= kLength - 1; ++i)
            ASSERT_NEAR(out[i], 0.001 * i * rate, 1e-5) << i;
        EXPECT_GT(out[lasts - 1], 0.0f) << "still sounding in its last sample";
        EXPECT_TRUE(std::all_of(out.begin() + lasts, out.end(), [](float s) { return s == 0.0f; }))
            << "silent after " << lasts;
        EXPECT_TRUE(mixer.voices().empty());
    }
}

TEST(VoiceMixerTest, AHeldMixerIsSilentAndItsVoicesPlayOnFromWhereTheyStood) {
    Clip ramp(64);
    for (std::size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = 0.01f * static_cast<float>(k);
    VoiceMixer mixer(4);
    mixer.Start(ramp, 1.0f, 0.0f);
    std::vector<float> out(10);
    mixer.Mix(out.data(), out.size());
    EXPECT_FLOAT_EQ(out[9], 0.09f);

    mixer.Hold(true);
    mixer.Start(ramp, 0.5f, 0.0f);  // started while held: it waits too
    for (int i = 0; i < 20; ++i) {
        mixer.Mix(out.data(), out.size());
        ASSERT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
    }
    ASSERT_EQ(mixer.voices().size(), 2u) << "a long hold ends no voice";

    mixer.Hold(false);
    mixer.Mix(out.data(), 1);
    EXPECT_FLOAT_EQ(out[0], 0.10f) << "the first on from sample 10, the second from 0";

    mixer.StopAll();
    mixer.Mix(out.data(), out.size());
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

}  // namespace
}  // namespace ink::test
