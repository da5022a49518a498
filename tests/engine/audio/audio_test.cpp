/*
 * Drives AudioSource components on a headless runtime and checks what the AudioOutput service
 * logs, which loops it holds and what it passes on to a backend. A play goes from the source to
 * the output, which records it and calls the backend if one is set; a recording backend turns
 * those calls into an ordered list the tests compare. Playing counts follow the runtime's clock,
 * so tests step frames to let clips run out.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"

using namespace engine;

namespace {

// Writes through a pointer to a list it does not own, so the list must outlive the backend. Loop
// ids are dropped: "volume" and "stop" entries do not say which loop they concern.
struct Recorder final : AudioBackend {
    std::vector<std::pair<std::string, float>>* heard;
    explicit Recorder(std::vector<std::pair<std::string, float>>* h) : heard(h) {}
    void PlayOneShot(const AudioClip& clip, float volume) override {
        heard->emplace_back(clip.asset, volume);
    }
    void StartLoop(AudioLoopId, const AudioClip& clip, float volume) override {
        heard->emplace_back("loop " + clip.asset, volume);
    }
    void SetLoopVolume(AudioLoopId, float volume) override {
        heard->emplace_back("volume", volume);
    }
    void StopLoop(AudioLoopId) override { heard->emplace_back("stop", 0.0f); }
    void SetMuted(bool muted) override { heard->emplace_back(muted ? "mute" : "unmute", 0.0f); }
};

class Audio : public ::testing::Test {
protected:
    // What a Recorder heard: declared before the runtime, so a loop that ends as the runtime
    // goes still finds it.
    std::vector<std::pair<std::string, float>> heard;
    Runtime rt; // 1/60 s frames
    // Both references come out of rt, and members initialise in declaration order, so these must
    // stay below it.
    AudioSource& source = rt.scene().CreateObject("AudioPlayer").AddComponent<AudioSource>();
    AudioOutput& out = rt.Service<AudioOutput>();
    // The lengths, 0.5 s and 0.1 s, decide when the voice counts below drop.
    const AudioClip boom{"sounds/boom.wav", 0.5};
    const AudioClip click{"sounds/click.wav", 0.1};
};

TEST_F(Audio, OneShotsAreLoggedWithTheirVolumeScaleAndOverlap) {
    out.SetBackend(std::make_unique<Recorder>(&heard));
    heard.clear(); // the backend was told the output is not muted
    source.volume = 0.5f;
    rt.Step();
    source.PlayOneShot(boom);
    source.PlayOneShot(click, 0.5f);
    // The source volume multiplies the scale: 0.5 * 4 = 2, which is clamped to 1, while the click
    // before it gets 0.5 * 0.5 = 0.25.
    source.PlayOneShot(boom, 4.0f); // louder than full volume is full volume

    ASSERT_EQ(out.played().size(), 3u);
    EXPECT_EQ(out.played()[0].clip, boom);
    EXPECT_FLOAT_EQ(out.played()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(out.played()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(out.played()[2].volume, 1.0f);
    EXPECT_EQ(out.played()[1].sourceName, "AudioPlayer");
    EXPECT_DOUBLE_EQ(out.played()[1].startTime, rt.time().unscaledTime);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[1].second, 0.25f);

    // Three voices at once; the short click ends first, the booms after half a second.
    EXPECT_EQ(source.PlayingCount(), 3);
    // At 0.2 s the 0.1 s click is over and both 0.5 s booms remain; the next 24 frames pass their
    // end.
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
    // Enabled again so that the next play is refused for the inactive object alone.
    source.SetEnabled(true);
    source.gameObject().SetActive(false);
    source.PlayOneShot(boom);
    EXPECT_EQ(out.playCount(), 0u);
}

TEST_F(Audio, LogKeepsTheMostRecentPlays) {
    // Plays 0 to 4 fall out of the bounded log, leaving number 5 at the front, while playCount
    // still counts them.
    for (std::size_t i = 0; i < AudioOutput::kLogCapacity + 5; ++i)
        source.PlayOneShot(AudioClip{"sounds/" + std::to_string(i) + ".wav", 0});
    EXPECT_EQ(out.playCount(), AudioOutput::kLogCapacity + 5);
    ASSERT_EQ(out.played().size(), AudioOutput::kLogCapacity);
    EXPECT_EQ(out.played().front().clip.asset, "sounds/5.wav");
}

TEST_F(Audio, ASourceLoopsItsClipWhileSwitchedOnAndTheOutputKeepsIt) {
    out.SetBackend(std::make_unique<Recorder>(&heard));
    heard.clear();
    GameObject& object = rt.scene().CreateObject("Music");
    // Inactive while the component is set up, so playOnEnable finds the clip, loop flag and volume
    // already in place.
    object.SetActive(false);
    AudioSource& music = object.AddComponent<AudioSource>();
    music.clip = AudioClip{"sounds/music.wav", 30};
    music.loop = true;
    music.playOnEnable = true;
    music.volume = 0.4f;
    object.SetActive(true); // switched on: it starts
    ASSERT_EQ(out.loops().size(), 1u);
    EXPECT_EQ(out.loops().begin()->second.sourceName, "Music");
    EXPECT_TRUE(out.played().back().loop);
    EXPECT_TRUE(music.isPlaying());
    music.SetVolume(0.2f);
    EXPECT_FLOAT_EQ(out.loops().begin()->second.volume, 0.2f);
    music.Play(); // again: the loop starts over, never twice
    EXPECT_EQ(out.loops().size(), 1u);
    object.SetActive(false); // switched off: it stops
    EXPECT_TRUE(out.loops().empty());
    EXPECT_FALSE(music.isPlaying());
    object.SetActive(true);
    rt.scene().Destroy(object);
    // Destruction takes effect as the frame runs, so the loop is checked only after a step.
    rt.Step(); // destroyed: it stops
    EXPECT_TRUE(out.loops().empty());
    // The first stop and start pair is the second Play(), the next is the object going off and on,
    // and the last stop is the destruction. Restarts use 0.2, the volume set while playing.
    const std::vector<std::pair<std::string, float>> expected{{"loop sounds/music.wav", 0.4f},
                                                              {"volume", 0.2f},
                                                              {"stop", 0.0f},
                                                              {"loop sounds/music.wav", 0.2f},
                                                              {"stop", 0.0f},
                                                              {"loop sounds/music.wav", 0.2f},
                                                              {"stop", 0.0f}};
    EXPECT_EQ(heard, expected);
}

TEST_F(Audio, ALaterBackendGetsThePlayingLoopsAndMutingReachesThem) {
    AudioSource& sea = rt.scene().CreateObject("Sea").AddComponent<AudioSource>();
    sea.clip = AudioClip{"sounds/sea.wav", 12};
    sea.loop = true;
    sea.volume = 0.3f;
    sea.Play(); // before any device: only the output knows
    out.SetMuted(true);
    out.SetBackend(std::make_unique<Recorder>(&heard));
    // The mute state arrives before the loops, so a loop handed over while muted does not sound
    // first.
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, float>>{{"mute", 0.0f},
                                                                 {"loop sounds/sea.wav", 0.3f}}));
    sea.PlayOneShot(boom); // muted: a one-shot is logged, not heard
    out.SetMuted(false);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back().first, "unmute");
    // The loop and the muted boom both count as plays.
    EXPECT_EQ(out.playCount(), 2u);
}

TEST_F(Audio, AnObjectDestroyedAsItIsMadeStartsNoLoopAndAClipIsNeeded) {
    GameObject& copy = rt.scene().CreateObject("Music");
    copy.SetActive(false);
    AudioSource& music = copy.AddComponent<AudioSource>();
    music.clip = AudioClip{"sounds/music.wav", 30};
    music.loop = music.playOnEnable = true;
    // No step runs between Destroy and SetActive, so the object is still reachable here but
    // already marked to go, and switching it on must not trigger playOnEnable.
    rt.scene().Destroy(copy);
    copy.SetActive(true);
    EXPECT_TRUE(out.loops().empty());

    LogCapture log;
    AudioSource& bare = rt.scene().CreateObject("Bare").AddComponent<AudioSource>();
    bare.loop = true;
    bare.Play();
    EXPECT_TRUE(log.Contains("no clip to loop"));
    EXPECT_TRUE(out.loops().empty());
}

} // namespace
