// Running units along their deck paths, and the dotted aiming line.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/io/app_services.h"
#include "game/player/dotted_line.h"
#include "player_fixture.h"

using namespace engine;
using namespace playertest;

namespace {

class RunningUnit : public PlayerTest {
protected:
    /// Makes a unit at the start of `path` and activates it toward the left gun.
    Unit& Launch(PathComponent& path, int units = 1) {
        GameObject& o =
            rt.scene().Instantiate(*unitTemplate, path.PointAtDistance(0), Identity(), nullptr);
        Unit& u = *o.GetComponent<Unit>();
        // The count passed here is what the gun gains on arrival. The returned reference dies with
        // the unit's object, so tests that run to the arrival hold a Ref instead.
        u.Activate(&path, &Gun(GunPlacement::left), units);
        return u;
    }
};

TEST_F(RunningUnit, StaysStillUntilActivated) {
    Build();
    PathComponent& path = MakePath({{0, 0, 5}, {0, 0, 8}});
    GameObject& o =
        rt.scene().Instantiate(*unitTemplate, path.PointAtDistance(0), Identity(), nullptr);
    Steps(30);
    EXPECT_FALSE(o.GetComponent<Unit>()->enabled());
    // Exact equality is intended: a unit that has not been activated must not be moved at all, not
    // even by rounding.
    EXPECT_EQ(o.transform().position(), path.PointAtDistance(0));
}

// Reaching the end and arriving are two separate frames: the unit is first placed on the end
// point, and the next frame hands its count to the gun.
TEST_F(RunningUnit, PathOfLengthThreeArrivesAboutThreeSecondsLaterOneFrameAfterTheEnd) {
    Build();
    PathComponent& path = MakePath({{0, 0, 5}, {0, 0, 8}});
    ASSERT_NEAR(path.Length(), 3.0f, 1e-4);
    Unit& unit = Launch(path, 2);
    const double activated = Now();
    Ref<Unit> ref = &unit;
    PlayerGun& gun = Gun(GunPlacement::left);
    // One unit object is running although it carries two, so this counter follows objects and not
    // the number they bring.
    EXPECT_EQ(gun.unitsRunning(), 1);

    // Three units of path take about three seconds, or 180 frames; the limit of 400 merely stops a
    // unit that does not move from hanging the test.
    const int toEnd = StepUntil([&] { return ref->distance() >= path.Length(); }, 400);
    const double reachedAt = Now();
    EXPECT_NEAR(ref->transform().position().z, 8.0f, 1e-4) << "placed on the end point";
    EXPECT_EQ(gun.unitNumber(), 0) << "not yet arrived in the frame it reaches the end";
    Steps(1);
    EXPECT_EQ(gun.unitNumber(), 2);
    EXPECT_EQ(gun.unitsRunning(), 0);
    EXPECT_NEAR(Now() - activated, 3.0, 2.5 / 60.0);
    EXPECT_NEAR(Now() - reachedAt, 1.0 / 60.0, 1e-6);
    EXPECT_GT(toEnd, 170);
    Steps(1);
    EXPECT_FALSE(ref) << "the unit's object is gone after its arrival";
}

TEST_F(RunningUnit, KeepsItsHeightAndFacesAlongTheHeadingOnAClimbingPath) {
    Build();
    PathComponent& path = MakePath({{1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {2, 2, 3}});
    Unit& unit = Launch(path);
    Ref<Unit> ref = &unit;
    float maxDrift = 0;
    // The Ref is tested before it is used, and again after the step, because the arrival destroys
    // the object behind it.
    while (ref && ref->distance() < path.Length()) {
        Steps(1);
        if (!ref) break;
        const Vec3 p = ref->transform().position();
        // The path climbs from 0 to 2 while the unit stays level, so x and z are compared with the
        // path and y is left out.
        const Vec3 onPath = path.PointAtDistance(ref->distance());
        maxDrift = std::max(maxDrift, std::abs(p.y));
        EXPECT_NEAR(p.x, onPath.x, 1e-4);
        EXPECT_NEAR(p.z, onPath.z, 1e-4);
        const Vec3 e = ref->transform().eulerAngles();
        // Shifting by 180 around the fmod folds angles just under 360 to just under zero: 359.9995
        // becomes -0.0005 and passes as upright.
        EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0, 1e-3) << "upright";
        EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0, 1e-3) << "upright";
    }
    EXPECT_EQ(maxDrift, 0.0f) << "the unit stays at its starting height";
}

