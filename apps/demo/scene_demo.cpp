// A naval scene built in code from engine components and drawn through the window front end:
// a scrolling sea, the player's ship of boxes and cylinders with three turrets, two enemy ships,
// wakes and a muzzle flash from particle systems, a checkpoint line sprite, a world-space count
// over each gun and a screen canvas with the level title, the checkpoint row, an image button
// and a hint.
//
//   scene_demo [--frames N] [--screenshot out.png] [--render-scale S] [--size WxH] [--real-clock]
//              [--fps N]
//
// Runs N frames (default: until the window closes or Escape) at a fixed 1/60 s step unless
// --real-clock, so a screenshot of frame N is the same on every run. --fps turns vertical sync
// off and caps the loop at N frames a second (0: as fast as it goes).

#include "demo_options.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/fx/particle_system.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/render_settings.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/io/log.h"
#include "engine/platform/sdl/window_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace engine;

constexpr float kLaneX[3] = {-2.3f, 0.0f, 2.3f};
// The sea shader's scroll distance, in pattern tiles (assets/shaders/sea.glsl).
constexpr std::string_view kSeaScroll = "Vector1_10DBD072";

// Scrolls the sea material's pattern at the game's normal water speed.
class SeaScroll : public Component {
    NB_COMPONENT(SeaScroll, Component)
public:
    float speed = 0.6f; // pattern tiles per second

protected:
    void OnUpdate() override {
        Material& m = gameObject().GetComponent<MeshRenderer>()->material();
        m.SetFloat(kSeaScroll, m.GetFloat(kSeaScroll) + speed * time().deltaTime);
    }
};
NB_DEFINE_COMPONENT(SeaScroll)

// Rocks a ship on the swell about where it was placed.
class Rocking : public Component {
    NB_COMPONENT(Rocking, Component)
public:
    float amount = 1; // degrees
    float phase = 0;

protected:
    void OnStart() override { rest_ = transform().localPosition(); }
    void OnUpdate() override {
        const float t = static_cast<float>(time().time);
        transform().SetLocalPosition(rest_ + Vec3(0, 0.05f * std::sin(t * 1.3f + phase), 0));
        transform().SetLocalEulerAngles({amount * 0.6f * std::sin(t * 0.9f + phase * 2.0f), 0,
                                         amount * std::sin(t * 1.1f + phase)});
    }

private:
    Vec3 rest_{0};
};
NB_DEFINE_COMPONENT(Rocking)

// The checkpoint line changes colour as it is crossed: here every two seconds.
class LineBlink : public Component {
    NB_COMPONENT(LineBlink, Component)
protected:
    void OnUpdate() override {
        const bool lit = std::fmod(time().time, 4.0) >= 2.0;
        gameObject().GetComponent<SpriteRenderer>()->SetColor(lit ? Color{1.0f, 0.82f, 0.25f, 0.9f}
                                                                  : Color{1.0f, 1.0f, 1.0f, 0.75f});
    }
};
NB_DEFINE_COMPONENT(LineBlink)

using Options = demo::DemoOptions;

Color Rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

GameObject& Object(Scene& scene, const std::string& name, GameObject* parent, Vec3 position,
                   Vec3 scale = {1, 1, 1}, float yaw = 0) {
    GameObject& o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalScale(scale);
    if (yaw != 0) o.transform().SetLocalEulerAngles({0, yaw, 0});
    return o;
}

MeshRenderer& Shape(Scene& scene, GameObject& parent, MeshPrimitive kind, Vec3 position, Vec3 scale,
                    Color color, float yaw = 0, float flatness = 0.6f) {
    GameObject& o = Object(scene, "Part", &parent, position, scale, yaw);
    MeshRenderer& mr = o.AddComponent<MeshRenderer>();
    mr.mesh = Mesh::Primitive(kind);
    mr.material().SetBaseColor(color);
    mr.material().SetFloat(kFlatnessProperty, flatness);
    return mr;
}

