/*
 * Checks that a PathComponent answers length, position and rotation queries in world space, with
 * or without its object's transform applied. Each test sets points and a holder transform directly
 * on the component and object, then queries; there is no rebuild call, so the component itself has
 * to notice every change. Paths are mostly straight, which lets the expected values be worked out
 * by hand. Degenerate point lists must still give finite answers and a single log line.
 */
#include "engine/anim/path_component.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/io/log.h"

namespace engine {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PathTest : public ::testing::Test {
protected:
    Runtime rt;
    GameObject& holder = rt.scene().CreateObject("Deck");
    PathComponent& path = holder.AddComponent<PathComponent>();
};

// A straight path 10 long along +Z; the holder is moved, turned and scaled. Expected values
// are worked out by hand: yaw 90 turns +Z onto +X.
TEST_F(PathTest, LocalPathFollowsItsObjectAndWorldPathIgnoresIt) {
    struct Case {
        const char* name;
        bool local;
        Vec3 position, euler, scale;
        float length;
        Vec3 midpoint; // at half the length
        Vec3 heading;  // direction of travel
    };
    // For the turned and scaled row, the local midpoint (0, 0, 5) doubles to 10 along Z, turns
    // onto +X and moves by 5 to give (15, 0, 0). In the last row the scale of 4 acts on local X,
    // across the path, so the length stays 10.
    const Case cases[] = {
        {"world ignores transform",
         false,
         {5, 1, 0},
         {0, 90, 0},
         {2, 2, 2},
         10,
         {0, 0, 5},
         {0, 0, 1}},
        {"local, moved", true, {5, 1, 0}, {0, 0, 0}, {1, 1, 1}, 10, {5, 1, 5}, {0, 0, 1}},
        {"local, turned and scaled",
         true,
         {5, 0, 0},
         {0, 90, 0},
         {2, 2, 2},
         20,
         {15, 0, 0},
         {1, 0, 0}},
        {"local, stretched along the path",
         true,
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 3},
         30,
         {0, 0, 15},
         {0, 0, 1}},
        {"local, stretched across, turned",
         true,
         {0, 0, 0},
         {0, 90, 0},
         {4, 1, 1},
         10,
         {5, 0, 0},
         {1, 0, 0}},
    };
    path.points = {{0, 0, 0}, {0, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is reused, so every case sets all of these again; the points stay the same,
        // and only the transform or the space can cause a new result.
        path.localSpace = c.local;
        holder.transform().SetPosition(c.position);
        holder.transform().SetEulerAngles(c.euler);
        holder.transform().SetLocalScale(c.scale);
        ASSERT_TRUE(path.Valid());
        EXPECT_NEAR(path.Length(), c.length, c.length * 1e-3f);
        ExpectNear(path.PointAtDistance(c.length / 2), c.midpoint);
        ExpectNear(path.RotationAtDistance(c.length / 2) * kForward, c.heading);
    }
}

TEST_F(PathTest, CurvedPathKeepsItsLengthUnderARigidMoveAndRebuildsWhenPointsChange) {
    path.points = {{0, 0, 0}, {0, 0, 4}, {3, 0, 7}, {8, 0, 7}};
    // Measured before the holder moves, as the reference for the moved path. localSpace is left at
    // its default, which follows the object.
    const float length = path.Length();
    EXPECT_GT(length, 10.0f); // longer than the straight line from start to end
    holder.transform().SetPosition({-2, 3, 9});
    holder.transform().SetEulerAngles({0, 37, 0});
    EXPECT_NEAR(path.Length(), length, length * 1e-3f);
    ExpectNear(path.PointAtDistance(length), holder.transform().TransformPoint({8, 0, 7}));

    // A length kept from the old four points would fail here.
    path.points = {{0, 0, 0}, {6, 0, 0}};
    EXPECT_NEAR(path.Length(), 6.0f, 6e-3f);
}

TEST_F(PathTest, StopClampsAndLoopWraps) {
    path.localSpace = false;
    path.points = {{0, 0, 0}, {0, 0, 10}};
    ExpectNear(path.PointAtDistance(12, EndRule::Stop), {0, 0, 10});
    ExpectNear(path.PointAtDistance(-3, EndRule::Stop), {0, 0, 0});
    // Looping wraps by the length of 10: 12 becomes 2, and -3 counts back from the end to 7.
    ExpectNear(path.PointAtDistance(12, EndRule::Loop), {0, 0, 2});
    ExpectNear(path.PointAtDistance(-3, EndRule::Loop), {0, 0, 7});
}

TEST_F(PathTest, TooFewPointsIsAReportedZeroLengthPath) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        Vec3 expected; // world point every query answers (holder at (1, 2, 3))
    };
    // With no points the answer is the holder's own position. Otherwise it is the one distinct
    // point moved by the holder: (0, 0, 5) + (1, 2, 3) = (1, 2, 8).
    const Case cases[] = {
        {"no points", {}, {1, 2, 3}},
        {"one point", {{0, 0, 5}}, {1, 2, 8}},
        {"two equal points", {{0, 0, 5}, {0, 0, 5}}, {1, 2, 8}},
    };
    holder.transform().SetPosition({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // Assigning points allows a new report, since each case expects a line of its own.
        path.points = c.points;
        EXPECT_FALSE(path.Valid());
        EXPECT_EQ(path.Length(), 0.0f);
        ExpectNear(path.PointAtDistance(0), c.expected);
        ExpectNear(path.PointAtDistance(4, EndRule::Loop), c.expected);
        // A path of no length has no direction to normalise, so this guards against NaN in the
        // rotation.
        const Quat r = path.RotationAtDistance(4);
        EXPECT_TRUE(std::isfinite(r.w) && std::isfinite(r.x) && std::isfinite(r.y) &&
                    std::isfinite(r.z));
        ASSERT_EQ(log.Lines().size(), 1u); // reported once, not per query
        EXPECT_TRUE(log.Contains("Deck"));
    }
}

} // namespace
} // namespace engine
