#include "engine/anim/spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A deck-like path: 10 units straight along +Z, then a quarter circle of radius 5 turning
// toward +X, given by `arcPoints` points on the arc (its start included). Length 10 + 2.5 pi.
std::vector<Vec3> StraightThenQuarterCircle(int arcPoints) {
    std::vector<Vec3> points{{0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < arcPoints; ++i) {
        const float angle = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(arcPoints - 1);
        points.push_back({5.0f - 5.0f * std::cos(angle), 0.0f, 10.0f + 5.0f * std::sin(angle)});
    }
    return points;
}
constexpr float kStraightThenQuarterLength = 10.0f + 2.5f * kPi;

// Points spaced very unevenly (legs from 0.05 to 12 units), the case in which a uniformly
// parametrised curve through them makes loops and cusps.
std::vector<Vec3> UnevenPoints() {
    return {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},  {1.05f, 0.0f, 0.05f},
            {1.1f, 0.0f, 2.0f}, {8.0f, 0.0f, 12.0f}, {8.3f, 0.0f, 12.0f}};
}

TEST(SplineTest, TwoPointsGiveAnExactStraightSegment) {
    const Vec3 a(1.0f, 2.0f, 3.0f), b(4.0f, 6.0f, 3.0f); // 5 units apart
    const Spline spline({a, b});
    EXPECT_FLOAT_EQ(spline.Length(), 5.0f);
    for (float d : {0.0f, 0.5f, 1.25f, 2.5f, 4.0f, 5.0f}) {
        SCOPED_TRACE(d);
        ExpectNear(spline.PointAtDistance(d), a + (b - a) * (d / 5.0f), 1e-5f);
        ExpectNear(spline.TangentAtDistance(d), Vec3(0.6f, 0.8f, 0.0f), 1e-6f);
    }
}

TEST(SplineTest, StraightThenQuarterCircleHasItsGeometricLength) {
    for (int arcPoints : {6, 9, 17}) {
        SCOPED_TRACE(arcPoints);
        const Spline spline(StraightThenQuarterCircle(arcPoints));
        EXPECT_NEAR(spline.Length(), kStraightThenQuarterLength,
                    1e-3f * kStraightThenQuarterLength);
        // Where the path is known point by point: on the arc's end and halfway along it.
        ExpectNear(spline.PointAtDistance(spline.Length()), Vec3(5.0f, 0.0f, 15.0f), 1e-6f);
        ExpectNear(
            spline.PointAtDistance(10.0f + 1.25f * kPi),
            Vec3(5.0f - 5.0f * std::cos(kPi / 4.0f), 0.0f, 10.0f + 5.0f * std::sin(kPi / 4.0f)),
            2e-3f * kStraightThenQuarterLength);
    }
}

TEST(SplineTest, ClosedCircleHasItsCircumferenceAndASmoothSeam) {
    std::vector<Vec3> points;
    for (int i = 0; i < 16; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / 16.0f;
        points.push_back({4.0f * std::cos(angle), 1.0f, 4.0f * std::sin(angle)});
    }
    const Spline spline(points, true);
    const float circumference = 8.0f * kPi;
    EXPECT_NEAR(spline.Length(), circumference, 1e-3f * circumference);

    const float length = spline.Length();
    ExpectNear(spline.PointAtDistance(length), points.front(), 1e-5f);
    ExpectNear(spline.PointAtDistance(length - 1e-3f), spline.PointAtDistance(1e-3f),
               3e-3f); // the two sides of the seam meet
    ExpectNear(spline.TangentAtDistance(length - 1e-3f), spline.TangentAtDistance(1e-3f), 1e-3f);
}

// Points taken at equal steps of distance are equally far apart along the curve, however
// unevenly the control points were spaced and however the curve bends. The curve's length
// between two samples is measured as a fine polyline through points in between, so it does not
// depend on how the spline maps distance to its own parameter.
TEST(SplineTest, EqualDistancesGiveEquallySpacedPoints) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        bool closed;
    };
    const Case cases[] = {
        {"straight then quarter circle", StraightThenQuarterCircle(9), false},
        {"uneven spacing", UnevenPoints(), false},
        {"closed uneven spacing", UnevenPoints(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Spline spline(c.points, c.closed);
        constexpr int kSteps = 400;
        constexpr int kPolylinePoints = 16;
        const float step = spline.Length() / kSteps;
        float total = 0.0f;
        for (int i = 0; i < kSteps; ++i) {
            const float start = step * static_cast<float>(i);
            float between = 0.0f;
            Vec3 previous = spline.PointAtDistance(start);
            for (int k = 1; k <= kPolylinePoints; ++k) {
                const Vec3 point =
                    spline.PointAtDistance(start + step * static_cast<float>(k) / kPolylinePoints);
                between += glm::distance(previous, point);
                previous = point;
            }
            EXPECT_NEAR(between, step, 1e-3f * step) << "step " << i;
            total += between;
        }
        EXPECT_NEAR(total, spline.Length(), 1e-4f * spline.Length());
    }
}

// A cusp reverses the direction of travel at once, which shows as a sharp turn between close
// samples; a loop turns it a whole extra circle, 2 pi more turning than the control polygon has.
TEST(SplineTest, UnevenSpacingMakesNoCuspsOrLoops) {
    const std::vector<Vec3> points = UnevenPoints();
    float polygonTurn = 0.0f;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const Vec3 in = glm::normalize(points[i] - points[i - 1]);
        const Vec3 out = glm::normalize(points[i + 1] - points[i]);
        polygonTurn += std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f));
    }

    const Spline spline(points);
    constexpr int kSteps = 20000;
    float curveTurn = 0.0f;
    Vec3 previous = spline.TangentAtDistance(0.0f);
    for (int i = 1; i <= kSteps; ++i) {
        const Vec3 tangent =
            spline.TangentAtDistance(spline.Length() * static_cast<float>(i) / kSteps);
        ASSERT_GT(glm::dot(previous, tangent), 0.5f) << "sharp turn at step " << i;
        curveTurn += std::acos(std::clamp(glm::dot(previous, tangent), -1.0f, 1.0f));
        previous = tangent;
    }
    EXPECT_LT(curveTurn, polygonTurn + kPi);
}

