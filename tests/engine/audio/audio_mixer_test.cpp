#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

std::shared_ptr<const SampleBuffer> Clip(std::vector<float> samples, int channels = 1) {
    return std::make_shared<const SampleBuffer>(SampleBuffer{std::move(samples), channels});
}

float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::fabs(v));
    return p;
}

TEST(AudioMixer, OverlappingVoicesAddWithTheirVolumesAndLongOnesCarryOver) {
    AudioMixer mixer(1, 48000);
    mixer.Play(Clip({0.2f, 0.2f, 0.2f, 0.2f, 0.1f, 0.1f}), 1.0f);
    mixer.Play(Clip({0.4f, -0.4f}), 0.5f);
    std::vector<float> out(4, 9.0f); // stale data from the last buffer is cleared
    mixer.Mix(out);
    EXPECT_EQ(out, (std::vector<float>{0.4f, 0.0f, 0.2f, 0.2f}));
    ASSERT_EQ(mixer.voices().size(), 1u); // the short one ended, the long one goes on
    EXPECT_EQ(mixer.voices()[0].position, 4u);
    mixer.Mix(out);
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.0f, 0.0f}));
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_EQ(mixer.gain(), 1.0f); // nothing near the ceiling: untouched
}

TEST(AudioMixer, LoopsRepeatWithoutAGapUntilStopped) {
    AudioMixer mixer(2, 48000); // stereo frames
    mixer.StartLoop(7, Clip({0.1f, 0.2f, 0.3f, 0.4f}, 2), 1.0f);
    std::vector<float> out(10);
    mixer.Mix(out);
    EXPECT_EQ(out,
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f}));
    mixer.SetLoopVolume(7, 0.5f);
    mixer.SetLoopVolume(8, 0.0f); // another id: nothing
    std::vector<float> two(2);
    mixer.Mix(two);
    EXPECT_EQ(two, (std::vector<float>{0.15f, 0.2f}));
    // The same id replaces the loop; a mono clip sounds on both channels.
    mixer.StartLoop(7, Clip({0.3f, -0.1f}), 1.0f);
    EXPECT_EQ(mixer.voices().size(), 1u);
    std::vector<float> three(6);
    mixer.Mix(three);
    EXPECT_EQ(three, (std::vector<float>{0.3f, 0.3f, -0.1f, -0.1f, 0.3f, 0.3f}));
    mixer.StartLoop(8, Clip({0.1f, 0.1f, 0.1f}, 3), 1.0f); // neither mono nor stereo: refused
    mixer.StopLoop(7);
    mixer.Mix(two);
    EXPECT_EQ(two, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(mixer.voices().empty());
}

TEST(AudioMixer, APileUpNeverReachesFullScaleAndTheGainComesBack) {
    const int rate = 48000;
    AudioMixer mixer(1, rate);
    // Twenty loud one-shots at once on a quiet loop: a sum of 17 times full scale.
    std::vector<float> burst(rate / 10);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = 0.85f * std::sin(0.05f * static_cast<float>(i));
    for (int i = 0; i < 20; ++i)
        mixer.Play(Clip(burst), 1.0f);
    mixer.StartLoop(1, Clip(std::vector<float>(rate, 0.1f)), 1.0f);
    std::vector<float> out(rate / 10);
    mixer.Mix(out);
    EXPECT_LE(Peak(out), AudioMixer::kCeiling);
    EXPECT_GT(Peak(out), 0.8f); // limited, not crushed
    EXPECT_LT(mixer.gain(), 0.1f);
    // Once the burst is over the quiet loop comes back to its own level within a second.
    std::vector<float> later(rate);
    mixer.Mix(later);
    EXPECT_NEAR(later.back(), 0.1f, 0.002f);
    EXPECT_GT(mixer.gain(), 0.98f);
}

TEST(AudioMixer, MutedItIsSilentWhileTheVoicesPlayOn) {
    AudioMixer mixer(1, 48000);
    mixer.StartLoop(3, Clip({0.5f, 0.25f, 0.125f}), 1.0f);
    mixer.SetMuted(true);
    std::vector<float> out(2);
    mixer.Mix(out);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f}));
    mixer.SetMuted(false);
    mixer.Mix(out);
    EXPECT_EQ(out, (std::vector<float>{0.125f, 0.5f})); // where it would have been
}

TEST(AudioMixer, TooManyOneShotsReplaceTheOldestButNeverALoop) {
    AudioMixer mixer(1, 48000);
    mixer.StartLoop(1, Clip({0.01f}), 1.0f);
    for (std::size_t i = 0; i < AudioMixer::kMaxOneShots + 3; ++i)
        mixer.Play(Clip({0.001f * static_cast<float>(i + 1)}), 1.0f);
    mixer.Play(Clip({}), 1.0f); // an empty clip and a silent play add no voice
    mixer.Play(Clip({0.5f}), 0.0f);
    ASSERT_EQ(mixer.voices().size(), AudioMixer::kMaxOneShots + 1);
    EXPECT_EQ(mixer.voices().front().loop, 1u);
    EXPECT_FLOAT_EQ(mixer.voices()[1].samples->samples[0], 0.004f); // the first three went
}

} // namespace
