/*
 * Checks how render state behaves when game code edits it in place: a renderer's materials, a
 * mesh's parameters and the render settings. Tests that need a scene or a service start their own
 * Runtime and edit through the references it hands out, so a change is read back from the same
 * object and nothing carries over between tests. Meshes need no Runtime: they are plain values
 * that are filled in and then judged by Check().
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/render_settings.h"

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

TEST(MeshRenderer, FlashSetsBaseColorOfEveryMaterialAndLeavesTheRest) {
    Runtime rt;
    MeshRenderer& r = rt.scene().CreateObject("gun").AddComponent<MeshRenderer>();
    std::vector<Material> mats;
    for (int i = 0; i < 3; ++i) {
        // The red part differs for each material (0, 0.1, 0.2), so before[i] also shows that the
        // materials kept their order.
        Material m(MaterialShader::Lit, Color{0.1f * i, 0.2f, 0.3f, 1});
        m.SetColor("_EmissionColor", kRed);
        mats.push_back(m);
    }
    r.SetMaterials(mats);

    std::vector<Color> before;
    for (Material& m : r.materials()) {
        ASSERT_TRUE(m.HasColor("_BaseColor"));
        before.push_back(m.GetColor("_BaseColor"));
        m.SetColor("_BaseColor", kWhite);
    }
    ASSERT_EQ(r.materials().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Material& m = r.materials()[i];
        EXPECT_EQ(m.GetColor("_BaseColor"), kWhite);
        EXPECT_EQ(m.GetColor("_EmissionColor"), kRed);
        EXPECT_EQ(m.colors().size(), 2u); // set replaced, did not add a second "_BaseColor"
        // The instances belong to this renderer: the list it was given is untouched.
        EXPECT_EQ(mats[i].GetColor("_BaseColor"), before[i]);
    }
    // Reading a colour that was never set gives white, so callers that must tell "absent" from
    // "white" have to ask HasColor first.
    EXPECT_FALSE(r.material().HasColor("_Tint"));
    EXPECT_EQ(r.material().GetColor("_Tint"), kWhite);
}

TEST(MeshRenderer, SeaFloatAndDefaults) {
    Runtime rt;
    MeshRenderer& sea = rt.scene().CreateObject("sea").AddComponent<MeshRenderer>();
    EXPECT_EQ(sea.materials().size(), 1u);
    EXPECT_EQ(sea.material().baseColor(), kWhite);
    EXPECT_TRUE(sea.IsVisible());
    sea.mesh = Mesh::Primitive(MeshPrimitive::Plane);
    sea.material().shaderFile = "shaders/sea.glsl";
    EXPECT_FALSE(sea.material().HasFloat("Vector1_10DBD072"));
    // The second argument is what an absent float reads as; -1 comes back only because nothing is
    // stored under the name yet.
    EXPECT_EQ(sea.material().GetFloat("Vector1_10DBD072", -1), -1);
    sea.material().SetFloat("Vector1_10DBD072", 2.5f);
    sea.material().SetFloat("Vector1_10DBD072", 3.0f);
    EXPECT_EQ(sea.material().GetFloat("Vector1_10DBD072"), 3.0f);
    EXPECT_EQ(sea.material().floats().size(), 1u);
    sea.SetEnabled(false);
    EXPECT_FALSE(sea.IsVisible());
}

TEST(Mesh, CheckNamesTheBadParameter) {
    struct Case {
        Mesh mesh;
        const char* badField; // null: valid
    };
    // Starts from a primitive's defaults and spoils one field, so a refusal can only be about that
    // field.
    auto with = [](MeshPrimitive kind, auto set) {
        Mesh m = Mesh::Primitive(kind);
        set(m);
        return m;
    };
    // A model's path must stay relative and inside the assets, and of the endings tried here only
    // .gltf and .glb pass.
    const Case cases[] = {
        {Mesh::Primitive(MeshPrimitive::Cylinder), nullptr},
        {Mesh::Model("models/ship.gltf"), nullptr},
        {with(MeshPrimitive::Sphere, [](Mesh& m) { m.segments = 2; }), "segments"},
        {with(MeshPrimitive::Sphere, [](Mesh& m) { m.rings = 1; }), "rings"},
        {with(MeshPrimitive::Plane, [](Mesh& m) { m.subdivisions = -1; }), "subdivisions"},
        {with(MeshPrimitive::Ring, [](Mesh& m) { m.innerRadius = 0.5f; }), "innerRadius"},
        {Mesh::Model("../outside.gltf"), "asset"},
        {Mesh::Model("/abs/ship.gltf"), "asset"},
        {Mesh::Model("models/ship.glb"), nullptr},
        {Mesh::Model("sounds/hit.wav"), "asset"},
        {Mesh::Model("models/ship.obj"), "asset"},
    };
    for (const Case& c : cases) {
        Result<void> r = c.mesh.Check();
        SCOPED_TRACE(c.badField ? c.badField : "valid");
        // Stops the test on a mismatch, so error() below is read only from a failed result.
        ASSERT_EQ(r.ok(), c.badField == nullptr);
        if (c.badField) {
            EXPECT_EQ(r.error().jsonPath, c.badField);
        }
    }
}

TEST(RenderSettings, PacingDefaultsAndRenderScaleClamp) {
    Runtime rt;
    RenderSettings& s = rt.Service<RenderSettings>();
    EXPECT_EQ(s.syncInterval(), 1);
    EXPECT_EQ(s.renderScale(), 1.0f);
    s.SetSyncInterval(0);
    s.SetTargetFrameRate(300);
    // Looks the service up again to show that the change reached the runtime's one shared object.
    EXPECT_EQ(rt.Service<RenderSettings>().syncInterval(), 0);
    EXPECT_EQ(rt.Service<RenderSettings>().targetFrameRate(), 300);
    // Pairs of value given and value kept: 0.1 is raised to 0.25 and 1.5 is lowered to 1, while
    // values between those ends stay as they are.
    const std::pair<float, float> scales[] = {
        {0.5f, 0.5f}, {0.75f, 0.75f}, {0.1f, 0.25f}, {1.5f, 1}};
    for (auto [in, out] : scales) {
        s.SetRenderScale(in);
        EXPECT_EQ(s.renderScale(), out) << in;
    }
}

} // namespace
