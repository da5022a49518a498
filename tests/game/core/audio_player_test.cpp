/*
 * Checks what AudioPlayer hands to the audio output by reading the runtime's list of played clips.
 * The fixture gives the player a source at half volume, so each recorded volume shows whether
 * source volume and scale were multiplied. Random picks are compared with a second generator
 * started from the same seed.
 */
#include "game/core/audio_player.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/runtime.h"
#include "engine/io/app_services.h"
#include "engine/io/log.h"

namespace {

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The App services are shared by the whole process, so a seed set in one test would
        // otherwise carry over into the next.
        engine::App().Reset();
        engine::GameObject& o = rt.scene().CreateObject("AudioPlayer");
        o.AddComponent<engine::AudioSource>().volume = 0.5f;
        player = &o.AddComponent<AudioPlayer>();
    }
    void TearDown() override { engine::App().Reset(); }
    const std::deque<engine::PlayedClip>& Played() {
        return rt.Service<engine::AudioOutput>().played();
    }

    engine::Runtime rt;
    AudioPlayer* player = nullptr;
    const engine::AudioClip shot{"audio/shot.wav", 0.2};
    const engine::AudioClip boom{"audio/boom.wav", 1.0};
    const engine::AudioClip splash{"audio/splash.wav", 0.5};
};

TEST_F(AudioPlayerTest, PlaysOnceAtTheSourceVolumeTimesTheScale) {
    player->Play(shot);
    player->Play(boom, 0.5f);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played()[0].clip, shot);
    EXPECT_FLOAT_EQ(Played()[0].volume, 0.5f);
    EXPECT_EQ(Played()[0].sourceName, "AudioPlayer");
    EXPECT_EQ(Played()[1].clip, boom);
    EXPECT_FLOAT_EQ(Played()[1].volume, 0.25f);
}

TEST_F(AudioPlayerTest, PlayRandomPicksEveryClipFromTheSeededSequence) {
    const std::vector<engine::AudioClip> clips{shot, boom, splash};
    engine::App().Seed(7);
    // Must stay in step with the App's sequence: one draw from 0 to 2 for each PlayRandom. A
    // further draw inside the player would shift the two apart and fail the comparison.
    engine::Random expected(7);
    std::set<std::string> heard;
    for (int i = 0; i < 60; ++i) {
        player->PlayRandom(clips, i % 2 ? 1.0f : 0.5f);
        const engine::PlayedClip& last = Played().back();
        EXPECT_EQ(last.clip, clips[static_cast<std::size_t>(expected.RandomRange(0, 3))]);
        EXPECT_FLOAT_EQ(last.volume, i % 2 ? 0.5f : 0.25f);
        heard.insert(last.clip.asset);
    }
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(AudioPlayerTest, EmptyClipListPlaysNothing) {
    engine::LogCapture log;
    player->PlayRandom({});
    EXPECT_TRUE(log.Contains("given no clips"));
    EXPECT_TRUE(Played().empty());
}

// The added source plays at full volume, so the clip is recorded at 1.0 and not at the fixture's
// 0.5.
TEST_F(AudioPlayerTest, ObjectWithoutASourceGetsOne) {
    engine::GameObject& bare = rt.scene().CreateObject("Bare");
    auto& p = bare.AddComponent<AudioPlayer>();
    ASSERT_NE(p.source(), nullptr);
    EXPECT_EQ(bare.GetComponent<engine::AudioSource>(), p.source());
    p.Play(shot);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_FLOAT_EQ(Played()[0].volume, 1.0f);
}

} // namespace
