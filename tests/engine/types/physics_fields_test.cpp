// Colliders and cameras from documents.

#include "engine/gfx/camera.h"
#include "engine/physics/collider.h"
#include "types_fixture.h"

namespace types_test {
namespace {

using namespace engine;

// Builds a boat with two colliders and a child camera from one template, then checks the written
// values on the live components and that the runtime finds the camera as its main one.
constexpr const char* kBoat = R"({
  "kind": "template", "name": "Boat",
  "components": [
    {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 0.5, 0],
                                       "size": [1.2, 1, 3]}},
    {"type": "SphereCollider", "fields": {"center": [0, 0, 1], "radius": 0.75}}],
  "children": [{"name": "Eye", "components": [
    {"type": "Camera", "fields": {"fieldOfView": 40, "nearPlane": 0.5, "farPlane": 200,
                                  "isMain": true, "clearColor": "#30507a"}}]}]
})";

TEST_F(TypesTest, PhysicsTemplateSetsCollidersAndCamera) {
    Write("boat.json", kBoat);
    GameObject* root = Build("boat.json");
    ASSERT_NE(root, nullptr);
    const BoxCollider& box = *root->GetComponent<BoxCollider>();
    EXPECT_TRUE(box.isTrigger);
    EXPECT_EQ(box.center, Vec3(0, 0.5f, 0));
    EXPECT_EQ(box.size, Vec3(1.2f, 1, 3));
    const SphereCollider& sphere = *root->GetComponent<SphereCollider>();
    // Left out of the sphere's fields, so this checks the default, and that the box's true did not
    // carry over.
    EXPECT_FALSE(sphere.isTrigger);
    EXPECT_EQ(sphere.center, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(sphere.radius, 0.75f);

    const Camera& eye = *At(*root, "Eye").GetComponent<Camera>();
    EXPECT_FLOAT_EQ(eye.fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(eye.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(eye.farPlane, 200.0f);
    EXPECT_TRUE(eye.isMain);
    // Green is the middle pair of "#30507a": hex 50 is 80, and 80 / 255 is about 0.314.
    EXPECT_NEAR(eye.clearColor.g, 0x50 / 255.0f, 1e-6);
    // Compares addresses, so it must be this very camera, though it sits on a child.
    EXPECT_EQ(Camera::Main(rt_), &eye);
}

} // namespace
} // namespace types_test
