// The motion of a rocking, moving object against its closed form, frame by frame: the per-frame
// fast paths of tweens, additive rotations, transforms and delayed calls must not drift from the
// motion they stand for.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/component.h"
#include "tween_test_fixture.h"

namespace {

using namespace engine;
using tweentest::AngleBetween;
using tweentest::TweenFixture;

constexpr double kPi = 3.14159265358979323846;

// Goes back and forth between two world points at a constant speed, turning when it arrives
// (within the rounding of its summed steps), and counts a repeating delayed call.
class Shuttle final : public Component {
    NB_COMPONENT(Shuttle, Component)
public:
    Vec3 pointA{0.0f}, pointB{0.0f};
    float speed = 1;
    bool towardB = true;
    int calls = 0;

    void Count() { ++calls; }

protected:
    void OnCreate() override { CallRepeating("Count", 0.25, 0.25); }
    void OnUpdate() override {
        Transform& t = transform();
        const Vec3 target = towardB ? pointB : pointA;
        const Vec3 p = MoveTowards(t.position(), target, speed * time().deltaTime);
        t.SetPosition(p);
        if (Distance(p, target) < 1e-3f) towardB = !towardB;
    }
};

NB_DEFINE_COMPONENT(Shuttle, NB_METHOD(Shuttle, Count))

// Sine in-out ease of t in 0..1.
double InOutSine(double t) {
    return -(std::cos(kPi * t) - 1) / 2;
}

// Angle in degrees at time `t` of an endless sequence swinging +amplitude then -amplitude,
// `swing` seconds each, eased: up from 0 to the amplitude, back down to 0.
double Swing(double t, double amplitude, double swing) {
    const double local = std::fmod(t, 2 * swing);
    return local < swing ? amplitude * InOutSine(local / swing)
                         : amplitude * (1 - InOutSine((local - swing) / swing));
}

// Distance along a back-and-forth of `length` travelled at `speed` for `t` seconds.
double Triangle(double t, double length, double speed) {
    const double d = std::fmod(t * speed, 2 * length);
    return d <= length ? d : 2 * length - d;
}

class TweenMotion : public TweenFixture {};

TEST_F(TweenMotion, ARockingMovingObjectFollowsItsClosedFormForSixSeconds) {
    // Under a moved (not turned) parent, so that world reads and writes go through the chain.
    GameObject& root = Make("root");
    root.transform().SetPosition({10, 0, -5});
    GameObject& o = Make("ship", &root.transform());
    Transform& n = o.transform();
    const Vec3 start(12, 0, -5);
    n.SetPosition(start);
    auto& s = o.AddComponent<Shuttle>();
    s.pointA = start;
    s.pointB = start + Vec3(3, 0, 0);
    s.speed = 1.5f; // 2 s a leg
    MakeSequence(o)
        .Append(LocalRotateBy(n, {3, 0, 0}, 1).SetEase(Ease::InOutSine))
        .Append(LocalRotateBy(n, {-3, 0, 0}, 1).SetEase(Ease::InOutSine))
        .SetLoops(kEndlessLoops);
    MakeSequence(o)
        .Append(LocalRotateBy(n, {0, 0, 3}, 0.5f).SetEase(Ease::InOutSine))
        .Append(LocalRotateBy(n, {0, 0, -3}, 0.5f).SetEase(Ease::InOutSine))
        .SetLoops(kEndlessLoops);

    // The first frame starts the component (its first move) and the sequences (at time 1/60).
    for (int frame = 1; frame <= 360; ++frame) {
        SCOPED_TRACE(frame);
        Frames(1);
        const double t = frame / 60.0;
        // Rotations in the order their sequences were made: x first, then z.
        const Quat expected = EulerToQuat({static_cast<float>(Swing(t, 3, 1)), 0, 0}) *
                              EulerToQuat({0, 0, static_cast<float>(Swing(t, 3, 0.5))});
        ASSERT_LT(AngleBetween(n.rotation(), expected), 1e-4);
        ASSERT_LT(AngleBetween(n.localRotation(), expected), 1e-4);
        // The component moved in every frame so far, the tween phase came after it.
        const Vec3 p = n.position();
        ASSERT_NEAR(p.x, start.x + Triangle(t, 3, 1.5), 2e-4);
        ASSERT_EQ(p.y, 0.0f);
        ASSERT_EQ(p.z, -5.0f);
        ASSERT_EQ(s.calls, frame / 15); // every quarter second, from the first quarter on
        ASSERT_EQ(s.towardB, (frame / 120) % 2 == 0); // it turns at the end of each 2 s leg
    }
    // Back at rest at the end of every common period (2 s): exactly, no drift.
    EXPECT_EQ(n.localRotation(), Quat(1, 0, 0, 0));
}

// A rocking sequence's usual frame runs from a copy of its timing: every control of the
// sequence must be seen at once, not one swing later.
TEST_F(TweenMotion, APausedResumedRestartedOrKilledRockingSequenceKeepsItsPlace) {
    GameObject& o = Make();
    Transform& n = o.transform();
    Sequence rock = MakeSequence(o)
                        .Append(LocalRotateBy(n, {3, 0, 0}, 1).SetEase(Ease::InOutSine))
                        .Append(LocalRotateBy(n, {-3, 0, 0}, 1).SetEase(Ease::InOutSine))
                        .SetLoops(kEndlessLoops);
    const auto expectAt = [&](double t) {
        const Quat expected = EulerToQuat({static_cast<float>(Swing(t, 3, 1)), 0, 0});
        EXPECT_LT(AngleBetween(n.localRotation(), expected), 1e-4) << "at " << t << " s";
    };
    Frames(20);
    expectAt(20 / 60.0);
    rock.Pause();
    Frames(10);
    expectAt(20 / 60.0); // held
    rock.Play();
    Frames(1);
    expectAt(21 / 60.0); // on from where it was, not from the clock
    Frames(50);
    expectAt(71 / 60.0); // past the part boundary at 1 s
    rock.Restart();
    Frames(1);
    expectAt(1 / 60.0);
    Frames(9);
    rock.Kill();
    const Quat kept = n.localRotation();
    Frames(5);
    EXPECT_EQ(n.localRotation(), kept); // killed: the rotation so far stays, nothing moves it
}

// A node's offset is rebuilt as soon as the step moves on to another node, and again if a later
// tween writes to it: the pose at the end of a frame does not depend on the order of the writes.
TEST_F(TweenMotion, ANodeWhoseRockingSequencesAreApartEndsEachFrameOnTheSamePose) {
    const auto rock = [](GameObject& o, const Vec3& degrees, float swing) {
        Transform& n = o.transform();
        MakeSequence(o)
            .Append(LocalRotateBy(n, degrees, swing).SetEase(Ease::InOutSine))
            .Append(LocalRotateBy(n, -degrees, swing).SetEase(Ease::InOutSine))
            .SetLoops(kEndlessLoops);
    };
    GameObject& together = Make("together");
    GameObject& apart = Make("apart");
    GameObject& between = Make("between");
    rock(together, {3, 0, 0}, 1);
    rock(together, {0, 0, 3}, 0.5f);
    rock(apart, {3, 0, 0}, 1);
    rock(between, {0, 5, 0}, 0.7f); // written after the first channel of "apart"
    rock(apart, {0, 0, 3}, 0.5f);   // and before its second
    for (int frame = 1; frame <= 150; ++frame) {
        Frames(1);
        ASSERT_EQ(apart.transform().localRotation(), together.transform().localRotation())
            << "frame " << frame;
    }
    ASSERT_NE(together.transform().localRotation(), Quat(1, 0, 0, 0)); // it did rock
}

// A callback run by a tween sees the rotations written so far in the step: this frame's for a
// node whose tween was made before its own (even the node written last), the last frame's for
// one whose tween comes after it.
TEST_F(TweenMotion, ACallbackSeesTheRotationsTheStepHasWrittenSoFar) {
    struct Seen {
        Quat rotation{0, 0, 0, 0};
        uint64_t frame = 0;
    };
    GameObject& watcher = Make("watcher");
    GameObject& rocking = Make("rocking");
    Transform& n = rocking.transform();
    Seen early, late; // from a sequence made before / after the rocking one
    const auto look = [this, &n](Seen& seen) {
        return [this, &n, &seen] {
            seen.rotation = n.localRotation();
            seen.frame = rt.time().frameCount;
        };
    };
    MakeSequence(watcher).InsertCallback(0.25f, look(early));
    MakeSequence(rocking).Append(LocalRotateBy(n, {0, 0, 10}, 1).SetEase(Ease::Linear));
    MakeSequence(watcher).InsertCallback(0.25f, look(late));
    Frames(14);
    const Quat lastFrame = n.localRotation();
    Frames(1); // 0.25 s: both callbacks run in this frame
    ASSERT_EQ(early.frame, 15u);
    ASSERT_EQ(late.frame, 15u);
    EXPECT_EQ(early.rotation, lastFrame);
    EXPECT_EQ(late.rotation, n.localRotation());
    EXPECT_NE(lastFrame, n.localRotation());
}

// A callback that kills the rocking sequence written just before it: the node keeps the rotation
// it had reached, and the step does not rebuild it from the removed channel.
TEST_F(TweenMotion, ACallbackThatKillsTheSequenceSteppedJustBeforeItKeepsItsRotation) {
    GameObject& o = Make();
    Sequence rock = MakeSequence(o)
                        .Append(LocalRotateBy(o.transform(), {0, 0, 10}, 1).SetEase(Ease::Linear))
                        .SetLoops(kEndlessLoops);
    Quat seen{0, 0, 0, 0};
    MakeSequence(Make("killer")).InsertCallback(0.5f, [&] {
        seen = o.transform().localRotation();
        rock.Kill();
    });
    Frames(30);
    EXPECT_FALSE(rock.IsActive());
    EXPECT_EQ(o.transform().localRotation(), seen);
    EXPECT_NEAR(AngleBetween(seen, Quat(1, 0, 0, 0)), 5, 1e-3); // half way at 0.5 s
    Frames(10);
    EXPECT_EQ(o.transform().localRotation(), seen);
}

TEST_F(TweenMotion, ANewEaseOnAPartOfAPlayingSequenceTakesEffectOnTheNextFrame) {
    GameObject& o = Make();
    Transform& n = o.transform();
    Tween swing = LocalRotateBy(n, {0, 0, 10}, 2).SetEase(Ease::Linear);
    MakeSequence(o).Append(swing).SetLoops(kEndlessLoops);
    Frames(30);
    const auto angle = [&] { return AngleBetween(n.localRotation(), Quat(1, 0, 0, 0)); };
    EXPECT_NEAR(angle(), 10 * 0.25, 1e-4); // linear: a quarter of the way at 0.5 s
    swing.SetEase(Ease::InQuad);
    Frames(30);
    EXPECT_NEAR(angle(), 10 * 0.5 * 0.5, 1e-4); // in-quad at 1 s of 2
}

} // namespace
