/*
 * Checks what a ray cast reports and how the camera turns screen points into rays and back. Each
 * test gets its own fixture with a fresh runtime; helpers put colliders and a camera into its
 * scene, and many checks boil a cast down to the name of the object hit. Some rays are written out
 * along +Z, others come from a pixel, so some tests project a target and cast back through it.
 * Later casts see the state earlier lines left behind, so statement order matters.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/gfx/camera.h"
#include "engine/physics/physics_world.h"

using namespace engine;

namespace {

const Vec2 kScreen{1080, 1920};

class Raycasts : public ::testing::Test {
protected:
    Runtime rt;
    // Initialised from rt, so it must stay declared after it.
    PhysicsWorld& physics = rt.Service<PhysicsWorld>();

    BoxCollider& Box(const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, int layer = 0,
                     Transform* parent = nullptr) {
        GameObject& o = rt.scene().CreateObject(name, parent);
        o.SetLayer(layer);
        // Set after parenting and meant in world space: "b" below hangs under an object at z = 50
        // and is still expected at z = 10.
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    SphereCollider& Sphere(const std::string& name, Vec3 position, float radius, int layer = 0) {
        GameObject& o = rt.scene().CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(position);
        auto& s = o.AddComponent<SphereCollider>();
        s.radius = radius;
        return s;
    }
    /// A camera at the origin looking along +Z.
    Camera& MakeCamera() { return rt.scene().CreateObject("Camera").AddComponent<Camera>(); }
    std::string HitName(const Ray& ray, float maxDistance, LayerMask mask) {
        auto hit = physics.Raycast(ray, maxDistance, mask);
        return hit ? hit->gameObject->name() : "none";
    }
};

TEST_F(Raycasts, ScreenRayHitsNearestColliderInMask) {
    Camera& cam = MakeCamera();
    Box("near", {0, 0, 10}, {1, 1, 1}, 1);
    Box("far", {0, 0, 20}, {4, 4, 1}, 2);
    Sphere("blocker", {0, 0, 5}, 1, 3);
    // The centre pixel gives a ray straight along +Z. The sphere's surface is at z = 4 and the
    // boxes' faces at 9.5 and 19.5, so each mask below picks the nearest of what it lets through.
    const Ray ray = cam.ScreenPointToRay(kScreen * 0.5f, kScreen);
    EXPECT_NEAR(ray.direction.z, 1, 1e-6f);

    const LayerMask both = LayerBit(1) | LayerBit(2);
    EXPECT_EQ(HitName(ray, 2000, both), "near");
    EXPECT_EQ(HitName(ray, 2000, LayerBit(2)), "far");
    EXPECT_EQ(HitName(ray, 2000, kAllLayers), "blocker");
    EXPECT_EQ(HitName(ray, 2000, LayerBit(4)), "none");

    auto hit = physics.Raycast(ray, 2000, both);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-4f);
    // The ray starts on the near plane rather than at the camera, so its distance is shorter by
    // that much.
    EXPECT_NEAR(hit->distance, 9.5f - cam.nearPlane, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-6f);
}

TEST_F(Raycasts, ScreenPointsOffCentreFindTheirTargets) {
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({0, 8, -6});
    cam.transform().SetEulerAngles({30, 0, 0}); // looking down at the deck
    // Seen from (0, 8, -6), the second target lies about 34 degrees down and the fourth about 17.
    // The line to the fourth passes z = 6 at y = 4.4, well above the nearer boxes, so nothing
    // hides it.
    const Vec3 targets[] = {{-4, 0, 6}, {0, 0, 6}, {4, 0, 6}, {0, 2, 14}};
    for (int i = 0; i < 4; ++i)
        Box("gun" + std::to_string(i), targets[i], {1.5f, 1.5f, 1.5f});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec3 screen = cam.WorldToScreenPoint(targets[i], kScreen);
        EXPECT_GT(screen.z, 0);
        const Ray ray = cam.ScreenPointToRay(Vec2(screen), kScreen);
        EXPECT_EQ(HitName(ray, 2000, kAllLayers), "gun" + std::to_string(i));
    }
    // Screen y grows downward: the higher, farther target sits nearer the top.
    EXPECT_LT(cam.WorldToScreenPoint(targets[3], kScreen).y,
              cam.WorldToScreenPoint(targets[1], kScreen).y);
    // Left of the picture is -X.
    EXPECT_LT(cam.WorldToScreenPoint(targets[0], kScreen).x, kScreen.x * 0.5f);
}

TEST_F(Raycasts, InactiveObjectsAndDisabledCollidersAreNeverHit) {
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    BoxCollider& a = Box("a", {0, 0, 5});
    BoxCollider& parent = Box("parent", {0, 0, 50});
    Box("b", {0, 0, 10}, {1, 1, 1}, 0, &parent.transform());
    Box("c", {0, 0, 15});
    EXPECT_EQ(HitName(ray, 100, kAllLayers), "a");
    a.SetEnabled(false);
    EXPECT_EQ(HitName(ray, 100, kAllLayers), "b");
    parent.gameObject().SetActive(false); // b is active itself but not in the hierarchy
    EXPECT_EQ(HitName(ray, 100, kAllLayers), "c");
    a.SetEnabled(true);
    // The component is on again but its object is now off; either switch alone must keep it out.
    a.gameObject().SetActive(false);
    EXPECT_EQ(HitName(ray, 100, kAllLayers), "c");
    // A collider added to an inactive object is never created, so never hit either.
    GameObject& hidden = rt.scene().CreateObject("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<SphereCollider>().radius = 2;
    // Its surface would start at z = 10, before c's face at 14.5, so a stray hit would change the
    // answer.
    hidden.transform().SetPosition({0, 0, 12});
    EXPECT_EQ(HitName(ray, 100, kAllLayers), "c");
}

TEST_F(Raycasts, MaxDistanceAndTriggerQueryAreHonoured) {
    const Ray ray{{0, 0, 0}, {0, 0, 2}}; // not unit length: normalised by the cast
    SphereCollider& s = Sphere("s", {0, 0, 10}, 1);
    // The surface is at distance 9 and the two limits lie just either side. Counted in lengths of
    // the direction, 8.99 would reach z = 17.98 and hit.
    EXPECT_EQ(HitName(ray, 9.01f, kAllLayers), "s");
    EXPECT_EQ(HitName(ray, 8.99f, kAllLayers), "none");
    EXPECT_EQ(HitName(ray, -1, kAllLayers), "none");
    s.isTrigger = true;
    EXPECT_TRUE(physics.Raycast(ray, 100, kAllLayers, TriggerQuery::Collide));
    EXPECT_FALSE(physics.Raycast(ray, 100, kAllLayers, TriggerQuery::Ignore));
    // A ray that starts inside a collider does not hit it.
    EXPECT_FALSE(physics.Raycast({{0, 0, 10}, {0, 0, 1}}, 100));
}

TEST_F(Raycasts, OrientedAndScaledBoxesFollowTheirTransform) {
    // Distances follow from half extents 5, 0.5 and 0.5. Flat, the face is at 20 - 0.5; turned 90
    // degrees, the end is at 20 - 5. At 45 degrees the centre ray crosses the half thickness
    // slantwise, 0.5 / cos 45 = 0.707, giving 19.293. A parent scale of 2 puts the centre at 40
    // and the face 1 before it, at 39, while the half length of 10 reaches x = 8.
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 parentScale;
        float rayX;
        float expectDistance; // < 0: miss
    };
    // A 10 x 1 x 1 plank centred at (0, 0, 20), rays along +Z from z = 0.
    const Case cases[] = {
        {"flat, offset ray hits the plank's side", {0, 0, 0}, {1, 1, 1}, 3, 19.5f},
        {"turned along the ray, offset ray misses", {0, 90, 0}, {1, 1, 1}, 3, -1},
        {"turned along the ray, centre ray hits its end", {0, 90, 0}, {1, 1, 1}, 0, 15},
        {"turned 45 degrees", {0, 45, 0}, {1, 1, 1}, 0, 20 - std::sqrt(2.0f) / 2},
        {"rolled about the ray, offset ray misses", {0, 0, 90}, {1, 1, 1}, 3, -1},
        {"parent scale doubles it", {0, 0, 0}, {2, 2, 2}, 8, 39},
        {"parent scale on x only widens it", {0, 0, 0}, {2, 1, 1}, 8, 19.5f},
        {"unscaled, the same ray passes beside it", {0, 0, 0}, {1, 1, 1}, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& parent = rt.scene().CreateObject("parent");
        parent.transform().SetLocalScale(c.parentScale);
        BoxCollider& plank = Box("plank", {0, 0, 20}, {10, 1, 1}, 0, &parent.transform());
        // Box set a world position, which under a parent scaled by 2 would be 10 locally; this
        // restores 20, so the scale moves the plank too.
        plank.transform().SetLocalPosition({0, 0, 20});
        plank.transform().SetLocalEulerAngles(c.euler);
        auto hit = physics.Raycast({{c.rayX, 0, 0}, {0, 0, 1}}, 1000);
        if (c.expectDistance < 0) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->distance, c.expectDistance, 1e-3f);
        }
        parent.SetActive(false); // out of the way of the next case
    }
}

TEST_F(Raycasts, CameraMatricesAgreeWithScreenMapping) {
    Camera& cam = MakeCamera();
    cam.transform().SetPosition({3, 10, -8});
    cam.transform().SetEulerAngles({35, -20, 0});
    const Vec3 points[] = {{0, 0, 5}, {-6, 2, 12}, {8, -1, 30}};
    const Mat4 vp = cam.ProjectionMatrix(kScreen.x / kScreen.y) * cam.ViewMatrix();
    for (const Vec3& p : points) {
        const Vec3 s = cam.WorldToScreenPoint(p, kScreen);
        const Vec4 clip = vp * Vec4(p, 1);
        const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * kScreen.x, s.x, 0.05f);
        EXPECT_NEAR((1 - ndc.y) * 0.5f * kScreen.y, s.y, 0.05f);
        // And the ray back through that pixel passes through the point.
        const Ray r = cam.ScreenPointToRay(Vec2(s), kScreen);
        // How far along the unit direction the point lies. GetPoint then gives the ray's closest
        // point, which must be the point itself.
        const float along = glm::dot(p - r.origin, r.direction);
        EXPECT_NEAR(glm::length(r.GetPoint(along) - p), 0, 1e-3f);
    }
}

TEST_F(Raycasts, MainCameraPrefersTheMarkedOneAndSkipsSwitchedOff) {
    EXPECT_EQ(Camera::Main(rt), nullptr);
    Camera& first = MakeCamera();
    Camera& marked = MakeCamera();
    EXPECT_EQ(Camera::Main(rt), &first);
    marked.isMain = true;
    EXPECT_EQ(Camera::Main(rt), &marked);
    marked.SetEnabled(false);
    EXPECT_EQ(Camera::Main(rt), &first);
    // The marked camera is still disabled, so this leaves no usable one.
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(rt), nullptr);
}

} // namespace