// A soft dark patch on the water under a hull: two translucent discs, the wider one fainter.
void ContactShadow(Scene& scene, GameObject* parent, Vec3 at, Vec2 size) {
    for (float grow : {1.25f, 1.08f}) {
        MeshRenderer& mr =
            Shape(scene, *parent, MeshPrimitive::Cylinder, at + Vec3(0, 0.13f, 0),
                  {size.x * grow, 0.01f, size.y * grow}, Rgb(0.02f, 0.12f, 0.22f, 0.16f));
        mr.material().shader = MaterialShader::Unlit;
    }
}

ParticleSystem& Particles(Scene& scene, GameObject& parent, const std::string& name, Vec3 at,
                          Vec3 euler) {
    GameObject& o = Object(scene, name, &parent, at);
    o.transform().SetLocalEulerAngles(euler);
    return o.AddComponent<ParticleSystem>();
}

void BuildGun(Scene& scene, GameObject& ship, int lane, float yaw, bool big) {
    const float s = big ? 1.2f : 1.0f;
    const Color metal = Rgb(0.36f, 0.42f, 0.50f);
    const Color metalDark = Rgb(0.22f, 0.26f, 0.32f);
    GameObject& gun =
        Object(scene, "Gun" + std::to_string(lane), &ship, {kLaneX[lane], 0.85f, 0.25f});
    Shape(scene, gun, MeshPrimitive::Cylinder, {0, 0.08f, 0}, Vec3(1.05f, 0.16f, 1.05f) * s,
          metalDark);
    GameObject& turret = Object(scene, "Turret", &gun, {0, 0.16f * s, 0}, {1, 1, 1}, yaw);
    Shape(scene, turret, MeshPrimitive::Cylinder, {0, 0.17f * s, 0}, Vec3(0.85f, 0.34f, 0.85f) * s,
          metal, 0, 0.3f);
    Shape(scene, turret, MeshPrimitive::Sphere, {0, 0.34f * s, -0.05f}, Vec3(0.8f, 0.5f, 0.8f) * s,
          metal, 0, 0.5f);
    for (float side : {-0.13f, 0.13f}) {
        Shape(scene, turret, MeshPrimitive::Box, {side * s, 0.36f * s, 0.6f * s},
              Vec3(0.12f, 0.12f, 0.95f) * s, metalDark);
        Shape(scene, turret, MeshPrimitive::Box, {side * s, 0.36f * s, 1.06f * s},
              Vec3(0.17f, 0.17f, 0.14f) * s, metalDark);
    }
    if (big) {
        // A muzzle flash: a short additive-looking burst every second at the barrels' ends.
        ParticleSystem& flash =
            Particles(scene, turret, "MuzzleFlash", {0, 0.36f * s, 1.25f * s}, {0, 0, 0});
        flash.duration = 1.0f;
        flash.rateOverTime = 0;
        flash.bursts = {{0.0f, 8}};
        flash.startLifetime = 0.35f;
        flash.startSpeed = 1.2f;
        flash.startSize = 1.4f;
        flash.coneAngle = 30;
        flash.radius = 0.1f;
        flash.startColor = Rgb(1.0f, 0.72f, 0.3f, 0.9f);
        flash.colorOverLifetime.keys = {{0, Rgb(1, 1, 0.9f, 1)}, {1, Rgb(1, 0.4f, 0.1f, 0)}};
        flash.sizeOverLifetime.keys = {{0, 0.6f}, {1, 1.4f}};
        flash.randomSeed = 7;
    }
}

