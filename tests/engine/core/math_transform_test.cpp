#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/runtime.h"

using namespace engine;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerConvention, AxesAndOrder) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, kForward, kForward},
        {{0, 90, 0}, kForward, kRight}, // yaw 90 faces +X
        {{0, -90, 0}, kForward, -kRight},
        {{90, 0, 0}, kForward, -kUp}, // positive pitch tips forward down
        {{0, 0, 90}, kRight, kUp},    // roll turns +X toward +Y
        // z first (+X to +Y), then x (+Y to +Z), then y (+Z to +X).
        {{90, 90, 90}, kRight, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(EulerToQuat(c.euler) * c.input, c.expected);
    }
}

TEST(EulerConvention, RoundTripsThroughAngles) {
    const Vec3 samples[] = {{10, 20, 30}, {350, 45, 5}, {80, 270, 190}, {0, 359, 0}};
    for (const Vec3& e : samples) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        Quat q = EulerToQuat(e);
        EXPECT_LT(Angle(EulerToQuat(QuatToEuler(q)), q), 1e-2f);
    }
}

TEST(MathSteps, MoveAndRotateTowardsNeverOvershoot) {
    ExpectNear(MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), {3, 0, 0});
    ExpectNear(MoveTowards(Vec3(0), Vec3(1, 0, 0), 3), {1, 0, 0});
    Quat to = EulerToQuat({0, 90, 0});
    EXPECT_NEAR(Angle(RotateTowards(Identity(), to, 30), Identity()), 30, 1e-3f);
    EXPECT_LT(Angle(RotateTowards(Identity(), to, 120), to), 1e-3f);
    // Look rotation keeps up and faces the direction.
    ExpectNear(LookRotation({1, 0, 1}) * kForward, glm::normalize(Vec3(1, 0, 1)));
    ExpectNear(LookRotation({1, 0, 1}) * kUp, kUp);
}

TEST(TransformTest, WorldAndLocalThroughParents) {
    Runtime rt;
    GameObject& parent = rt.scene().CreateObject("parent");
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetRotation(EulerToQuat({0, 90, 0}));
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = rt.scene().CreateObject("child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform().position(), {3, 0, 0}); // 1 + rot(+Z)=+X * 2
    ExpectNear(child.transform().forward(), kRight);
    child.transform().SetPosition({1, 0, 4});
    ExpectNear(child.transform().localPosition(), {-2, 0, 0}); // (0,0,3) back through yaw and scale
    // Reparenting keeps the world pose.
    child.transform().SetParent(nullptr);
    ExpectNear(child.transform().position(), {1, 0, 4});
    ExpectNear(child.transform().localScale(), {2, 2, 2});
    EXPECT_EQ(rt.scene().roots().size(), 2u);
}

TEST(TransformTest, RotationOffsetComposesWithWrites) {
    Runtime rt;
    Transform& t = rt.scene().CreateObject("n").transform();
    t.SetRotationOffset(EulerToQuat({3, 0, 0}));
    t.SetLocalRotation(EulerToQuat({0, 45, 0})); // a direct write wins over the offset
    EXPECT_LT(Angle(t.localRotation(), EulerToQuat({0, 45, 0})), 1e-3f);
    t.SetRotationOffset(Identity()); // the offset going away leaves its effect out
    EXPECT_NEAR(Angle(t.localRotation(), EulerToQuat({0, 45, 0})), 3, 1e-2f);
}

// Points map the same through every kind of parent chain, the short path of a parent that only
// translates included, and a change of the parent's rotation or scale is seen at once.
TEST(TransformTest, PointsMapAlikeThroughEveryKindOfParent) {
    struct Case {
        const char* name;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
        bool underTurnedRoot; // the parent itself sits under a turned root
    };
    const Case cases[] = {
        {"translated root", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, false},
        {"turned root", {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, false},
        {"scaled root", {1, 2, 3}, {0, 0, 0}, {2, 1, 0.5f}, false},
        {"translated parent under a turned root", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        GameObject& top = rt.scene().CreateObject("top");
        Transform* parent = &top.transform();
        if (c.underTurnedRoot) {
            top.transform().SetRotation(EulerToQuat({30, 0, 0}));
            parent = &rt.scene().CreateObject("mid", parent).transform();
        }
        parent->SetLocalPosition(c.position);
        parent->SetLocalEulerAngles(c.euler);
        parent->SetLocalScale(c.scale);
        Transform& child = rt.scene().CreateObject("child", parent).transform();
        child.SetLocalPosition({0.5f, -1, 2});
        const Vec3 expected = Vec3(parent->LocalToWorld() * Vec4(0.5f, -1, 2, 1));
        ExpectNear(child.position(), expected);
        child.SetPosition({4, 5, 6});
        ExpectNear(child.position(), {4, 5, 6});
        // The parent turns: the child's world position follows on the next read.
        parent->SetLocalEulerAngles(c.euler + Vec3(0, 45, 0));
        ExpectNear(child.position(), Vec3(parent->LocalToWorld() * Vec4(child.localPosition(), 1)));
    }
}

// The offset survives changes of the base in both directions (the node keeps it in one place
// while its base is the identity, in two otherwise).
TEST(TransformTest, RotationOffsetSurvivesChangesOfTheBase) {
    Runtime rt;
    Transform& t = rt.scene().CreateObject("n").transform();
    const Quat offset = EulerToQuat({3, 0, 2});
    const Quat base = EulerToQuat({0, 45, 0});
    t.SetRotationOffset(offset);
    EXPECT_EQ(t.localRotation(), offset);
    t.SetBaseLocalRotation(base);
    EXPECT_EQ(t.rotationOffset(), offset);
    EXPECT_LT(Angle(t.localRotation(), base * offset), 1e-3f);
    t.SetRotationOffset(Identity());
    EXPECT_LT(Angle(t.localRotation(), base), 1e-3f);
    t.SetRotationOffset(offset);
    t.SetBaseLocalRotation(Identity());
    EXPECT_EQ(t.rotationOffset(), offset);
    EXPECT_EQ(t.localRotation(), offset);
}

TEST(TransformTest, ActiveInHierarchyFollowsAncestors) {
    Runtime rt;
    GameObject& a = rt.scene().CreateObject("a");
    GameObject& b = rt.scene().CreateObject("b", &a.transform());
    GameObject& c = rt.scene().CreateObject("c", &b.transform());
    a.SetActive(false);
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    c.SetActive(false);
    a.SetActive(true);
    EXPECT_TRUE(b.activeInHierarchy());
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_EQ(rt.scene().FindPath("a/b/c"), &c);
    EXPECT_EQ(rt.scene().FindPath("a/x"), nullptr);
}

} // namespace
