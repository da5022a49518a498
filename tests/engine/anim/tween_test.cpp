// Tween values, sequence layout, punches and ownership.

#include <gtest/gtest.h>

#include <functional>

#include "engine/gfx/mesh_renderer.h"
#include "engine/ui/image.h"
#include "tween_test_fixture.h"

namespace {

using namespace engine;
using tweentest::TweenFixture;

class TweenValues : public TweenFixture {};

TEST_F(TweenValues, EachTweenPassesThroughItsMidpointAndLandsOnItsEnd) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        std::function<Vec3(const Transform&)> read;
        // With a linear ease the midpoint is the mean of start and end. Scales start at 1, so
        // going to 0.2 passes 0.6; the world y starts at 5 and goes to 9, so it passes 7 while x
        // and z stay at 1 and 2.
        Vec3 mid, end;
        bool exact; // the end is written as given (not mapped through a parent)
    };
    const auto scale = [](const Transform& t) { return t.localScale(); };
    const Case cases[] = {
        {"uniform scale", [](Transform& t) { return ScaleTo(t, 3.0f, 1); }, scale, Vec3(2), Vec3(3),
         true},
        {"scale to a vector", [](Transform& t) { return ScaleTo(t, Vec3(2, 3, 0.2f), 1); }, scale,
         Vec3(1.5f, 2, 0.6f), Vec3(2, 3, 0.2f), true},
        {"y scale only", [](Transform& t) { return ScaleYTo(t, 0.7f, 1); }, scale,
         Vec3(1, 0.85f, 1), Vec3(1, 0.7f, 1), true},
        {"world y under a turned, moved parent", [](Transform& t) { return MoveYTo(t, 9, 1); },
         [](const Transform& t) { return t.position(); }, Vec3(1, 7, 2), Vec3(1, 9, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = Make("parent");
        parent.transform().SetPosition({0, 3, 0});
        // The parent is both yawed and rolled, so a move along world y changes more than the
        // node's local y. A tween that wrote only local y would shift the world x or z and fail
        // the row.
        parent.transform().SetRotation(EulerToQuat({0, 90, 20}));
        Transform& n = Make("node", &parent.transform()).transform();
        n.SetPosition({1, 5, 2});
        c.make(n).SetEase(Ease::Linear);
        Frames(30);
        const Vec3 mid = c.read(n);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(mid[i], c.mid[i], 1e-4f);
        Frames(30);
        const Vec3 end = c.read(n);
        if (c.exact) {
            EXPECT_EQ(end, c.end);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(end[i], c.end[i], 1e-4f);
        // The node goes with its parent, and the extra frame carries out the destruction before
        // the next row builds its own pair.
        rt.scene().Destroy(parent);
        Frames(1);
    }
}

TEST_F(TweenValues, PerAxisScaleTweensCombine) {
    Transform& n = Make().transform();
    ScaleXTo(n, 1.1f, 0.1f);
    // Each tween may write only its own axis. If either wrote back a whole vector, it would undo
    // the other's progress; z, which neither touches, must still be 1.
    ScaleYTo(n, 0.7f, 0.1f); // the button squash: both at once
    Frames(6);
    EXPECT_EQ(n.localScale(), Vec3(1.1f, 0.7f, 1));
}

TEST_F(TweenValues, FloatsAndColoursUseTheDefaultEaseQuadraticOut) {
    GameObject& o = Make();
    Probe p;
    Color c{1, 1, 1, 1};
    FloatOf(o, p, 4, 1);
    // The getter and setter work on the local colour by reference, so the tween reads its start
    // from c and writes each step back to it.
    ColorTo(
        o, [&] { return c; }, [&](const Color& v) { c = v; }, Color{0, 0.5f, 1, 0}, 1);
    Frames(30);
    EXPECT_FLOAT_EQ(p.value, 4 * Evaluate(Ease::OutQuad, 0.5f)); // 3
    // Quadratic out at half time is 1 - 0.5 * 0.5 = 0.75, so red, falling from 1 to 0, is at 0.25.
    EXPECT_FLOAT_EQ(c.r, 1 - Evaluate(Ease::OutQuad, 0.5f));
    Frames(30);
    EXPECT_EQ(p.value, 4.0f);
    EXPECT_EQ(c, (Color{0, 0.5f, 1, 0}));
}

TEST_F(TweenValues, MaterialAndImageColoursTweenAndDieWithTheirComponent) {
    GameObject& o = Make();
    MeshRenderer& mr = o.AddComponent<MeshRenderer>();
    mr.SetMaterials({Material(), Material()});
    Image& img = o.AddComponent<Image>();
    const Color red{1, 0, 0, 1};
    MaterialColorTo(mr, 1, std::string(Material::kBaseColor), red, 0.5f);
    MaterialColorTo(mr, 7, "_Missing", red, 0.5f); // no such material: skipped
    Tween fade = ColorTo(img, Color{1, 1, 1, 0}, 0.5f);
    Frames(30);
    EXPECT_EQ(mr.materials()[1].baseColor(), red);
    // Only the material at index 1 was named, so its neighbour must keep the default colour.
    EXPECT_EQ(mr.materials()[0].baseColor(), Color{});
    EXPECT_EQ(img.color, (Color{1, 1, 1, 0}));

    // The first fade ended after 0.5 s, so the handle is reused for a longer one that is still
    // running when the image is destroyed. The object itself lives on, which shows that the tween
    // is bound to the component.
    fade = ColorTo(img, red, 1);
    Frames(10);
    rt.scene().Destroy(img);
    Frames(1);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenValues, SequencePartsAreLaidOutByAppendJoinInsertAndIntervals) {
    GameObject& o = Make();
    Probe a, b, c, d;
    auto lin = [&](Probe& p, float seconds) {
        return FloatOf(o, p, 1, seconds).SetEase(Ease::Linear);
    };
    Sequence s = MakeSequence(o)
                     .Append(lin(a, 1))            // 0 .. 1
                     .AppendInterval(0.5f)         // 1 .. 1.5
                     .Append(lin(b, 1))            // 1.5 .. 2.5
                     .Join(lin(c, 0.5f))           // 1.5 .. 2
                     .Insert(0.25f, lin(d, 0.5f)); // 0.25 .. 0.75
    // The end of b sets the length: c starts together with b but is shorter, and d lies inside the
    // first second. Join and Insert do not push later parts back.
    EXPECT_DOUBLE_EQ(s.Duration(), 2.5);
    Frames(75); // 1.25 s
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(d.value, 1.0f);
    // At 1.25 s the sequence is in its interval. Although b and c were created as tweens of their
    // own, once they are parts only the sequence may start them.
    EXPECT_TRUE(b.writes.empty() && c.writes.empty()); // not started: their start is not read
    Frames(30);                                        // 1.75 s
    // b is 0.25 s into its 1 s, and c is 0.25 s into its 0.5 s, hence a quarter and a half.
    EXPECT_NEAR(b.value, 0.25f, 1e-4f);
    EXPECT_NEAR(c.value, 0.5f, 1e-4f);
}

TEST_F(TweenValues, ANestedEndlessIdleLoopRunsAfterItsAppearance) {
    // A button: grow to 1.1, then punch inwards and pause, again and again.
    GameObject& o = Make();
    Transform& n = o.transform();
    // The idle loop is built while the scale is still 1 but first plays at 1.1. The punch must
    // take its start scale when it begins, or each loop would come to rest at 1.
    Sequence idle = MakeSequence(o)
                        .Append(PunchScale(n, Vec3(-0.1f), 0.75f, 0, 1))
                        .AppendInterval(0.1f)
                        .SetLoops(kEndlessLoops);
    int idleLoops = 0;
    idle.OnLoopComplete([&] {
        ++idleLoops;
        journal.push_back(n.localScale() == Vec3(1.1f) ? "rest" : "off");
    });
    MakeSequence(o).Append(ScaleTo(n, 1.1f, 0.4f)).Append(idle);
    Frames(24); // 0.4 s
    EXPECT_EQ(n.localScale(), Vec3(1.1f));
    float lowest = 1.1f;
    // A punch of 0.75 s and a pause of 0.1 s make 51 frames, so the twentieth loop ends on the
    // very last frame; a loop finishing even one frame late would leave the count at 19.
    for (int i = 0; i < 51 * 20; ++i) { // twenty idle loops of 0.85 s
        Frames(1);
        lowest = std::min(lowest, n.localScale().x);
    }
    EXPECT_LT(lowest, 1.03f); // punched in by nearly the full 0.1
    EXPECT_EQ(idleLoops, 20);
    EXPECT_EQ(journal, std::vector<std::string>(20, "rest"));
}

TEST_F(TweenValues, APunchEndsExactlyOnItsStartScale) {
    struct Case {
        int vibrato;
        float elasticity;
        float seconds;
    };
    // 0.37 s is 22.2 frames, so that punch ends between two frames and its last write must still
    // be the exact start scale. The longest case takes 45 frames, well within the 60 that are run.
    const Case cases[] = {{10, 1, 0.3f}, {10, 0, 0.3f}, {0, 1, 0.75f}, {3, 0.5f, 0.37f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "vibrato " << c.vibrato << " elasticity "
                                          << c.elasticity << " over " << c.seconds << " s");
        Transform& n = Make().transform();
        const Vec3 start(2, 0.5f, 1.25f);
        n.SetLocalScale(start);
        PunchScale(n, Vec3(0.5f), c.seconds, c.vibrato, c.elasticity);
        float widest = 0;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            widest = std::max(widest, std::abs(n.localScale().x - start.x));
        }
        // Without this check a punch that never moved the scale would pass the test.
        EXPECT_GT(widest, 0.3f);
        EXPECT_EQ(n.localScale(), start);
    }
}

TEST_F(TweenValues, AKeptPunchRestartedWhilePlayingNeverDrifts) {
    // A gun punched on every arrival: one paused, kept punch restarted again and again.
    Transform& n = Make().transform();
    const Vec3 start(1.3f);
    n.SetLocalScale(start);
    // Turning auto-kill off keeps the tween alive after it completes, so the same handle can be
    // restarted and can still report completion at the end.
    Tween punch = PunchScale(n, Vec3(0.1f), 0.3f, 10, 1).SetAutoKill(false).Pause();
    for (int arrival = 0; arrival < 50; ++arrival) {
        punch.Restart();
        // The waits run from 1 to 7 frames while the punch lasts 18, so every restart interrupts
        // it in mid-swing. Taking the current scale as a new start would add up an error over the
        // 50 arrivals.
        Frames(1 + arrival % 7);
    }
    Frames(30);
    EXPECT_TRUE(punch.IsComplete());
    EXPECT_EQ(n.localScale(), start);
}

TEST_F(TweenValues, ATweenIsDroppedSilentlyWhenItsObjectIsDestroyed) {
    GameObject& parent = Make("parent");
    GameObject& child = Make("child", &parent.transform());
    int completions = 0;
    Tween a = ScaleTo(parent.transform(), 2.0f, 1).OnComplete([&] { ++completions; });
    Tween b = LocalRotateBy(child.transform(), {0, 90, 0}, 1).OnComplete([&] { ++completions; });
    Frames(10);
    rt.scene().Destroy(parent);
    EXPECT_TRUE(a.IsActive()); // the object still counts until the end of the frame
    Frames(1);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    // Runs well past the 1 s both tweens would have lasted: being dropped must not count as
    // completing. The child's rotation must also give up its additive entry, although only the
    // parent was destroyed directly.
    Frames(120);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    EXPECT_EQ(tweens().AdditiveNodeCount(), 0u);
}

// A tween that does not advance (paused, or complete and kept for a restart) still goes with its
// object: a game that reloads its scene level after level would otherwise keep every one.
TEST_F(TweenValues, PausedAndKeptTweensGoWithTheirObject) {
    for (int level = 0; level < 50; ++level) {
        GameObject& o = Make("level");
        Tween paused = ScaleTo(o.transform(), 2.0f, 1).SetAutoKill(false).Pause();
        Tween kept = ScaleTo(o.transform(), 3.0f, 0.1f).SetAutoKill(false);
        Sequence idle = MakeSequence(o).Append(ScaleTo(o.transform(), 1.0f, 1)).Pause();
        Frames(30);
        ASSERT_TRUE(kept.IsComplete());
        // The sequence and the scale tween inside it count as one, so three are active: the paused
        // tween, the kept one and the sequence.
        ASSERT_EQ(tweens().ActiveCount(), 3u);
        rt.scene().Destroy(o);
        Frames(2);
        EXPECT_FALSE(paused.IsActive() || kept.IsActive() || idle.IsActive());
        ASSERT_EQ(tweens().ActiveCount(), 0u) << "level " << level;
    }
}

TEST_F(TweenValues, ASequenceGoesOnWithoutAPartWhoseTargetIsGoneAndDiesWithItsOwner) {
    GameObject& owner = Make("owner");
    GameObject& target = Make("target");
    Probe p;
    Sequence s = MakeSequence(owner)
                     .Append(ScaleTo(target.transform(), 2.0f, 1))
                     .Append(FloatOf(owner, p, 1, 1))
                     .AppendCallback([&] { journal.push_back("end"); })
                     .SetLoops(kEndlessLoops);
    Frames(10);
    rt.scene().Destroy(target);
    // 130 frames in all are about 2.17 s. The lost part still takes up its first second, so the
    // float runs from 1 s to 2 s and the callback has run once; a loop shortened to 1 s would have
    // run it more often.
    Frames(120);
    EXPECT_EQ(Journal(), "end");
    EXPECT_TRUE(s.IsActive());
    rt.scene().Destroy(owner);
    Frames(1);
    EXPECT_FALSE(s.IsActive());
    // Four more seconds would be two further loops, so an unchanged journal shows that the
    // sequence stopped with its owner.
    Frames(240);
    EXPECT_EQ(Journal(), "end");
}

TEST_F(TweenValues, HandlesToKilledTweensAreInert) {
    GameObject& o = Make();
    Probe p;
    Tween t = FloatOf(o, p, 1, 0.1f);
    Frames(10); // completed and killed
    EXPECT_FALSE(t.IsActive());
    // Calls on a dead handle still return a handle, so a chain can run to its end without effect;
    // a default-made handle behaves the same way.
    t.Restart().Pause().Play().SetLoops(3).Kill(); // nothing happens
    Tween none;
    none.Restart().Kill();
    FloatOf(o, p, 5, 1); // takes the freed record: the old handle must not reach it
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    // The count is still one, so killing through the old handle did not touch the tween that now
    // uses its record.
    EXPECT_EQ(tweens().ActiveCount(), 1u);
}

} // namespace
