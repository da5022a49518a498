// Loops, catch-up within long frames, callbacks that change the tween lists, restarts.

#include <gtest/gtest.h>

#include "tween_test_fixture.h"

namespace {

using namespace engine;
using tweentest::TweenFixture;

class TweenTiming : public TweenFixture {};

// Loop ends are counted from the elapsed time, so no frame length makes a loop count slip.
TEST_F(TweenTiming, EighteenLoopsRunExactlyEighteenTimesWhateverTheFrames) {
    struct Case {
        const char* name;
        double frame; // seconds per frame
        int frames;
    };
    const Case cases[] = {
        {"frames that land on every loop end", 1.0 / 60.0, 200},
        {"frames that straddle loop ends", 0.07, 40},
        {"one frame over every loop", 100.0, 1},
        {"a frame of exactly the whole run", 1.8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = Make();
        Probe p;
        int loops = 0, completions = 0;
        std::vector<float> atLoopEnd;
        FloatOf(o, p, 1, 0.1f)
            .SetEase(Ease::Linear)
            .SetLoops(18)
            .OnLoopComplete([&] {
                ++loops;
                atLoopEnd.push_back(p.value);
            })
            .OnComplete([&] { ++completions; });
        for (int i = 0; i < c.frames; ++i)
            Frame(c.frame);
        EXPECT_EQ(loops, 18);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(p.value, 1.0f);
        // Every loop's end value was written before its callback.
        EXPECT_EQ(atLoopEnd, std::vector<float>(18, 1.0f));
        rt.scene().Destroy(o);
        Frame(1.0 / 60.0);
    }
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTiming, LoopEndsStayOnTheirFramesOverThousandsOfLoops) {
    // 0.1 s a loop is six frames; a float 0.1 taken at face value would slip a frame after a
    // few dozen loops.
    GameObject& o = Make();
    Probe p;
    int loops = 0;
    FloatOf(o, p, 1, 0.1f).SetLoops(kEndlessLoops).OnLoopComplete([&] { ++loops; });
    for (int k = 1; k <= 3000; ++k) {
        Frames(6);
        if (loops != k) {
            ADD_FAILURE() << "loop " << k << " ended off its frame (" << loops << " ended)";
            break;
        }
    }
}

TEST_F(TweenTiming, ALoopingSequenceCompletesOnTheFrameItsLastLoopEnds) {
    // 0.25 s a loop at 1/60 s frames: the twelfth loop ends on frame 180 exactly.
    GameObject& o = Make();
    Probe p;
    int loops = 0;
    uint64_t completedOn = 0;
    std::vector<uint64_t> calledOn;
    Sequence s = MakeSequence(o)
                     .Append(FloatOf(o, p, 1, 0.25f))
                     .InsertCallback(0.1f, [&] { calledOn.push_back(rt.time().frameCount); })
                     .SetLoops(12);
    s.OnLoopComplete([&] { ++loops; }).OnComplete([&] { completedOn = rt.time().frameCount; });
    Frames(179);
    // A callback at 0.1 s into each loop: frames 6, 21, 36, ...
    ASSERT_EQ(calledOn.size(), 12u);
    for (uint64_t k = 0; k < 12; ++k)
        EXPECT_EQ(calledOn[k], 6 + 15 * k);
    EXPECT_EQ(loops, 11);
    EXPECT_TRUE(s.IsActive());
    Frames(1);
    EXPECT_EQ(loops, 12);
    EXPECT_EQ(completedOn, 180u);
    EXPECT_FALSE(s.IsActive()); // killed on completion
}

TEST_F(TweenTiming, ALongFrameWritesEveryEndValueAndFiresEveryCallbackInOrder) {
    GameObject& o = Make();
    Probe a, b;
    Sequence s = MakeSequence(o);
    s.Append(FloatOf(o, a, 1, 0.1f))
        .InsertCallback(0.05f, [&] { journal.push_back("mid"); })
        .AppendCallback([&] { journal.push_back("end a=" + std::to_string(int(a.value))); })
        .Append(FloatOf(o, b, 2, 0.1f))
        .Join(FloatOf(o, a, 0, 0.1f))
        .SetLoops(3)
        .OnLoopComplete([&] {
            journal.push_back("loop b=" + std::to_string(int(b.value)) +
                              " a=" + std::to_string(int(a.value)));
        })
        .OnComplete([&] { journal.push_back("done"); });
    Frame(10.0); // far past the end: everything happens in this one frame
    EXPECT_EQ(Journal(), "mid end a=1 loop b=2 a=0 "
                         "mid end a=1 loop b=2 a=0 "
                         "mid end a=1 loop b=2 a=0 done");
    EXPECT_EQ(a.value, 0.0f);
    EXPECT_EQ(b.value, 2.0f);
}

TEST_F(TweenTiming, CatchUpIsCappedPerFrame) {
    GameObject& o = Make();
    Probe p;
    int loops = 0;
    Tween t = FloatOf(o, p, 1, 0.001f).SetLoops(kEndlessLoops).OnLoopComplete([&] { ++loops; });
    Frame(5.0); // 5000 loop ends
    EXPECT_EQ(loops, TweenSystem::kMaxCatchUp);
    EXPECT_EQ(t.CompletedLoops(), 5000); // the count still follows the clock
    Frame(0.0105);
    EXPECT_EQ(loops, TweenSystem::kMaxCatchUp + 10);
}

TEST_F(TweenTiming, ACallbackThatKillsItsOwnTweenStopsTheCatchUp) {
    GameObject& o = Make();
    Probe p;
    int loops = 0;
    Tween t;
    t = FloatOf(o, p, 1, 0.1f).SetLoops(10).OnLoopComplete([&] {
        if (++loops == 3) t.Kill();
    });
    Frame(5.0);
    EXPECT_EQ(loops, 3);
    EXPECT_FALSE(t.IsActive());
    Frame(5.0);
    EXPECT_EQ(loops, 3);
}

TEST_F(TweenTiming, AKillInsideANestedPartStopsTheWholeSequence) {
    GameObject& o = Make();
    Probe p;
    Sequence s = MakeSequence(o);
    int parts = 0;
    Tween inner = FloatOf(o, p, 1, 0.1f).OnComplete([&] {
        ++parts;
        s.Kill();
    });
    s.Append(inner).AppendCallback([&] { journal.push_back("after"); }).SetLoops(5);
    Frame(5.0);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(Journal(), "");
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTiming, AnAccessorThatKillsItsSequenceStopsItAtOnce) {
    GameObject& o = Make();
    Transform& n = o.transform();
    Sequence s = MakeSequence(o);
    int writes = 0;
    s.Append(FloatTo(
                 o, [] { return 0.0f; },
                 [&](float v) {
                     ++writes;
                     if (v > 0.5f) s.Kill();
                 },
                 1, 1))
        .Join(LocalRotateBy(n, {0, 40, 0}, 1)) // runs after the float part in the same frames
        .Append(ScaleTo(n, 2.0f, 1));
    Frames(60);
    EXPECT_FALSE(s.IsActive());
    const int atKill = writes;
    const Quat rotation = n.localRotation();
    Frames(60);
    EXPECT_EQ(writes, atKill);
    EXPECT_EQ(n.localRotation(), rotation); // the rotation so far stays, nothing more moves
    EXPECT_EQ(n.localScale(), Vec3(1));
    EXPECT_EQ(tweens().AdditiveNodeCount(), 0u);
}

TEST_F(TweenTiming, AKilledTweensSlotIsNotReusedWhileItsCatchUpUnwinds) {
    // The callback kills its tween and makes new ones at once: the old advance must not carry
    // on into a new tween that took over the record.
    GameObject& o = Make();
    Probe p, q;
    int loops = 0;
    Tween t;
    std::vector<Tween> made;
    t = FloatOf(o, p, 1, 0.1f).SetLoops(10).OnLoopComplete([&] {
        ++loops;
        t.Kill();
        for (int i = 0; i < 3000; ++i) // enough to grow the record storage
            made.push_back(FloatOf(o, q, 5, 1.0f));
    });
    Frame(5.0);
    EXPECT_EQ(loops, 1);
    // Tweens made during the step start in the next frame.
    EXPECT_EQ(q.writes.size(), 0u);
    Frame(0.5);
    EXPECT_EQ(q.writes.size(), made.size());
    EXPECT_EQ(tweens().ActiveCount(), made.size());
}

TEST_F(TweenTiming, ACallbackThatDestroysItsTargetEndsTheTweenAtTheFramesEnd) {
    GameObject& o = Make();
    Probe p;
    int loops = 0;
    Tween t = FloatOf(o, p, 1, 0.1f).SetLoops(kEndlessLoops).OnLoopComplete([&] {
        if (++loops == 2) rt.scene().Destroy(o);
    });
    Frame(1.0); // the object still counts until the end of this frame, so all ten loops run
    EXPECT_EQ(loops, 10);
    EXPECT_FALSE(t.IsActive());
    Frame(1.0);
    EXPECT_EQ(loops, 10);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTiming, ARestartFromACallbackStartsTheTweenOverNextFrame) {
    GameObject& o = Make();
    Probe p;
    int completions = 0;
    Tween t;
    t = FloatOf(o, p, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        if (++completions < 3) t.Restart();
    });
    Frame(2.0); // completes, restarts itself: the rest of this frame is not replayed
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(p.value, 0.0f); // rewound to its start value
    Frame(0.25);
    EXPECT_FLOAT_EQ(p.value, 0.5f);
    Frame(0.25);
    EXPECT_EQ(completions, 2);
    Frame(0.5);
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, AKeptSequenceRestartedMidPlayStartsOverFromItsBeginning) {
    GameObject& o = Make();
    Transform& n = o.transform();
    int completions = 0;
    Sequence s = MakeSequence(o)
                     .Append(MoveYTo(n, 2, 1))
                     .Append(ScaleTo(n, 3.0f, 1))
                     .SetAutoKill(false)
                     .SetDelay(0.5f)
                     .OnComplete([&] { ++completions; })
                     .Pause();
    Frames(30);
    EXPECT_EQ(n.position().y, 0.0f); // created paused
    s.Restart();
    Frame(1.25); // delay, then 0.75 s of the move
    EXPECT_GT(n.position().y, 1.5f);
    Frame(0.5); // into the scale
    EXPECT_GT(n.localScale().x, 1.0f);

    s.Restart();
    EXPECT_EQ(n.position().y, 0.0f); // back on the start values at once
    EXPECT_EQ(n.localScale(), Vec3(1));
    Frame(0.5); // the delay runs again
    EXPECT_EQ(n.position().y, 0.0f);
    Frame(2.0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_TRUE(s.IsActive()); // kept
    EXPECT_EQ(n.position().y, 2.0f);
    EXPECT_EQ(n.localScale(), Vec3(3));

    s.Restart(); // and again after completing
    Frame(3.0);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTiming, PauseHoldsTheValueAndPlayResumesWhereItStopped) {
    GameObject& o = Make();
    Probe p;
    Tween t = FloatOf(o, p, 1, 1.0f).SetEase(Ease::Linear);
    Frame(0.25);
    t.Pause();
    Frame(5.0);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frame(0.5);
    EXPECT_FLOAT_EQ(p.value, 0.75f);
}

TEST_F(TweenTiming, ATweenMadeDuringAFramesStepsAdvancesInThatFramesTweenPhase) {
    GameObject& o = Make();
    Probe p;
    Frames(3);
    FloatOf(o, p, 1, 1.0f).SetEase(Ease::Linear); // as if made by a per-frame step
    Frame(0.25);
    EXPECT_FLOAT_EQ(p.value, 0.25f);
}

using TweenTimingDeathTest = TweenTiming;

TEST_F(TweenTimingDeathTest, AZeroLengthLoopIsRejectedWhenBuilt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Probe p;
            FloatOf(Make(), p, 1, 0.0f).SetLoops(-1);
        },
        "zero-length");
    EXPECT_DEATH(
        {
            MakeSequence(Make()).AppendCallback([] {}).SetLoops(kEndlessLoops);
            rt.Step();
        },
        "zero-length");
    EXPECT_DEATH(
        {
            Sequence s = MakeSequence(Make()).SetLoops(3);
            s.AppendInterval(0).AppendCallback([] {});
            rt.Step();
        },
        "zero-length");
}

} // namespace
