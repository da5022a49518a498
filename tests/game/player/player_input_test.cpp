// Pointer input on the guns: taps, holds, the ray's blockers and the guns a level lacks.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/core/stage_progress_manager.h"
#include "player_fixture.h"

using namespace engine;
using namespace playertest;

namespace {

// Scripted pointer input reaches the guns through the fixture's camera and frame stepping, and the
// outcome is read mostly from the base's unit count and the guns' running units. Presses, moves
// and releases are queued and take effect in the next stepped frame, so a test queues input first
// and then steps. Hold timing is measured by calling WatchPayments once the base is stocked and
// then advancing with StepWatching, which compares the count before and after each frame. The
// later tests cover guns the level lacks, in both creation orders, and the ship's registration and
// rocking.
class PlayerInput : public PlayerTest {
protected:
    /// Records the scaled time of every accepted dispatch (the base pays one unit each).
    void WatchPayments() {
        lastUnits = base->baseUnits();
        watching = true;
    }
    void StepWatching(int frames) {
        for (int i = 0; i < frames; ++i) {
            rt.Step();
            // A drop adds one entry however large it is, and units added in the same frame as a
            // payment could hide it.
            if (watching && base->baseUnits() < lastUnits) paidAt.push_back(Now());
            lastUnits = base->baseUnits();
        }
    }
    int lastUnits = 0;
    bool watching = false;
    std::vector<double> paidAt;
};

TEST_F(PlayerInput, TapDispatchesOnceAtTheRelease) {
    Build();
    base->AddUnitsToBase(5);
    Press(GunScreen(GunPlacement::right));
    // Ten frames are about 0.17 s, well short of the 0.5 s at which a hold begins to send.
    Steps(10);
    EXPECT_EQ(base->baseUnits(), 5) << "nothing is sent while the pointer is down";
    Release();
    Steps(1);
    EXPECT_EQ(base->baseUnits(), 4);
    EXPECT_EQ(Gun(GunPlacement::right).unitsRunning(), 1);
    EXPECT_EQ(Gun(GunPlacement::left).unitsRunning(), 0);
    EXPECT_FALSE(player->isHolding());
}

TEST_F(PlayerInput, HoldAttemptsAfterTheThresholdThenEveryIntervalAndNoneOnRelease) {
    Build();
    base->AddUnitsToBase(10);
    WatchPayments();
    Press(GunScreen(GunPlacement::left));
    StepWatching(1);
    // The press lands in the frame just stepped, so hold times count from the end of that frame.
    const double pressedAt = Now();
    StepWatching(71); // 1.2 s held in all
    Release();
    // Half a second more passes the 1.3 s mark, where a fifth attempt would show if the release
    // had not ended the hold.
    StepWatching(30);
    ASSERT_EQ(paidAt.size(), 4u);
    const double expected[] = {0.5, 0.7, 0.9, 1.1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The tolerance is one and a half frames, 0.025 s, because payments are only seen at frame
        // ends.
        EXPECT_NEAR(paidAt[i] - pressedAt, expected[i], 1.5 / 60.0);
    }
    EXPECT_FALSE(player->isHolding());
    EXPECT_FALSE(player->IsAnyCallPending());
}

TEST_F(PlayerInput, HoldFollowsThePointerFromGunToGun) {
    Build();
    base->AddUnitsToBase(10);
    Press(GunScreen(GunPlacement::left));
    Steps(40); // first attempt at about 0.5 s, on the left gun
    Move(GunScreen(GunPlacement::right));
    // 52 frames in all are about 0.87 s, past the attempt at 0.7 s but short of the one at 0.9 s,
    // so each gun gets one unit.
    Steps(12); // the next attempt, at about 0.7 s, on the right gun
    Release();
    Steps(1);
    EXPECT_EQ(Gun(GunPlacement::left).unitsRunning(), 1);
    EXPECT_EQ(Gun(GunPlacement::right).unitsRunning(), 1);
}

TEST_F(PlayerInput, TapThatSlidesOffTheGunDispatchesNothing) {
    Build();
    base->AddUnitsToBase(5);
    Press(GunScreen(GunPlacement::center));
    Steps(5);
    Move(SeaScreen());
    Steps(5);
    Release();
    Steps(5);
    EXPECT_EQ(base->baseUnits(), 5);
    EXPECT_EQ(base->queuedUnits(), 0u);
    EXPECT_EQ(CountLive<Unit>(rt.scene()), 0);
}

TEST_F(PlayerInput, GunBehindABlockingColliderCannotBeTapped) {
    Build();
    base->AddUnitsToBase(5);
    // A box on a layer the ray sees, halfway between the camera and the center gun.
    const Vec3 gun = Gun(GunPlacement::center).transform().position();
    const Vec3 eye = camera->transform().position();
    GameObject& wall = rt.scene().CreateObject("Wall");
    wall.SetLayer(kBlockLayer);
    // The tap ray runs from the camera through the gun's position, so the midpoint lies on it.
    wall.transform().SetPosition((gun + eye) * 0.5f);
    wall.AddComponent<BoxCollider>().size = {1, 1, 1};
    Tap(GunScreen(GunPlacement::center));
    EXPECT_EQ(base->baseUnits(), 5);

    // A blocker on a layer outside layerMaskBlock lets the tap through.
    wall.SetLayer(0);
    Tap(GunScreen(GunPlacement::center));
    EXPECT_EQ(base->baseUnits(), 4);
}

TEST_F(PlayerInput, PressAndReleaseInOneFrameIsATapAndLeavesNoHoldBehind) {
    Build();
    base->AddUnitsToBase(5);
    Press(GunScreen(GunPlacement::left));
    Release();
    Steps(1);
    EXPECT_EQ(base->baseUnits(), 4) << "the tap counts";
    EXPECT_FALSE(player->IsCallPending("SetIsHolding"));
    // One second outlasts the 0.5 s threshold, so a hold left pending would have started by now.
    Steps(60);
    EXPECT_FALSE(player->isHolding());
    // The next press starts a fresh tap: nothing is sent until it is released.
    Press(GunScreen(GunPlacement::left));
    Steps(5);
    EXPECT_EQ(base->baseUnits(), 4);
    Release();
    Steps(1);
    EXPECT_EQ(base->baseUnits(), 3);
}

struct MissingGunCase {
    const char* name;
    bool gunsCreatedFirst;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MissingGunCase.
void PrintTo(const MissingGunCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingGun : public PlayerInput, public ::testing::WithParamInterface<MissingGunCase> {};

TEST_P(MissingGun, GunTheLevelLacksIsInactiveUnregisteredAndNotHit) {
    ShipOptions options;
    options.guns.hasCenterGun = false;
    options.gunsCreatedFirst = GetParam().gunsCreatedFirst;
    Build(options);
    base->AddUnitsToBase(5);
    EXPECT_FALSE(Gun(GunPlacement::center).gameObject().activeInHierarchy());
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::center), nullptr);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::left), &Gun(GunPlacement::left));
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::right), &Gun(GunPlacement::right));

    // Registration is checked again after these frames, so a gun that registered late would be
    // caught too.
    Steps(2);
    Tap(GunScreen(GunPlacement::center));
    Steps(2);
    EXPECT_EQ(base->baseUnits(), 5);
    EXPECT_EQ(progress->GetPlayerGun(GunPlacement::center), nullptr);
}