void BuildPlayerShip(Scene& scene) {
    GameObject& root = Object(scene, "PlayerShip", nullptr, {0, 0, 0});
    ContactShadow(scene, &root, {0, 0, 0}, {9.0f, 2.6f});
    GameObject& ship = Object(scene, "Hull", &root, {0, 0, 0});
    ship.AddComponent<Rocking>().amount = 0.8f;
    const Color band = Rgb(0.70f, 0.22f, 0.20f);
    const Color hull = Rgb(0.42f, 0.53f, 0.66f);
    const Color deck = Rgb(0.76f, 0.64f, 0.48f);
    const Color white = Rgb(0.93f, 0.94f, 0.96f);
    // Waterline band, hull and deck, each a box with rounded ends made of upright cylinders.
    struct Layer {
        float y, height, width;
        Color color;
    };
    for (const Layer& l : {Layer{-0.05f, 0.35f, 2.25f, band}, Layer{0.45f, 0.7f, 2.2f, hull},
                           Layer{0.82f, 0.06f, 1.9f, deck}}) {
        Shape(scene, ship, MeshPrimitive::Box, {0, l.y, 0}, {6.8f, l.height, l.width}, l.color);
        for (float x : {-3.4f, 3.4f})
            Shape(
                scene, ship, MeshPrimitive::Cylinder, {x, l.y, 0},
                {l.width - 0.05f * (l.width > 2.2f), l.height, l.width - 0.05f * (l.width > 2.2f)},
                l.color);
    }
    // Cabins between the guns: white walls, a pale roof, windows facing the camera.
    for (float x : {-1.15f, 1.15f}) {
        Shape(scene, ship, MeshPrimitive::Box, {x, 1.12f, -0.3f}, {0.95f, 0.56f, 0.85f}, white);
        Shape(scene, ship, MeshPrimitive::Box, {x, 1.43f, -0.3f}, {1.05f, 0.08f, 0.95f},
              Rgb(0.72f, 0.78f, 0.84f));
        for (float wx : {-0.25f, 0.0f, 0.25f})
            Shape(scene, ship, MeshPrimitive::Box, {x + wx, 1.18f, -0.73f}, {0.14f, 0.16f, 0.02f},
                  Rgb(0.18f, 0.30f, 0.44f));
    }
    const float aim[3] = {-4.0f, 0.0f, 6.0f};
    for (int lane = 0; lane < 3; ++lane)
        BuildGun(scene, ship, lane, aim[lane], lane == 1);

    // Spray along the hull: foam emitters spaced along both sides.
    uint32_t seed = 20;
    for (float side : {-1.0f, 1.0f})
        for (float x : {-3.6f, -1.8f, 0.0f, 1.8f, 3.6f}) {
            ParticleSystem& spray = Particles(scene, root, "Spray", {x, 0.1f, side * 1.2f},
                                              {0, side > 0 ? 0.0f : 180.0f, 0});
            spray.shape = EmitShape::Sphere;
            spray.radius = 0.7f;
            spray.startLifetime = 1.2f;
            spray.startSpeed = 0.35f;
            spray.startSize = 0.45f;
            spray.rateOverTime = 12;
            spray.randomSeed = seed++;
            spray.startColor = Rgb(1, 1, 1, 0.55f);
            spray.colorOverLifetime.keys = {
                {0, Rgb(1, 1, 1, 0)}, {0.2f, Rgb(1, 1, 1, 1)}, {1, Rgb(1, 1, 1, 0)}};
        }
}

