#include "engine/render/audio_backend_sdl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;

namespace {

std::shared_ptr<const SampleBuffer> Clip(std::vector<float> samples) {
    return std::make_shared<const SampleBuffer>(std::move(samples));
}

TEST(AudioMix, OverlappingVoicesAddWithTheirVolumes) {
    std::vector<AudioVoice> voices{{Clip({0.2f, 0.2f, 0.2f, 0.2f}), 0, 1.0f},
                                   {Clip({0.4f, -0.4f, 0.4f, -0.4f}), 0, 0.5f}};
    std::vector<float> out(4, 9.0f); // stale data from the last buffer is cleared
    MixVoices(out, voices);
    EXPECT_EQ(out, (std::vector<float>{0.4f, 0.0f, 0.4f, 0.0f}));
    EXPECT_TRUE(voices.empty()); // both ended exactly at the buffer's end
}

TEST(AudioMix, LoudSumsClampAndLongVoicesCarryOver) {
    std::vector<AudioVoice> voices{{Clip({0.9f, 0.9f, -0.9f, -0.9f, 0.5f, 0.5f}), 0, 1.0f},
                                   {Clip({0.9f, -0.9f}), 0, 1.0f}};
    std::vector<float> out(4);
    MixVoices(out, voices);
    EXPECT_EQ(out, (std::vector<float>{1.0f, 0.0f, -0.9f, -0.9f}));
    ASSERT_EQ(voices.size(), 1u); // the short one ended, the long one goes on where it was
    EXPECT_EQ(voices[0].position, 4u);
    MixVoices(out, voices);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
    EXPECT_TRUE(voices.empty());
}

} // namespace