TEST_F(RunningUnit, PicksEachRunningAnimationAboutAThirdOfTheTime) {
    Build();
    // A fixed seed makes the draws repeatable, so the tolerance below cannot fail by chance from
    // one run to the next.
    App().Seed(1234);
    PathComponent& path = MakePath({{0, 0, 5}, {0, 0, 8}});
    int counts[3] = {0, 0, 0};
    const int n = 600;
    for (int i = 0; i < n; ++i) {
        Unit& u = Launch(path);
        int set = 0;
        for (int k = 0; k < 3; ++k)
            if (u.animator->GetBool("Running" + std::to_string(k + 1))) {
                ++counts[k];
                ++set;
            }
        EXPECT_EQ(set, 1) << "exactly one running trigger per unit";
        rt.scene().Destroy(u.gameObject());
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // In integers this is 200 give or take 60, so each count may lie between 140 and 260.
        EXPECT_NEAR(counts[k], n / 3, n / 10);
    }
}

TEST_F(RunningUnit, UnitWhoseGunIsDestroyedAddsNothingAndVanishes) {
    Build();
    PathComponent& path = MakePath({{0, 0, 5}, {0, 0, 8}});
    Ref<Unit> unit = &Launch(path);
    // Half a second in, the unit is still far from the end of its path, so its disappearance below
    // cannot be an ordinary arrival.
    Steps(30);
    rt.scene().Destroy(Gun(GunPlacement::left).gameObject());
    Steps(1);
    ASSERT_TRUE(unit);
    Steps(2);
    EXPECT_FALSE(unit);
}

// At about one unit of length per second, the short path takes 0.5 s and the long one 1.5 s. The
// second launch comes 10 frames after the first, so the two overlap and the line must outlast the
// first arrival.
TEST_F(RunningUnit, DottedLineShowsWhileUnitsRunAndSpinsAboutItsVerticalAxis) {
    Build();
    PlayerGun& gun = Gun(GunPlacement::left);
    GameObject& line = *gun.dottedLine.Get();
    EXPECT_FALSE(line.activeSelf()) << "hidden from its creation";

    PathComponent& shortPath = MakePath({{0, 0, 5}, {0, 0, 5.5f}});
    PathComponent& longPath = MakePath({{0, 0, 5}, {0, 0, 6.5f}});
    Ref<Unit> first = &Launch(shortPath);
    EXPECT_TRUE(line.activeSelf());
    Steps(10);
    Launch(longPath);
    const Quat before = line.transform().localRotation();
    // The first unit has now had 40 frames, about 0.67 s, and is gone; the second has had 30 and
    // is a third of the way.
    Steps(30);
    EXPECT_FALSE(first) << "the first unit has arrived";
    EXPECT_TRUE(line.activeSelf()) << "the second is still on its way";
    const float spun = Angle(before, line.transform().localRotation());
    const float rate = line.GetComponent<DottedLine>()->rotationSpeed();
    // Thirty frames are half a second, so a rotation speed of 90 should give a turn of 45.
    EXPECT_NEAR(spun, rate * 30.0f / 60.0f, 0.5f);
    // Turning the up vector leaves it upright only if the rotation is purely about the vertical
    // axis; a tilt would lower its y.
    const Vec3 axisCheck = line.transform().localRotation() * kUp;
    EXPECT_NEAR(axisCheck.y, 1.0f, 1e-4) << "spins about its own vertical axis";
    // Brings the second unit to 120 frames, two seconds, well past its 1.5 s path.
    Steps(90);
    EXPECT_FALSE(line.activeSelf()) << "hidden once the last unit on the way arrived";
}

} // namespace
