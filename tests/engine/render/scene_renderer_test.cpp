/*
 * Turns scene data into what the renderer draws and compares the results with known values:
 * materials through ToDrawMaterial, cameras through ToDrawCamera and UI rectangles through
 * UiRectToWindow. The material and rectangle tests loop over case tables, while the camera test
 * measures the draw camera against the Camera component's own projection. The layout test goes one
 * step further back and lets a Canvas and its RectNodes produce the rectangle that is then
 * converted. Each test builds its own objects, so they can run in any order.
 */
#include "engine/platform/headless/headless_platform.h"
#include "engine/render/scene_renderer.h"

#include "engine/core/runtime.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// ---- Scene material -> draw material -------------------------------------------------------

struct MaterialCase {
    const char* name;
    MaterialShader shader;
    const char* shaderFile; // "" for a built-in program
    Color color;
    std::vector<std::pair<std::string, float>> floats; // in the order they are set
    std::vector<std::pair<std::string, Color>> colors; // besides "_BaseColor"
    DrawShader expectedShader;
    std::vector<std::pair<std::string, float>> expectedFloats; // must all be present
    // The exact number of float slots in use. It is kept apart from expectedFloats because that
    // list may name only some of them.
    int expectedCount;
};

// In the slot case nine floats are set and eight fit. _Flatness and _Emission are set last yet
// must be kept, which leaves six places for _A to _F and none for _G: 2 + 6 = 8.
const MaterialCase kMaterialCases[] = {
    {"plain lit", MaterialShader::Lit, "", {1, 1, 1, 1}, {}, {}, DrawShader::Lit, {}, 0},
    {"translucent unlit",
     MaterialShader::Unlit,
     "",
     {1, 0, 0, 0.5f},
     {},
     {},
     DrawShader::Unlit,
     {},
     0},
    {"additive glow draws unlit",
     MaterialShader::Additive,
     "",
     {1, 0.6f, 0.2f, 1},
     {},
     {},
     DrawShader::Unlit,
     {},
     0},
    {"floats the lit shader reads win the slots",
     MaterialShader::Lit,
     "",
     {0.4f, 0.5f, 0.6f, 1},
     {{"_A", 1},
      {"_B", 2},
      {"_C", 3},
      {"_D", 4},
      {"_E", 5},
      {"_F", 6},
      {"_G", 7},
      {"_Flatness", 0.2f},
      {"_Emission", 0.7f}},
     {},
     DrawShader::Lit,
     {{"_Flatness", 0.2f}, {"_Emission", 0.7f}, {"_A", 1}, {"_F", 6}},
     8},
    {"a custom program gets its floats in order and its colours",
     MaterialShader::Unlit,
     "shaders/water.glsl",
     {0.1f, 0.4f, 0.6f, 1},
     {{"_Scroll", 2.5f}, {"_TileSize", 6}, {"_Flatness", 1}},
     {{"_DeepColor", {0, 0.3f, 0.5f, 1}}, {"_FoamColor", {1, 1, 1, 0.5f}}},
     DrawShader::Unlit,
     {{"_Scroll", 2.5f}, {"_TileSize", 6}, {"_Flatness", 1}},
     3},
    {"a float set twice keeps its last value",
     MaterialShader::Lit,
     "shaders/water.glsl",
     {1, 1, 1, 1},
     {{"_Scroll", 1}, {"_Scroll", 3}},
     {},
     DrawShader::Lit,
     {{"_Scroll", 3}},
     1},
};

TEST(SceneMaterial, MapsShaderColoursAndFloats) {
    for (const MaterialCase& c : kMaterialCases) {
        SCOPED_TRACE(c.name);
        Material m(c.shader, c.color);
        m.shaderFile = c.shaderFile;
        for (const auto& [name, value] : c.floats)
            m.SetFloat(name, value);
        for (const auto& [name, value] : c.colors)
            m.SetColor(name, value);
        const DrawMaterial d = ToDrawMaterial(m);
        EXPECT_EQ(d.shader, c.expectedShader);
        EXPECT_EQ(d.custom, 0u); // the program is the scene renderer's to build
        EXPECT_EQ(d.color, glm::vec4(c.color.r, c.color.g, c.color.b, c.color.a));
        EXPECT_EQ(d.floatCount, c.expectedCount);
        // NAN is the fallback because it compares unequal to everything, so a missing float fails
        // the check whatever value was expected.
        for (const auto& [name, value] : c.expectedFloats)
            EXPECT_FLOAT_EQ(d.GetFloat(ShaderPropertyId(name), NAN), value) << name;
        // "_BaseColor" takes no slot of its own in this count, although the last check of the loop
        // must still find it by name, with the value of d.color. The fallback of -1 cannot be
        // mistaken for a table colour, as none has a negative component.
        EXPECT_EQ(d.colorCount, static_cast<int>(c.colors.size()));
        for (const auto& [name, value] : c.colors)
            EXPECT_EQ(d.GetColor(ShaderPropertyId(name), glm::vec4(-1)),
                      glm::vec4(value.r, value.g, value.b, value.a))
                << name;
        EXPECT_EQ(d.GetColor(ShaderPropertyId("_BaseColor"), glm::vec4(-1)), d.color);
    }
}