TEST(SplineTest, EndRulesAtAndPastTheEnds) {
    // Open straight path of length 10 along +X: the expected point is x along it.
    const Spline open({Vec3(0.0f), Vec3(10.0f, 0.0f, 0.0f)});
    struct Case {
        float distance;
        EndRule rule;
        float x;
    };
    const Case cases[] = {
        {-1.0f, EndRule::Stop, 0.0f},  {0.0f, EndRule::Stop, 0.0f},   {4.0f, EndRule::Stop, 4.0f},
        {10.0f, EndRule::Stop, 10.0f}, {15.0f, EndRule::Stop, 10.0f}, {1e9f, EndRule::Stop, 10.0f},
        {0.0f, EndRule::Loop, 0.0f},   {4.0f, EndRule::Loop, 4.0f},   {10.0f, EndRule::Loop, 0.0f},
        {13.0f, EndRule::Loop, 3.0f},  {25.0f, EndRule::Loop, 5.0f},  {-2.0f, EndRule::Loop, 8.0f},
        {-10.0f, EndRule::Loop, 0.0f}, {-12.5f, EndRule::Loop, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " rule "
                                        << (c.rule == EndRule::Stop ? "Stop" : "Loop"));
        ExpectNear(open.PointAtDistance(c.distance, c.rule), Vec3(c.x, 0.0f, 0.0f), 1e-5f);
    }
    EXPECT_EQ(open.PointAtDistance(std::nanf(""), EndRule::Stop), Vec3(0.0f));
}

TEST(SplineTest, EndsAreTheControlPointsExactly) {
    const std::vector<Vec3> points = StraightThenQuarterCircle(9);
    const Spline open(points);
    EXPECT_EQ(open.PointAtDistance(-3.0f), points.front());
    EXPECT_EQ(open.PointAtDistance(open.Length()), points.back());
    EXPECT_EQ(open.PointAtDistance(open.Length() + 3.0f), points.back());

    // A closed path ends where it starts, and looping carries on round it.
    const Spline closed(UnevenPoints(), true);
    const float length = closed.Length();
    EXPECT_EQ(closed.PointAtDistance(length, EndRule::Stop), UnevenPoints().front());
    EXPECT_EQ(closed.PointAtDistance(length, EndRule::Loop), UnevenPoints().front());
    ExpectNear(closed.PointAtDistance(2.0f * length + 3.0f, EndRule::Loop),
               closed.PointAtDistance(3.0f), 1e-4f);
    ExpectNear(closed.PointAtDistance(-1.0f, EndRule::Loop), closed.PointAtDistance(length - 1.0f),
               1e-4f);
}

TEST(SplineTest, TangentFollowsThePoints) {
    const Spline spline(UnevenPoints());
    const float h = 1e-3f;
    for (int i = 1; i < 50; ++i) {
        const float d = spline.Length() * static_cast<float>(i) / 50.0f;
        SCOPED_TRACE(d);
        const Vec3 secant = spline.PointAtDistance(d + h) - spline.PointAtDistance(d - h);
        ExpectNear(spline.TangentAtDistance(d), glm::normalize(secant), 5e-3f);
        EXPECT_NEAR(glm::length(spline.TangentAtDistance(d)), 1.0f, 1e-5f);
    }
}

