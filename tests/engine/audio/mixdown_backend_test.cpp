/*
 * Checks the software mixer at two levels: linear rate and channel conversion on small hand-worked
 * arrays, then a backend that reads WAV files from a temporary directory and appends mixed stereo
 * frames to a shared vector as its clock is moved on.
 */
#include "engine/audio/mixdown_backend.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/log.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using namespace engine;
using namespace testing_support;

namespace {

TEST(Mixdown, ConvertsRateAndChannelsByInterpolating) {
    const SoundData mono{11025, 1, {0.0f, 0.5f, -0.5f}};
    // Doubling the rate puts output frame i at source position i / 2. The last one, 2.5, has no
    // right-hand neighbour, so -0.5 is held.
    EXPECT_EQ(ConvertLinear(mono, 1, 22050),
              (std::vector<float>{0.0f, 0.25f, 0.5f, 0.0f, -0.5f, -0.5f}));
    EXPECT_EQ(ConvertLinear(mono, 2, 11025),
              (std::vector<float>{0.0f, 0.0f, 0.5f, 0.5f, -0.5f, -0.5f}));
    const SoundData stereo{22050, 2, {0.2f, 0.4f, -1.0f, 0.0f}};
    EXPECT_EQ(ConvertLinear(stereo, 1, 22050), (std::vector<float>{0.3f, -0.5f}));
}

TEST(Mixdown, MixesInStepWithTheClockItIsGiven) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds/mono.wav", std::ios::binary) << Wav16({0.5f, 0.5f}, 1, 10000);
    std::ofstream(dir / "sounds/stereo.wav", std::ios::binary) << Wav16({0.25f, -0.25f}, 2, 10000);
    auto out = std::make_shared<std::vector<float>>();
    LogCapture log;
    MixdownAudioBackend backend(dir.path(), 2, 10000, out);
    backend.MixUntil(0.0002); // two frames of silence
    backend.PlayOneShot(AudioClip{"sounds/mono.wav", 0}, 1.0f);
    backend.StartLoop(1, AudioClip{"sounds/stereo.wav", 0}, 1.0f);
    backend.PlayOneShot(AudioClip{"sounds/missing.wav", 0}, 1.0f);
    backend.MixUntil(0.0005);
    backend.MixUntil(0.0004);         // the past: nothing more
    const float q = 32767 / 32768.0f; // 16-bit quantisation of the fixture
    const auto near = [&](std::vector<float> want) {
        ASSERT_EQ(out->size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR((*out)[i], want[i] * q, 1e-4) << i;
    };
    // Three frames follow the silence. The mono shot adds 0.5 to both sides for two of them, while
    // the one-frame loop repeats (0.25, -0.25): 0.5 + 0.25 = 0.75, 0.5 - 0.25 = 0.25, then the
    // loop alone.
    near({0, 0, 0, 0, 0.75f, 0.25f, 0.75f, 0.25f, 0.25f, -0.25f});
    ASSERT_EQ(backend.unreadable().size(), 1u);
    EXPECT_NE(backend.unreadable()[0].find("missing.wav"), std::string::npos);
}

} // namespace