TEST(SceneMaterial, FollowsColourChangesOfTheInstance) {
    // A colour flash writes "_BaseColor" on the instance; the next draw must show it.
    Material m(MaterialShader::Lit, {0.2f, 0.3f, 0.4f, 1});
    m.SetBaseColor({1, 1, 1, 1});
    // A second colour written after the base colour shows that the conversion picks "_BaseColor"
    // by name and not the latest write.
    m.SetColor("_OtherColor", {0, 0, 0, 1});
    EXPECT_EQ(ToDrawMaterial(m).color, glm::vec4(1.0f));
}

// ---- Scene camera -> draw camera ----------------------------------------------------------

/// Window pixel (origin top left) where the draw camera puts a world point.
Vec2 ProjectToWindow(const DrawCamera& view, Vec3 world, Vec2 window) {
    const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
    // The perspective divide needs a non-zero w, so callers must pass points that are not in the
    // camera's own plane.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Maps -1..1 to pixels and flips Y, since the window's Y runs down. In a 540 x 960 window (0,
    // 0) lands on (270, 480), and a Y of 1 lands on row 0.
    return {(ndc.x + 1) * 0.5f * window.x, (1 - ndc.y) * 0.5f * window.y};
}

TEST(SceneCamera, PictureAgreesWithTheCameraComponentsScreenPoints) {
    // What is drawn at a pixel must be what a ray through that pixel hits: the draw camera and
    // the component's own projection must agree for every pose, including rolled ones.
    Runtime rt;
    Camera& camera = rt.scene().CreateObject("Camera").AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.nearPlane = 0.5f;
    camera.farPlane = 200;
    struct Pose {
        Vec3 position, euler;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{0, 14.5f, -11.5f}, {45, 0, 0}}, {{3, 2, -1}, {10, 30, 15}}};
    // Points in the camera's local space. Their depths of 5 to 20 lie between the near plane at
    // 0.5 and the far plane at 200.
    const Vec3 points[] = {{0, 0, 10}, {2, -1, 12}, {-3, 4, 20}, {0.5f, 0.5f, 5}};
    const Vec2 window{540, 960};
    for (const Pose& pose : poses) {
        camera.transform().SetPosition(pose.position);
        camera.transform().SetEulerAngles(pose.euler);
        // Built after the pose is set, and with the aspect of the same window (540 / 960 = 0.5625)
        // that both projections below use; another aspect would shift the drawn X or Y.
        const DrawCamera view = ToDrawCamera(camera, window.x / window.y);
        for (Vec3 local : points) {
            // Place the point in front of the camera whatever its pose.
            const Vec3 world = camera.transform().TransformPoint(local);
            const Vec3 expected = camera.WorldToScreenPoint(world, window);
            const Vec2 drawn = ProjectToWindow(view, world, window);
            SCOPED_TRACE(testing::Message()
                         << "euler " << pose.euler.x << "," << pose.euler.y << "," << pose.euler.z
                         << " point " << local.x << "," << local.y << "," << local.z);
            EXPECT_NEAR(drawn.x, expected.x, 0.05f);
            EXPECT_NEAR(drawn.y, expected.y, 0.05f);
            const Ray ray = camera.ScreenPointToRay(drawn, window);
            // The cross product of two unit vectors has the sine of the angle between them as its
            // length, so 1e-3 allows about 0.06 degrees.
            EXPECT_LT(glm::length(glm::cross(ray.direction, glm::normalize(world - ray.origin))),
                      1e-3f);
        }
    }
}