void BuildEnemy(Scene& scene, const std::string& name, Vec3 at, float phase) {
    GameObject& root = Object(scene, name, nullptr, at);
    ContactShadow(scene, &root, {0, 0, 0.1f}, {2.0f, 4.4f});
    GameObject& ship = Object(scene, "Hull", &root, {0, 0, 0});
    Rocking& rock = ship.AddComponent<Rocking>();
    rock.amount = 1.2f;
    rock.phase = phase;
    const Color red = Rgb(0.86f, 0.24f, 0.20f);
    const Color redDark = Rgb(0.50f, 0.12f, 0.12f);
    const Color white = Rgb(0.94f, 0.92f, 0.90f);
    // The bow points at the player (-Z): a box turned 45 degrees makes the wedge.
    Shape(scene, ship, MeshPrimitive::Box, {0, -0.05f, 0.3f}, {1.7f, 0.3f, 3.2f},
          Rgb(0.25f, 0.22f, 0.26f));
    Shape(scene, ship, MeshPrimitive::Box, {0, 0.35f, 0.3f}, {1.6f, 0.7f, 3.2f}, red);
    Shape(scene, ship, MeshPrimitive::Box, {0, 0.35f, -1.3f}, {1.13f, 0.7f, 1.13f}, red, 45);
    Shape(scene, ship, MeshPrimitive::Box, {0, 0.72f, 0.3f}, {1.4f, 0.05f, 3.0f}, redDark);
    Shape(scene, ship, MeshPrimitive::Box, {0, 0.72f, -1.3f}, {0.95f, 0.05f, 0.95f}, redDark, 45);
    Shape(scene, ship, MeshPrimitive::Box, {0, 1.05f, 1.1f}, {1.0f, 0.6f, 1.0f}, white);
    Shape(scene, ship, MeshPrimitive::Box, {0, 1.4f, 1.1f}, {1.1f, 0.1f, 1.1f}, redDark);
    Shape(scene, ship, MeshPrimitive::Box, {0, 1.1f, 0.58f}, {0.7f, 0.14f, 0.02f},
          Rgb(0.20f, 0.25f, 0.35f));
    Shape(scene, ship, MeshPrimitive::Cylinder, {0, 1.6f, 1.4f}, {0.25f, 0.5f, 0.25f},
          Rgb(0.25f, 0.22f, 0.26f));
    Shape(scene, ship, MeshPrimitive::Cylinder, {0, 0.85f, -0.5f}, {0.7f, 0.2f, 0.7f},
          Rgb(0.30f, 0.28f, 0.32f), 0, 0.3f);
    Shape(scene, ship, MeshPrimitive::Sphere, {0, 0.98f, -0.5f}, {0.6f, 0.4f, 0.6f},
          Rgb(0.36f, 0.33f, 0.38f));
    Shape(scene, ship, MeshPrimitive::Box, {0, 1.0f, -1.05f}, {0.12f, 0.12f, 0.9f},
          Rgb(0.22f, 0.2f, 0.24f));

    // Wake: foam left behind the stern in world space, drifting back and widening.
    for (float side : {-0.5f, 0.5f}) {
        ParticleSystem& wake =
            Particles(scene, root, "Wake", {side, 0.1f, 1.9f}, {0, side * 30.0f, 0});
        wake.simulationSpace = SimulationSpace::World;
        wake.startLifetime = 2.2f;
        wake.startSpeed = 4.0f;
        wake.startSize = 0.55f;
        wake.rateOverTime = 30;
        wake.coneAngle = 6;
        wake.radius = 0.15f;
        wake.randomSeed = static_cast<uint32_t>(phase * 10 + side * 4 + 40);
        wake.startColor = Rgb(1, 1, 1, 0.75f);
        wake.colorOverLifetime.keys = {{0, Rgb(1, 1, 1, 1)}, {1, Rgb(1, 1, 1, 0)}};
        wake.sizeOverLifetime.keys = {{0, 1.0f}, {1, 2.3f}};
    }
}

// A number over a gun, on a world canvas turned toward the camera.
void BuildGunCount(Scene& scene, const Camera& camera, Vec3 at, const std::string& text) {
    GameObject& o = scene.CreateObject("GunCount");
    Canvas& canvas = o.AddComponent<Canvas>();
    canvas.mode = CanvasMode::World;
    RectNode& node = o.AddComponent<RectNode>();
    node.SetSizeDelta({200, 100});
    o.transform().SetPosition(at);
    o.transform().SetRotation(camera.transform().rotation());
    o.transform().SetLocalScale({0.01f, 0.01f, 0.01f}); // 100 canvas units a world unit
    GameObject& labelObject = scene.CreateObject("Label", &o.transform());
    RectNode& labelNode = labelObject.AddComponent<RectNode>();
    labelNode.SetAnchors({0, 0}, {1, 1});
    labelNode.SetSizeDelta({0, 0});
    TextLabel& label = labelObject.AddComponent<TextLabel>();
    label.text = text;
    label.fontSize = 80;
    label.bold = true;
}