TEST(SplineTest, RotationFacesAlongThePathAndStaysUpright) {
    const Spline spline(StraightThenQuarterCircle(9));
    // At the start it heads along the first leg, +Z: no rotation at all.
    const Quat start = spline.RotationAtDistance(0.0f);
    ExpectNear(start * Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 1.0f), 1e-4f);
    ExpectNear(start * Vec3(1.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), 1e-4f);
    // At the end it heads along the last leg, a few degrees short of +X on this 9-point arc:
    // about the vertical, by the leg's own heading.
    const std::vector<Vec3> points = StraightThenQuarterCircle(9);
    const Vec3 lastLeg = glm::normalize(points.back() - points[points.size() - 2]);
    const Quat end = spline.RotationAtDistance(spline.Length());
    ExpectNear(end * Vec3(0.0f, 0.0f, 1.0f), lastLeg, 1e-5f);
    EXPECT_NEAR(QuatToEuler(end).y, glm::degrees(std::atan2(lastLeg.x, lastLeg.z)), 0.01f);
    // Everywhere between it faces along the tangent with +Y kept up.
    for (int i = 0; i <= 20; ++i) {
        const float d = spline.Length() * static_cast<float>(i) / 20.0f;
        SCOPED_TRACE(d);
        const Quat rotation = spline.RotationAtDistance(d);
        ExpectNear(rotation * Vec3(0.0f, 0.0f, 1.0f), spline.TangentAtDistance(d), 1e-5f);
        ExpectNear(rotation * Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), 1e-5f);
    }
}

TEST(SplineTest, RotationForEveryHeadingHasNoRoll) {
    const Vec3 headings[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0},  {-1, 0, 0}, {1, 1, 1},
                             {0, 1, 0}, {0, -1, 0}, {0, 3, -1}, {-2, -1, 0}};
    for (const Vec3& heading : headings) {
        SCOPED_TRACE(testing::Message() << heading.x << ", " << heading.y << ", " << heading.z);
        const Spline spline({Vec3(0.0f), heading});
        const Quat rotation = spline.RotationAtDistance(0.5f);
        EXPECT_NEAR(glm::length(rotation), 1.0f, 1e-5f);
        ExpectNear(rotation * Vec3(0.0f, 0.0f, 1.0f), glm::normalize(heading), 1e-5f);
        // No roll: the rotated right axis stays level and the rotated up axis never points down.
        EXPECT_NEAR((rotation * Vec3(1.0f, 0.0f, 0.0f)).y, 0.0f, 1e-5f);
        EXPECT_GE((rotation * Vec3(0.0f, 1.0f, 0.0f)).y, -1e-5f);
    }
}

TEST(SplineTest, DuplicatePointsAreDroppedAndASinglePointIsAStillPath) {
    const Spline withDuplicates({Vec3(0.0f), Vec3(0.0f), Vec3(0.0f, 0.0f, 4.0f),
                                 Vec3(0.0f, 0.0f, 4.0f), Vec3(0.0f, 0.0f, 4.0f)});
    EXPECT_FLOAT_EQ(withDuplicates.Length(), 4.0f);
    EXPECT_EQ(withDuplicates.ControlPoints().size(), 2u);
    ExpectNear(withDuplicates.PointAtDistance(1.0f), Vec3(0.0f, 0.0f, 1.0f), 1e-5f);

    // A closed path whose last point repeats its first is the same loop without the repeat.
    const std::vector<Vec3> square{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    const Spline closedSquare(square, true);
    EXPECT_EQ(closedSquare.ControlPoints().size(), 4u);
    EXPECT_FLOAT_EQ(closedSquare.Length(),
                    Spline(std::vector<Vec3>(square.begin(), square.end() - 1), true).Length());

    const Vec3 p(2.0f, 1.0f, -3.0f);
    const Spline still({p, p});
    EXPECT_EQ(still.Length(), 0.0f);
    for (EndRule rule : {EndRule::Stop, EndRule::Loop}) {
        EXPECT_EQ(still.PointAtDistance(5.0f, rule), p);
        EXPECT_EQ(still.TangentAtDistance(5.0f, rule), Vec3(0.0f, 0.0f, 1.0f));
    }
    const Spline empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.PointAtDistance(1.0f), Vec3(0.0f));
}

TEST(SplineTest, ClosedTwoPointPathGoesThereAndBack) {
    const Spline spline({Vec3(0.0f), Vec3(0.0f, 0.0f, 6.0f)}, true);
    EXPECT_NEAR(spline.Length(), 12.0f, 1e-4f);
    ExpectNear(spline.PointAtDistance(6.0f), Vec3(0.0f, 0.0f, 6.0f), 1e-5f);
    ExpectNear(spline.PointAtDistance(3.0f), Vec3(0.0f, 0.0f, 3.0f), 1e-4f);
    ExpectNear(spline.PointAtDistance(9.0f), Vec3(0.0f, 0.0f, 3.0f), 1e-4f);
    // Out along +Z up to the far point, then back along -Z; the ends, where the curve comes to
    // rest, still report the leg's direction.
    for (float d : {0.0f, 3.0f, 5.999f})
        ExpectNear(spline.TangentAtDistance(d), Vec3(0.0f, 0.0f, 1.0f), 1e-5f);
    for (float d : {6.001f, 9.0f, 11.999f})
        ExpectNear(spline.TangentAtDistance(d), Vec3(0.0f, 0.0f, -1.0f), 1e-5f);
}

} // namespace
} // namespace engine
