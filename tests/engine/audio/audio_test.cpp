/*
 * Checks one-shot playback through two witnesses: the output's own log of plays, and a backend
 * that notes what it is handed. The source plays into the runtime's output service, and voices run
 * out as the runtime is stepped, so frame counts stand in for playing time.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"

using namespace engine;

namespace {

struct Recorder final : AudioBackend {
    // The list belongs to the test because the backend itself is given away to the output; it must
    // outlive the last play.
    std::vector<std::pair<std::string, float>>* heard;
    explicit Recorder(std::vector<std::pair<std::string, float>>* h) : heard(h) {}
    void PlayOneShot(const AudioClip& clip, float volume) override {
        heard->emplace_back(clip.asset, volume);
    }
};

class Audio : public ::testing::Test {
protected:
    // Declared first: the two references below are initialised from it.
    Runtime rt; // 1/60 s frames
    AudioSource& source = rt.scene().CreateObject("AudioPlayer").AddComponent<AudioSource>();
    AudioOutput& out = rt.Service<AudioOutput>();
    const AudioClip boom{"sounds/boom.wav", 0.5};
    const AudioClip click{"sounds/click.wav", 0.1};
};

TEST_F(Audio, OneShotsAreLoggedWithTheirVolumeScaleAndOverlap) {
    std::vector<std::pair<std::string, float>> heard;
    out.SetBackend(std::make_unique<Recorder>(&heard));
    source.volume = 0.5f;
    rt.Step();
    source.PlayOneShot(boom);
    source.PlayOneShot(click, 0.5f);
    source.PlayOneShot(boom, 4.0f); // louder than full volume is full volume

    ASSERT_EQ(out.played().size(), 3u);
    EXPECT_EQ(out.played()[0].clip, boom);
    // Source volume times scale: 0.5 x 1, then 0.5 x 0.5 = 0.25, then 0.5 x 4 = 2, held at 1.
    EXPECT_FLOAT_EQ(out.played()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(out.played()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(out.played()[2].volume, 1.0f);
    EXPECT_EQ(out.played()[1].sourceName, "AudioPlayer");
    EXPECT_DOUBLE_EQ(out.played()[1].startTime, rt.time().unscaledTime);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[1].second, 0.25f);

    // Three voices at once; the short click ends first, the booms after half a second.
    EXPECT_EQ(source.PlayingCount(), 3);
    rt.Run(12); // 0.2 s
    EXPECT_EQ(source.PlayingCount(), 2);
    rt.Run(24); // 0.6 s
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Audio, SilentCasesPlayNothing) {
    LogCapture log;
    source.PlayOneShot(AudioClip{"", 1});
    EXPECT_TRUE(log.Contains("no asset"));
    source.SetEnabled(false);
    source.PlayOneShot(boom);
    // Enabled again first, so that the inactive object is the one reason left for silence.
    source.SetEnabled(true);
    source.gameObject().SetActive(false);
    source.PlayOneShot(boom);
    EXPECT_EQ(out.playCount(), 0u);
}

TEST_F(Audio, LogKeepsTheMostRecentPlays) {
    for (std::size_t i = 0; i < AudioOutput::kLogCapacity + 5; ++i)
        source.PlayOneShot(AudioClip{"sounds/" + std::to_string(i) + ".wav", 0});
    // The count covers dropped plays too; with five too many, entries 0 to 4 are gone and 5 is the
    // oldest.
    EXPECT_EQ(out.playCount(), AudioOutput::kLogCapacity + 5);
    ASSERT_EQ(out.played().size(), AudioOutput::kLogCapacity);
    EXPECT_EQ(out.played().front().clip.asset, "sounds/5.wav");
}

} // namespace