RectNode& UiNode(Scene& scene, const std::string& name, Transform& parent, Vec2 anchor, Vec2 pivot,
                 Vec2 size, Vec2 position) {
    GameObject& o = scene.CreateObject(name, &parent);
    RectNode& r = o.AddComponent<RectNode>();
    r.SetAnchors(anchor, anchor);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
}

TextLabel& Label(RectNode& node, const std::string& text, float size, bool bold) {
    TextLabel& l = node.gameObject().AddComponent<TextLabel>();
    l.text = text;
    l.fontSize = size;
    l.bold = bold;
    return l;
}

void BuildHud(Scene& scene) {
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();
    Transform& canvas = root.transform();

    Label(UiNode(scene, "LevelNumber", canvas, {0.5f, 1}, {0.5f, 0.5f}, {800, 140}, {0, -156}),
          "Level 1", 104, true);

    // Checkpoint row: three points, the first one passed.
    for (int i = 0; i < 3; ++i) {
        RectNode& ring = UiNode(scene, "Point", canvas, {0.5f, 1}, {0.5f, 0.5f}, {58, 58},
                                {static_cast<float>(i - 1) * 88.0f, -282});
        ring.gameObject().AddComponent<Image>().color = Rgb(0.08f, 0.2f, 0.35f, 0.7f);
        RectNode& dot =
            UiNode(scene, "Fill", ring.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {44, 44}, {0, 0});
        dot.gameObject().AddComponent<Image>().color =
            i == 0 ? Rgb(1.0f, 0.80f, 0.22f) : Rgb(1, 1, 1, 0.85f);
    }

    // Retry: an image button with its shadow below it and an icon label.
    UiNode(scene, "RetryShadow", canvas, {1, 1}, {1, 1}, {152, 152}, {-44, -90})
        .gameObject()
        .AddComponent<Image>()
        .color = Rgb(0.10f, 0.28f, 0.48f);
    RectNode& retry = UiNode(scene, "Retry", canvas, {1, 1}, {1, 1}, {152, 152}, {-44, -80});
    retry.gameObject().AddComponent<Image>().color = Rgb(0.20f, 0.56f, 0.92f);
    Button& button = retry.gameObject().AddComponent<Button>();
    button.onClick.AddListener(button, [] { Log::Info("scene_demo: retry pressed"); });
    UiNode(scene, "Shine", retry.transform(), {0.5f, 1}, {0.5f, 1}, {132, 64}, {0, -10})
        .gameObject()
        .AddComponent<Image>()
        .color = Rgb(1, 1, 1, 0.18f);
    Label(UiNode(scene, "Icon", retry.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {152, 152}, {0, 0}),
          "\xE2\x86\xBB", 92, true); // U+21BB

    // Tutorial hint over the sea below the ship.
    RectNode& hint = UiNode(scene, "Tutorial", canvas, {0.5f, 0}, {0.5f, 0}, {900, 128}, {0, 112});
    hint.gameObject().AddComponent<Image>().color = Rgb(0.04f, 0.12f, 0.22f, 0.55f);
    Label(UiNode(scene, "Text", hint.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 128}, {0, 0}),
          "Tap a gun to send a crew", 56, true);
}