// ---- UI rectangles -> window rectangles ----------------------------------------------------

void ExpectRect(const ScreenRect& a, const ScreenRect& e) {
    // Compared within a thousandth of a pixel, because scaled float coordinates need not come out
    // exact.
    EXPECT_NEAR(a.x, e.x, 1e-3f);
    EXPECT_NEAR(a.y, e.y, 1e-3f);
    EXPECT_NEAR(a.width, e.width, 1e-3f);
    EXPECT_NEAR(a.height, e.height, 1e-3f);
}

struct RectCase {
    const char* name;
    Rect screenRect;
    // The size that screenRect is measured in; `window` is the size it is converted to.
    Vec2 screen;
    Vec2 window;
    ScreenRect expected;
};

// Each axis scales by window / screen on its own, without a flip. For the unequal axes that is 500
// / 1000 = 0.5 across and 1000 / 500 = 2 down, so a square of 100 at (100, 100) becomes 50 x 200
// at (50, 200). A zero screen size gives no ratio, and the rectangle comes back unchanged.
const RectCase kRectCases[] = {
    {"screen is the window", {10, 20, 30, 40}, {540, 960}, {540, 960}, {10, 20, 30, 40}},
    {"drawable twice the screen", {10, 20, 30, 40}, {540, 960}, {1080, 1920}, {20, 40, 60, 80}},
    {"screen twice the window", {100, 200, 50, 60}, {1080, 1920}, {540, 960}, {50, 100, 25, 30}},
    {"unequal axes", {100, 100, 100, 100}, {1000, 500}, {500, 1000}, {50, 200, 50, 200}},
    {"no screen size yet", {5, 6, 7, 8}, {0, 0}, {540, 960}, {5, 6, 7, 8}},
};

TEST(SceneUiRect, ScreenPixelsToWindowPixels) {
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        ExpectRect(UiRectToWindow(c.screenRect, c.screen, c.window), c.expected);
    }
}

struct LayoutCase {
    const char* name;
    // Used for both the minimum and the maximum anchor, so the node does not stretch and `size` is
    // its whole size.
    Vec2 anchor;
    Vec2 pivot;
    Vec2 size;
    // From the anchor to the pivot, in canvas units with Y up. For the bottom-left case 60 units
    // are 30 pixels, so the lower edge is at 960 - 30 = 930 and the top, 50 pixels higher, at 880.
    Vec2 position;
    ScreenRect expected; // window pixels, origin top left, Y down
};

// A 540 x 960 window showing a layout made for 1080 x 1920: half a pixel per canvas unit. The
// layout's Y runs up from the bottom; the window's runs down from the top.
const LayoutCase kLayoutCases[] = {
    {"top-left corner", {0, 1}, {0, 1}, {200, 100}, {40, -60}, {20, 30, 100, 50}},
    {"bottom-left corner", {0, 0}, {0, 0}, {200, 100}, {40, 60}, {20, 880, 100, 50}},
    {"top-right corner", {1, 1}, {1, 1}, {152, 152}, {-44, -80}, {442, 40, 76, 76}},
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}, {170, 430, 200, 100}},
    {"above the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 300}, {245, 305, 50, 50}},
};

TEST(SceneUiRect, CanvasLayoutLandsWhereTheWindowShowsIt) {
    auto platform = std::make_unique<HeadlessPlatform>(1.0 / 60.0, Vec2{540, 960});
    Runtime rt(std::move(platform));
    GameObject& canvasObject = rt.scene().CreateObject("Canvas");
    // No field of the canvas is set, so the expected pixels rest on its default scaling.
    canvasObject.AddComponent<Canvas>();
    const Vec2 window{540, 960};
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        GameObject& o = rt.scene().CreateObject(c.name, &canvasObject.transform());
        RectNode& node = o.AddComponent<RectNode>();
        node.SetAnchors(c.anchor, c.anchor);
        node.SetPivot(c.pivot);
        node.SetSizeDelta(c.size);
        node.SetAnchoredPosition(c.position);
        // The runtime is never stepped, so ScreenRect has to give the layout without a frame
        // having run. Screen and window are the same size here, which makes the conversion 1:1 and
        // leaves the layout itself under test.
        ExpectRect(UiRectToWindow(node.ScreenRect(), rt.platform().ScreenSize(), window),
                   c.expected);
    }
}

} // namespace
