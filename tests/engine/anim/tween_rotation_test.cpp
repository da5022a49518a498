// Rotation tweens: additive rotate-by layers without drift, short arcs, start capture.

#include <gtest/gtest.h>

#include "tween_test_fixture.h"

namespace {

using namespace engine;
using tweentest::AngleBetween;
using tweentest::TweenFixture;
using tweentest::Yaw;

class TweenRotation : public TweenFixture {
protected:
    // The water rocking of a ship: tilt once, then two endless additive sequences that swing
    // each axis between its rest angle minus the maximum and its rest angle.
    void Rock(GameObject& ship, float x, float xSeconds, float z, float zSeconds) {
        Transform& n = ship.transform();
        n.SetRotation(n.rotation() * EulerToQuat({-x, 0, -z}));
        MakeSequence(ship)
            .Append(LocalRotateBy(n, {0, 0, z}, zSeconds))
            .Append(LocalRotateBy(n, {0, 0, -z}, zSeconds))
            .SetLoops(kEndlessLoops);
        MakeSequence(ship)
            .Append(LocalRotateBy(n, {x, 0, 0}, xSeconds))
            .Append(LocalRotateBy(n, {-x, 0, 0}, xSeconds))
            .SetLoops(kEndlessLoops);
    }
};

TEST_F(TweenRotation, RockingForTenThousandLoopsComesBackExactlyOnItsRestRotation) {
    GameObject& ship = Make("ship");
    Transform& n = ship.transform();
    n.SetRotation(EulerToQuat({0, 30, 0}));
    Rock(ship, 3, 1, 3, 0.5f);
    const Quat tilted = n.localRotation();

    Frames(60); // 1 s: the pitch is at the top of its swing, the roll back at rest
    EXPECT_LT(AngleBetween(n.localRotation(), tilted * EulerToQuat({3, 0, 0})), 1e-3);

    // An absolute turn runs under the rocking and becomes the new rest rotation.
    Frames(15);
    const Quat turned = EulerToQuat({0, 120, 0});
    LocalRotateTo(n, turned, 1.5f);
    Frames(45);
    EXPECT_GT(AngleBetween(n.localRotation(), turned), 1.0); // still turning (and rocking)

    // 10,000 pitch loops (20,000 s) at 1/60 s: a common end of both loops.
    Frames(120 * 10000 - 120);
    EXPECT_LT(AngleBetween(n.localRotation(), turned), 1e-3);
    EXPECT_EQ(tweens().AdditiveNodeCount(), 1u);

    // Still rocking by the full amounts: roll at +3 after 0.5 s, pitch three quarters up.
    Frames(30);
    const Quat expected = turned * EulerToQuat({0, 0, 3}) * EulerToQuat({3 * 0.75f, 0, 0});
    EXPECT_LT(AngleBetween(n.localRotation(), expected), 1e-3);
}

TEST_F(TweenRotation, RotateToTakesTheShortArc) {
    struct Case {
        const char* name;
        bool world;
        bool negatedTarget; // the same rotation written as -q
    };
    const Case cases[] = {
        {"local", false, false},
        {"local, target as -q", false, true},
        {"world under a turned parent", true, false},
        {"world, target as -q", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = Make("parent");
        parent.transform().SetRotation(EulerToQuat({0, 90, 0}));
        Transform& n = Make("node", &parent.transform()).transform();
        Quat target = EulerToQuat({0, -170, 0});
        if (c.negatedTarget) target = -target;
        if (c.world) {
            n.SetRotation(EulerToQuat({0, 170, 0}));
            RotateTo(n, target, 1).SetEase(Ease::Linear);
        } else {
            n.SetLocalRotation(EulerToQuat({0, 170, 0}));
            LocalRotateTo(n, target, 1).SetEase(Ease::Linear);
        }
        float closestToZero = 180;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            const Quat q = c.world ? n.rotation() : n.localRotation();
            closestToZero = std::min(closestToZero, std::abs(Yaw(q)));
            if (i == 29) { // half-way: through 180
                EXPECT_NEAR(std::abs(Yaw(q)), 180.0f, 1e-2f);
            }
        }
        EXPECT_GT(closestToZero, 169.9f); // never swung round through 0
        EXPECT_LT(AngleBetween(c.world ? n.rotation() : n.localRotation(), target), 1e-3);
        rt.scene().Destroy(parent);
        Frames(1);
    }
}

TEST_F(TweenRotation, RotateToCapturesItsStartWhenItReallyStarts) {
    // After a sequence's earlier step: the second turn starts from 170, not from 0, so it goes
    // the short way through 180.
    Transform& a = Make("a").transform();
    MakeSequence(a)
        .Append(LocalRotateTo(a, EulerToQuat({0, 170, 0}), 1).SetEase(Ease::Linear))
        .Append(LocalRotateTo(a, EulerToQuat({0, -170, 0}), 1).SetEase(Ease::Linear));
    // After a delay: the node is turned by other code while the tween waits.
    Transform& b = Make("b").transform();
    LocalRotateTo(b, EulerToQuat({0, 100, 0}), 1).SetDelay(1).SetEase(Ease::Linear);
    Frames(30);
    b.SetLocalRotation(EulerToQuat({0, 80, 0}));
    Frames(60); // 1.5 s
    EXPECT_NEAR(std::abs(Yaw(a.localRotation())), 180.0f, 1e-2f);
    EXPECT_NEAR(Yaw(b.localRotation()), 90.0f, 1e-2f);
}

TEST_F(TweenRotation, AWorldTurnUnderARockingParentLandsOnItsWorldTarget) {
    GameObject& ship = Make("ship");
    Rock(ship, 4, 0.7f, 6, 0.3f);
    Transform& gun = Make("gun", &ship.transform()).transform();
    Frames(7);
    const Quat aim = EulerToQuat({0, 75, 0});
    RotateTo(gun, aim, 0.5f);
    Frames(30); // the turn ends on this frame: parent offsets of this very frame are used
    EXPECT_LT(AngleBetween(gun.rotation(), aim), 1e-3);
}

TEST_F(TweenRotation, FinishedRotateBysFoldIntoTheBaseInOrder) {
    Transform& n = Make().transform();
    LocalRotateBy(n, {0, 0, 90}, 1);
    Frames(60);
    EXPECT_EQ(n.rotationOffset(), Identity());
    EXPECT_EQ(tweens().AdditiveNodeCount(), 0u);
    // The next one turns about the node's own (already rolled) x axis.
    LocalRotateBy(n, {90, 0, 0}, 1);
    Frames(60);
    EXPECT_LT(AngleBetween(n.localRotation(), EulerToQuat({0, 0, 90}) * EulerToQuat({90, 0, 0})),
              1e-3);

    // Killed half-way: the rotation done so far stays, nothing jumps.
    Tween t = LocalRotateBy(n, {0, 60, 0}, 1);
    Frames(30);
    const Quat midway = n.localRotation();
    t.Kill();
    EXPECT_LT(AngleBetween(n.localRotation(), midway), 1e-4);
    EXPECT_EQ(n.rotationOffset(), Identity());
    Frames(10);
    EXPECT_LT(AngleBetween(n.localRotation(), midway), 1e-4);
}

} // namespace