INSTANTIATE_TEST_SUITE_P(CreationOrder, MissingGun,
                         ::testing::Values(MissingGunCase{"ShipFirst", false},
                                           MissingGunCase{"GunsFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerInput, ShipRegistersItselfAndRocksBetweenItsTiltAndRest) {
    Build();
    EXPECT_EQ(progress->Player(), player);
    // Sample two seconds of rocking: each axis swings between -max and 0 degrees.
    float minPitch = 0, maxPitch = -90, minRoll = 0, maxRoll = -90;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        Vec3 e = player->transform().eulerAngles();
        // Angles above 180 are brought to their negative form, so 355 becomes -5 and can be
        // compared with the tilt limits.
        const float pitch = e.x > 180 ? e.x - 360 : e.x;
        const float roll = e.z > 180 ? e.z - 360 : e.z;
        minPitch = std::min(minPitch, pitch);
        maxPitch = std::max(maxPitch, pitch);
        minRoll = std::min(minRoll, roll);
        maxRoll = std::max(maxRoll, roll);
    }
    const WiggleAnimationProperties& w = config->wiggleAnimationProperties;
    EXPECT_NEAR(minPitch, -w.playerXMaxRotation, 0.2);
    EXPECT_NEAR(maxPitch, 0, 0.2);
    EXPECT_NEAR(minRoll, -w.playerZMaxRotation, 0.2);
    EXPECT_NEAR(maxRoll, 0, 0.2);
}

} // namespace