void BuildScene(Runtime& runtime) {
    Scene& scene = runtime.scene();

    // Behind and above the player's ship, looking up the lanes.
    GameObject& cameraObject = Object(scene, "Main Camera", nullptr, {0.0f, 14.5f, -11.5f});
    cameraObject.transform().LookAt({0.0f, 0.0f, 8.0f});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.nearPlane = 0.5f;
    camera.farPlane = 200;
    camera.isMain = true;
    camera.clearColor = Rgb(0.60f, 0.80f, 0.90f); // the fog colour: a seamless horizon

    GameObject& sea = Object(scene, "Sea", nullptr, {0, 0, 30}, {70, 1, 110});
    MeshRenderer& water = sea.AddComponent<MeshRenderer>();
    water.mesh = Mesh::Primitive(MeshPrimitive::Plane);
    water.mesh.subdivisions = 64; // the swell moves the vertices
    // The game's sea shader; without the file the plane shows its flat colour.
    water.material() = Material(MaterialShader::Unlit, Rgb(0.06f, 0.42f, 0.60f));
    water.material().shaderFile = "shaders/sea.glsl";
    water.material().SetFloat(kSeaScroll, 0);
    water.material().SetFloat("_TileSize", 8);
    water.material().SetFloat("_WaveHeight", 0.12f);
    water.material().SetColor("_DeepColor", Rgb(0.04f, 0.30f, 0.52f));
    water.material().SetColor("_ShallowColor", Rgb(0.07f, 0.56f, 0.70f));
    water.material().SetColor("_FoamColor", Rgb(0.86f, 0.97f, 1.0f));
    sea.AddComponent<SeaScroll>();

    BuildPlayerShip(scene);
    BuildEnemy(scene, "EnemyLeft", {kLaneX[0], 0.0f, 13.5f}, 0.3f);
    BuildEnemy(scene, "EnemyRight", {kLaneX[2], 0.0f, 19.0f}, 1.7f);

    // The checkpoint line lies flat on the water across all three lanes.
    GameObject& line = Object(scene, "CheckpointLine", nullptr, {0, 0.18f, 7.0f});
    line.transform().SetLocalEulerAngles({90, 0, 0});
    SpriteRenderer& sprite = line.AddComponent<SpriteRenderer>();
    sprite.size = {9.0f, 0.22f};
    line.AddComponent<LineBlink>();

    const char* counts[3] = {"8", "15", "6"};
    for (int lane = 0; lane < 3; ++lane)
        BuildGunCount(scene, camera, {kLaneX[lane], 3.3f, 0.25f}, counts[lane]);

    BuildHud(scene);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!demo::ParseDemoOptions(argc, argv, "scene_demo", true, &options)) return 2;

    WindowPlatformOptions wo;
    wo.window.title = "Naval Battle - scene demo";
    wo.window.width = options.width;
    wo.window.height = options.height;
    wo.fixedStep = options.realClock ? 0.0 : 1.0 / 60.0;
    wo.assetsRoot = NB_ASSETS_DIR; // the sea shader
    std::string error;
    std::unique_ptr<WindowPlatform> platform = WindowPlatform::Create(wo, &error);
    if (!platform) {
        Log::Error("scene_demo: " + error);
        return 1;
    }
    WindowPlatform& window = *platform;
    Runtime runtime(std::move(platform));
    RenderSettings& settings = runtime.Service<RenderSettings>();
    settings.SetRenderScale(options.renderScale);
    if (options.fps >= 0) {
        settings.SetSyncInterval(0);
        settings.SetTargetFrameRate(options.fps);
    }
    BuildScene(runtime);
    if (options.frames > 0 && !options.screenshot.empty())
        window.RequestScreenshot(options.screenshot, static_cast<uint64_t>(options.frames));

    while (
        !runtime.quitRequested() &&
        (options.frames < 0 || runtime.time().frameCount < static_cast<uint64_t>(options.frames)))
        runtime.Step();

    const SceneDrawStats& s = window.drawStats();
    const RenderStats& r = window.renderer().Stats();
    Log::Info("scene_demo: " + std::to_string(s.meshes) + " meshes, " + std::to_string(s.sprites) +
              " sprites, " + std::to_string(s.particles) + " particles in " +
              std::to_string(s.particleSystems) + " systems, " + std::to_string(s.uiRects) +
              " UI rects, " + std::to_string(s.uiTexts) + " texts; " + std::to_string(r.drawCalls) +
              " draw calls");
    if (!options.screenshot.empty() && !window.screenshotSaved()) return 1;
    return 0;
}
