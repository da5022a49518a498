// A tiny naval scene drawn through the render layer alone: the scrolling sea, the player's ship
// with three gun turrets at the bottom, two enemy ships up the lanes, wakes, shots and the HUD.
//
//   render_demo [--frames N] [--screenshot out.png] [--render-scale S] [--size WxH]
//
// Runs N frames (default: until the window closes) at a fixed 1/60 s step, so a screenshot of
// frame N is the same on every run; writes the screenshot of the last frame and exits.

#include "demo_options.h"
#include "engine/io/asset_path.h"
#include "engine/io/log.h"
#include "engine/mesh/mesh_data.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::DrawMaterial;
using engine::PrimitiveKind;
using engine::Renderer;

constexpr float kStep = 1.0f / 60.0f;
// The x positions of the three lanes. Guns, enemies, wakes and shots all take their place from
// this table, so changing a value moves them together.
constexpr float kLaneX[3] = {-2.3f, 0.0f, 2.3f};
constexpr float kSeaSpeed = 0.6f; // pattern tiles per second, the game's normal water speed

using Options = demo::DemoOptions;

glm::vec4 Rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

// Builds model matrices for parts placed relative to a parent transform.
struct Part {
    glm::mat4 parent;
    // glm multiplies each new step on the right, so a point is scaled first, then turned, then
    // moved, and last carried along by the parent. `position` is therefore measured in the
    // parent's space and is not affected by `scale`.
    glm::mat4 Place(glm::vec3 position, glm::vec3 scale, float yawDegrees = 0.0f) const {
        glm::mat4 m = glm::translate(parent, position);
        if (yawDegrees != 0.0f) m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
        return glm::scale(m, scale);
    }
};

// Uploads its meshes and the shader once and then redraws everything from the time it is given. It
// keeps no animation state between frames, which is what makes a given frame repeatable. It holds
// the renderer by reference, so the renderer has to outlive it.
class DemoScene {
public:
    explicit DemoScene(Renderer& r) : r_(r) {
        box_ = r.PrimitiveMesh(PrimitiveKind::Box);
        cylinder_ = r.PrimitiveMesh(PrimitiveKind::Cylinder);
        sphere_ = r.PrimitiveMesh(PrimitiveKind::Sphere);
        cone_ = r.PrimitiveMesh(PrimitiveKind::Cone);
        ring_ = r.PrimitiveMesh(PrimitiveKind::Ring);
        // The game's sea shader on a finely split plane; without it the plane is flat blue.
        seaMesh_ = r.UploadMesh(engine::BuildPlane(64), "sea");
        const std::string file = std::string(NB_ASSETS_DIR) + "/shaders/sea.glsl";
        engine::Result<std::string> text = engine::ReadTextFile(file, file);
        std::string error;
        // Building is tried only if the file could be read. Either failure leaves the id at 0,
        // which the warning below and the material in Draw3D take as "no shader".
        if (text) seaShader_ = r.BuildShader(file, text.value(), &error);
        // BuildShader was not called in this case, so the message has to come from the read.
        if (!text) error = text.error().message;
        if (!seaShader_) engine::Log::Warning("render_demo: sea shader: " + error);
    }

    // `t` drives the rocking, spray and shots; `scroll` is a separate distance in pattern tiles,
    // so the water's speed can change without touching the rest. The sea and hulls are submitted
    // first and the blended effects last.
    void Draw3D(float t, float scroll) {
        engine::DrawMaterial sea;
        sea.shader = engine::DrawShader::Unlit;
        sea.custom = seaShader_;
        sea.color = Rgb(0.06f, 0.42f, 0.60f);
        // These property names are looked up by text, so they have to stay exactly as the sea
        // shader spells them.
        sea.SetFloat("Vector1_10DBD072", scroll)
            .SetFloat("_TileSize", 8)
            .SetFloat("_WaveHeight", 0.12f);
        sea.SetColor("_DeepColor", Rgb(0.04f, 0.30f, 0.52f));
        sea.SetColor("_ShallowColor", Rgb(0.07f, 0.56f, 0.70f));
        sea.SetColor("_FoamColor", Rgb(0.86f, 0.97f, 1.0f));
        r_.DrawMesh(
            seaMesh_,
            glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 30.0f}), {70.0f, 1.0f, 110.0f}),
            sea);
        DrawPlayerShip(t);
        // The last argument is the phase of the rocking; different values keep the two enemies
        // from moving in step.
        DrawEnemy(t, {kLaneX[0], 0.0f, 13.5f}, 0.3f);
        DrawEnemy(t, {kLaneX[2], 0.0f, 19.0f}, 1.7f);
        DrawEffects(t);
    }

private:
    // Draws one single-coloured part with the default shader. Hulls, cabins and guns all go
    // through here, while the sea and the contact shadows set up their own materials.
    void Mesh(engine::MeshId mesh, const glm::mat4& model, glm::vec4 color, float flatness = 0.6f) {
        DrawMaterial m;
        m.color = color;
        m.SetFloat(engine::kFlatnessProperty, flatness);
        r_.DrawMesh(mesh, model, m);
    }

    // The pose of a floating hull: a small rise and fall, a roll about Z and a weaker pitch about
    // X. The three sines run at different rates, so the motion does not look like one short loop.
    // `amount` is in degrees: 1.2 gives a roll of up to 1.2 and a pitch of up to 0.72 either way,
    // while the rise stays at 0.05 whatever the amount.
    static glm::mat4 Rocking(glm::vec3 at, float t, float phase, float amount) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f),
                                     at + glm::vec3(0, 0.05f * std::sin(t * 1.3f + phase), 0));
        // Turning after the translation makes the hull rock about its own origin and not about the
        // centre of the world.
        m = glm::rotate(m, glm::radians(amount * std::sin(t * 1.1f + phase)), glm::vec3(0, 0, 1));
        return glm::rotate(m, glm::radians(amount * 0.6f * std::sin(t * 0.9f + phase * 2.0f)),
                           glm::vec3(1, 0, 0));
    }

    // A soft dark patch on the water under a hull: two translucent discs, the wider one fainter.
    void ContactShadow(glm::vec3 at, glm::vec2 size) {
        DrawMaterial m;
        m.shader = engine::DrawShader::Unlit;
        // Where the discs overlap, their opacities add up: two layers of 0.16 cover 1 - 0.84 *
        // 0.84, about 0.29, while the rim outside the smaller disc stays at 0.16.
        for (float grow : {1.25f, 1.08f}) {
            m.color = Rgb(0.02f, 0.12f, 0.22f, 0.16f);
            // Built from the plain position, not from Rocking, so the patch lies flat while the
            // hull above it tilts. The small lift keeps it off the sea plane at height 0.
            r_.DrawMesh(cylinder_,
                        glm::scale(glm::translate(glm::mat4(1.0f), at + glm::vec3(0, 0.13f, 0)),
                                   {size.x * grow, 0.01f, size.y * grow}),
                        m);
        }
    }

    void DrawPlayerShip(float t) {
        ContactShadow({0.0f, 0.0f, 0.0f}, {9.0f, 2.6f});
        // Every part below is placed through this one matrix, so the hull, deck, cabins and guns
        // rock as a single body.
        const Part ship{Rocking({0.0f, 0.0f, 0.0f}, t, 0.0f, 0.8f)};
        const glm::vec4 hull = Rgb(0.42f, 0.53f, 0.66f);
        const glm::vec4 deck = Rgb(0.76f, 0.64f, 0.48f);
        const glm::vec4 white = Rgb(0.93f, 0.94f, 0.96f);
        // Waterline band, hull, then rounded ends made of upright cylinders.
        Mesh(box_, ship.Place({0, -0.05f, 0}, {6.8f, 0.35f, 2.25f}), Rgb(0.70f, 0.22f, 0.20f));
        // The end cylinders are centred at x = -3.4 and 3.4, half of the box's 6.8, so that they
        // round off its ends. The hull and deck layers repeat the same positions and have to
        // follow any change of length.
        Mesh(cylinder_, ship.Place({-3.4f, -0.05f, 0}, {2.2f, 0.35f, 2.2f}),
             Rgb(0.70f, 0.22f, 0.20f));
        Mesh(cylinder_, ship.Place({3.4f, -0.05f, 0}, {2.2f, 0.35f, 2.2f}),
             Rgb(0.70f, 0.22f, 0.20f));
        Mesh(box_, ship.Place({0, 0.45f, 0}, {6.8f, 0.7f, 2.2f}), hull);
        Mesh(cylinder_, ship.Place({-3.4f, 0.45f, 0}, {2.2f, 0.7f, 2.2f}), hull);
        Mesh(cylinder_, ship.Place({3.4f, 0.45f, 0}, {2.2f, 0.7f, 2.2f}), hull);
        // Deck planking inset from the hull's edge.
        Mesh(box_, ship.Place({0, 0.82f, 0}, {6.8f, 0.06f, 1.9f}), deck);
        Mesh(cylinder_, ship.Place({-3.4f, 0.82f, 0}, {1.9f, 0.06f, 1.9f}), deck);
        Mesh(cylinder_, ship.Place({3.4f, 0.82f, 0}, {1.9f, 0.06f, 1.9f}), deck);
        // Cabins between the guns: white walls, a pale roof, windows facing the camera.
        for (float x : {-1.15f, 1.15f}) {
            // The cabins stand at 1.15 either side of the middle, halfway between the centre gun
            // at 0 and the outer guns at 2.3.
            Mesh(box_, ship.Place({x, 1.12f, -0.3f}, {0.95f, 0.56f, 0.85f}), white);
            Mesh(box_, ship.Place({x, 1.43f, -0.3f}, {1.05f, 0.08f, 0.95f}),
                 Rgb(0.72f, 0.78f, 0.84f));
            for (float wx : {-0.25f, 0.0f, 0.25f})
                Mesh(box_, ship.Place({x + wx, 1.18f, -0.73f}, {0.14f, 0.16f, 0.02f}),
                     Rgb(0.18f, 0.30f, 0.44f));
        }
        // Three guns, one per lane, turned toward their lane's target.
        const float aim[3] = {-4.0f, 0.0f, 6.0f};
        // Gun positions are in the ship's space, so they take part in its rocking. Only the middle
        // gun is drawn at the larger size.
        for (int lane = 0; lane < 3; ++lane)
            DrawGun(ship, {kLaneX[lane], 0.85f, 0.25f}, aim[lane], lane == 1);
    }

    // Draws a fixed base and a turret that turns on it. `yaw` is in degrees, and a positive one
    // swings the barrels from +Z toward +X. The factor `s` multiplies the turret's offsets as well
    // as its sizes, so the larger gun keeps its proportions and its parts stay joined.
    void DrawGun(const Part& ship, glm::vec3 at, float yaw, bool big) {
        const float s = big ? 1.2f : 1.0f;
        const glm::vec4 metal = Rgb(0.36f, 0.42f, 0.50f);
        const glm::vec4 metalDark = Rgb(0.22f, 0.26f, 0.32f);
        Mesh(cylinder_, ship.Place(at + glm::vec3(0, 0.08f, 0), glm::vec3(1.05f, 0.16f, 1.05f) * s),
             metalDark);
        // A second parent space on top of the ship's: parts placed through it get the yaw and the
        // rocking together. The base above is placed through `ship` and does not turn.
        const Part turret{glm::rotate(glm::translate(ship.parent, at + glm::vec3(0, 0.16f * s, 0)),
                                      glm::radians(yaw), glm::vec3(0, 1, 0))};
        Mesh(cylinder_, turret.Place({0, 0.17f * s, 0}, glm::vec3(0.85f, 0.34f, 0.85f) * s), metal,
             0.3f);
        Mesh(sphere_, turret.Place({0, 0.34f * s, -0.05f}, glm::vec3(0.8f, 0.5f, 0.8f) * s), metal,
             0.5f);
        // Two mirrored barrels, each with a thicker piece at the muzzle.
        for (float side : {-0.13f, 0.13f}) {
            Mesh(box_,
                 turret.Place({side * s, 0.36f * s, 0.6f * s}, glm::vec3(0.12f, 0.12f, 0.95f) * s),
                 metalDark);
            Mesh(box_,
                 turret.Place({side * s, 0.36f * s, 1.06f * s}, glm::vec3(0.17f, 0.17f, 0.14f) * s),
                 metalDark);
        }
    }

    // Draws an enemy centred on `at`, its length along Z. `phase` shifts only the rocking; the
    // contact shadow stays level.
    void DrawEnemy(float t, glm::vec3 at, float phase) {
        ContactShadow(at + glm::vec3(0, 0, 0.1f), {2.0f, 4.4f});
        const Part ship{Rocking(at, t, phase, 1.2f)};
        const glm::vec4 red = Rgb(0.86f, 0.24f, 0.20f);
        const glm::vec4 redDark = Rgb(0.50f, 0.12f, 0.12f);
        const glm::vec4 white = Rgb(0.94f, 0.92f, 0.90f);
        // The bow points at the player (-Z): a box turned 45 degrees makes the wedge.
        Mesh(box_, ship.Place({0, -0.05f, 0.3f}, {1.7f, 0.3f, 3.2f}), Rgb(0.25f, 0.22f, 0.26f));
        Mesh(box_, ship.Place({0, 0.35f, 0.3f}, {1.6f, 0.7f, 3.2f}), red);
        // The diagonal of a 1.13 square is about 1.6, the width of the hull, so the turned box
        // meets the sides without a step. Its centre at -1.3 is the hull's front edge: 0.3 - 3.2 /
        // 2.
        Mesh(box_, ship.Place({0, 0.35f, -1.3f}, {1.13f, 0.7f, 1.13f}, 45.0f), red);
        Mesh(box_, ship.Place({0, 0.72f, 0.3f}, {1.4f, 0.05f, 3.0f}), redDark);
        Mesh(box_, ship.Place({0, 0.72f, -1.3f}, {0.95f, 0.05f, 0.95f}, 45.0f), redDark);
        Mesh(box_, ship.Place({0, 1.05f, 1.1f}, {1.0f, 0.6f, 1.0f}), white);
        Mesh(box_, ship.Place({0, 1.4f, 1.1f}, {1.1f, 0.1f, 1.1f}), redDark);
        // The window strip sits at z = 0.58, just in front of the cabin's face at 1.1 - 0.5 = 0.6,
        // so it is not hidden inside the wall.
        Mesh(box_, ship.Place({0, 1.1f, 0.58f}, {0.7f, 0.14f, 0.02f}), Rgb(0.20f, 0.25f, 0.35f));
        Mesh(cylinder_, ship.Place({0, 1.6f, 1.4f}, {0.25f, 0.5f, 0.25f}),
             Rgb(0.25f, 0.22f, 0.26f));
        // Forward gun facing the player.
        Mesh(cylinder_, ship.Place({0, 0.85f, -0.5f}, {0.7f, 0.2f, 0.7f}), Rgb(0.30f, 0.28f, 0.32f),
             0.3f);
        Mesh(sphere_, ship.Place({0, 0.98f, -0.5f}, {0.6f, 0.4f, 0.6f}), Rgb(0.36f, 0.33f, 0.38f));
        Mesh(box_, ship.Place({0, 1.0f, -1.05f}, {0.12f, 0.12f, 0.9f}), Rgb(0.22f, 0.2f, 0.24f));
    }

    // Computes every particle afresh from `t` and its index. They are gathered in two lists
    // because the blend mode belongs to a whole DrawParticles call: foam is alpha blended, glowing
    // shots are additive.
    void DrawEffects(float t) {
        // Wakes: foam trailing behind each ship's stern, widening and fading with distance.
        std::vector<engine::Particle> foam;
        // `dir` is the direction along Z in which the foam trails. Halfway along the wake of an
        // enemy, at i = 7 of 14, k is 0.5: the puffs lie 1.4 to either side and 2.5 behind the
        // stern, with size 0.9 and opacity 0.375.
        auto wake = [&](glm::vec3 stern, float dir, float width, int count, float seed) {
            for (int i = 0; i < count; ++i) {
                const float k = static_cast<float>(i) / static_cast<float>(count);
                // Shared by both sides, so the pair of puffs sways together. The seed makes the
                // two wakes differ.
                const float wobble = std::sin(seed + static_cast<float>(i) * 2.3f + t * 3.0f);
                for (float side : {-1.0f, 1.0f}) {
                    const glm::vec3 p =
                        stern + glm::vec3(side * (width * 0.5f + k * 1.6f) + wobble * 0.08f, 0.15f,
                                          dir * k * 5.0f);
                    foam.push_back({p, 0.55f + k * 0.7f, {1.0f, 1.0f, 1.0f, 0.75f * (1.0f - k)}});
                }
            }
        };
        // The sterns lie 1.9 behind the enemies' positions in Draw3D, 13.5 and 19.0, which is
        // where their hull boxes end. Moving an enemy means moving its wake as well.
        wake({kLaneX[0], 0.0f, 15.4f}, 1.0f, 1.2f, 14, 0.0f);
        wake({kLaneX[2], 0.0f, 20.9f}, 1.0f, 1.2f, 14, 1.0f);
        // Spray along the player's hull, scattered so it does not read as a row of beads.
        auto hash = [](int i) {
            return std::fmod(std::sin(static_cast<float>(i) * 12.9898f) * 43758.545f, 1.0f);
        };
        for (int i = 0; i < 40; ++i) {
            const float x = -4.4f + 8.8f * std::abs(hash(i));
            // Every third droplet goes to the -Z side, which gives 14 of the 40 there and 26 on
            // the other.
            const float side = i % 3 == 0 ? -1.0f : 1.0f;
            const float bob = 0.5f + 0.5f * std::sin(t * 4.0f + static_cast<float>(i) * 1.7f);
            // The offsets 100, 200 and 300 draw further numbers for the same droplet, so its
            // distance, size and opacity do not depend on one another.
            const float out = 0.2f * std::abs(hash(i + 100)) + 0.1f * bob;
            foam.push_back({{x, 0.1f, side * (1.15f + out)},
                            0.25f + 0.35f * std::abs(hash(i + 200)) + 0.15f * bob,
                            {1, 1, 1, 0.35f + 0.3f * std::abs(hash(i + 300))}});
        }
        r_.DrawParticles(foam, engine::ParticleBlend::Alpha, 0.6f);

        // Shots in flight from the right gun toward the far enemy and from the left enemy back.
        std::vector<engine::Particle> glow;
        // Draws one shell that repeats its flight for ever. k runs from 0 to 1 once every 1.25
        // seconds, and the sine lifts the straight path into an arc 1.2 high at the middle.
        // `phase` sets where in the flight it is at time 0.
        auto shot = [&](glm::vec3 from, glm::vec3 to, float phase) {
            const float k = std::fmod(t * 0.8f + phase, 1.0f);
            const glm::vec3 p =
                glm::mix(from, to, k) + glm::vec3(0, std::sin(k * 3.14159f) * 1.2f, 0);
            // A wide orange glow with a small, nearly white core at the same point.
            glow.push_back({p, 0.75f, {1.0f, 0.55f, 0.15f, 0.9f}});
            glow.push_back({p, 0.32f, {1.0f, 0.95f, 0.7f, 1.0f}});
            for (int i = 1; i <= 5; ++i) {
                // Trail points follow at steps of 0.025 of the flight. The clamp to 0 gathers them
                // at the start point just after firing, where they would otherwise lie behind the
                // gun.
                const float kk = std::max(0.0f, k - static_cast<float>(i) * 0.025f);
                // The same path formula as for the shell itself; the two must stay alike or the
                // trail leaves the shell's arc.
                const glm::vec3 q =
                    glm::mix(from, to, kk) + glm::vec3(0, std::sin(kk * 3.14159f) * 1.2f, 0);
                // The trail shrinks and fades with distance: the fifth point has size 0.2 and
                // opacity 0.1.
                glow.push_back({q,
                                0.5f - static_cast<float>(i) * 0.06f,
                                {1.0f, 0.5f, 0.1f, 0.5f - static_cast<float>(i) * 0.08f}});
            }
        };
        shot({kLaneX[2] + 0.1f, 1.4f, 1.6f}, {kLaneX[2], 1.0f, 18.0f}, 0.1f);
        shot({kLaneX[0], 1.2f, 12.3f}, {kLaneX[0] + 0.1f, 1.3f, 1.2f}, 0.3f);
        // Muzzle flash on the middle gun.
        glow.push_back({{kLaneX[1], 1.42f, 1.85f}, 1.1f, {1.0f, 0.6f, 0.2f, 0.7f}});
        // The pale core of the flash. Neither part depends on `t`, so the flash is lit in every
        // frame.
        glow.push_back({{kLaneX[1], 1.42f, 1.85f}, 0.5f, {1.0f, 0.95f, 0.8f, 0.9f}});
        r_.DrawParticles(glow, engine::ParticleBlend::Additive, 0.9f);
    }

    // Not owned; main declares the renderer before the scene, so it is destroyed after it.
    Renderer& r_;
    engine::MeshId box_ = 0, cylinder_ = 0, sphere_ = 0, cone_ = 0, ring_ = 0;
    engine::MeshId seaMesh_ = 0;
    engine::ShaderId seaShader_ = 0;
};

// Lays out the interface in units of a window 960 high; `u` turns them into pixels. Horizontal
// places come from the real width, so the layout stays centred or tied to the right edge in other
// window shapes.
void DrawHud(Renderer& r, glm::ivec2 size) {
    const float u = static_cast<float>(size.y) / 960.0f; // UI scales with the window height
    const float w = static_cast<float>(size.x);
    // For values that have to be whole pixels. In a window 480 high, u is 0.5, so a title size of
    // 52 becomes 26 and an outline of 3 becomes 2.
    auto px = [u](float v) { return static_cast<int>(std::lround(v * u)); };

    engine::TextStyle title;
    title.pixelSize = px(52);
    title.bold = true;
    title.outlineWidth = px(3);
    title.outlineColor = Rgb(0.08f, 0.20f, 0.35f);
    title.shadowOffset = {0.0f, 4.0f * u};
    title.shadowColor = Rgb(0.0f, 0.1f, 0.2f, 0.35f);
    r.DrawText("Level 1", {w * 0.5f, 78.0f * u}, title);

    // Checkpoint row: three points, the first one passed.
    for (int i = 0; i < 3; ++i) {
        // The points are centred 44 units left of the middle, on it, and 44 units right of it.
        const float cx = w * 0.5f + static_cast<float>(i - 1) * 44.0f * u;
        const float d = 22.0f * u;
        // The dark rim goes first, 3 units larger on each side, so that the 22-unit point drawn
        // next covers all but its edge.
        r.DrawRect({cx - d * 0.5f - 3 * u, 130 * u - 3 * u, d + 6 * u, d + 6 * u},
                   Rgb(0.08f, 0.2f, 0.35f, 0.7f), {0, (d + 6 * u) * 0.5f});
        r.DrawRect({cx - d * 0.5f, 130 * u, d, d},
                   i == 0 ? Rgb(1.0f, 0.80f, 0.22f) : Rgb(1, 1, 1, 0.85f), {0, d * 0.5f});
    }

    // Retry button in the top-right corner.
    const float b = 76.0f * u;
    // Measured from the right edge: at 540x960 the button starts at x = 540 - 76 - 22 = 442.
    const engine::ScreenRect button{w - b - 22 * u, 40 * u, b, b};
    // Three layers, back to front: a darker copy 5 units lower as the button's thickness, the
    // face, and a faint highlight over its upper part.
    r.DrawRect({button.x, button.y + 5 * u, b, b}, Rgb(0.10f, 0.28f, 0.48f), {0, 18 * u});
    r.DrawRect(button, Rgb(0.20f, 0.56f, 0.92f), {0, 18 * u});
    r.DrawRect({button.x + 5 * u, button.y + 5 * u, b - 10 * u, b * 0.42f}, Rgb(1, 1, 1, 0.18f),
               {0, 13 * u});
    engine::TextStyle icon;
    icon.pixelSize = px(46);
    icon.bold = true;
    r.DrawText("\xE2\x86\xBB", {button.x + b * 0.5f, button.y + b * 0.5f}, icon); // U+21BB

    // Tutorial hint near the bottom, over the sea below the player's ship; the panel fits the
    // text with even padding.
    engine::TextStyle hint;
    hint.pixelSize = px(28);
    hint.bold = true;
    const char* hintText = "Tap a gun to send a crew";
    // Measured with the same size and weight the text is drawn with, since the panel's width is
    // worked out from it: 28 units of padding on each side.
    const glm::vec2 textSize = r.MeasureText(hintText, hint.pixelSize, true);
    const float panelW = textSize.x + 56 * u, panelH = 64 * u;
    const engine::ScreenRect panel{(w - panelW) * 0.5f, static_cast<float>(size.y) - 120 * u,
                                   panelW, panelH};
    r.DrawRect(panel, Rgb(0.04f, 0.12f, 0.22f, 0.55f), {0, panelH * 0.5f});
    r.DrawText(hintText, {w * 0.5f, panel.y + panelH * 0.5f}, hint);
}

} // namespace

// Returns 2 for refused options, and 1 if the window or renderer cannot be made or the screenshot
// cannot be saved. Window, renderer and scene are created in this order, each using the one
// before, and C++ destroys them in reverse.
int main(int argc, char** argv) {
    Options options;
    if (!demo::ParseDemoOptions(argc, argv, "render_demo", false, &options)) return 2;

    engine::WindowSettings ws;
    ws.title = "Naval Battle - render demo";
    ws.width = options.width;
    ws.height = options.height;
    std::string error;
    auto window = engine::Window::Open(ws, &error);
    if (!window) {
        engine::Log::Error("render_demo: " + error);
        return 1;
    }
    engine::Log::Info("render_demo: " + window->GlVersion());
    engine::RendererSettings rs;
    rs.assetsRoot = NB_ASSETS_DIR;
    auto renderer = Renderer::Create(*window, rs, &error);
    if (!renderer) {
        engine::Log::Error("render_demo: " + error);
        return 1;
    }
    renderer->SetRenderScale(options.renderScale);

    DemoScene scene(*renderer);
    float t = 0.0f, scroll = 0.0f;
    bool ok = true;
    // A negative count runs until the window is closed; a count of 0 draws nothing and goes
    // straight to the statistics.
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        window->PollEvents();
        if (window->QuitRequested()) break;
        // Advanced before drawing, so the first frame shows t = 1/60 and frame N shows N/60,
        // however long the frames really take.
        t += kStep;
        scroll += kSeaSpeed * kStep;

        // Asked for in every frame, so the camera and interface follow a resized window.
        const glm::ivec2 size = window->Size();
        // The max keeps a window of height 0 from causing a division by zero.
        const float aspect = static_cast<float>(size.x) / static_cast<float>(std::max(size.y, 1));
        // Behind and above the player's ship, looking up the lanes.
        const engine::DrawCamera camera = engine::DrawCamera::LookAt(
            {0.0f, 14.5f, -11.5f}, {0.0f, 0.0f, 8.0f}, {0, 1, 0}, 50.0f, aspect, 0.5f, 200.0f);
        renderer->BeginFrame(camera, glm::vec4(renderer->Lighting().fogColor, 1.0f));
        scene.Draw3D(t, scroll);
        renderer->EndScene();
        // Drawn after the 3D scene has ended and laid out from the window's size, not from that of
        // the 3D image.
        DrawHud(*renderer, size);
        // There is a last frame only with a positive --frames, so a screenshot is saved neither in
        // an open-ended run nor when the window is closed early.
        const bool last = options.frames > 0 && frame == options.frames - 1;
        if (last && !options.screenshot.empty()) {
            // Saved before Present, because after a buffer swap the content of the back buffer is
            // no longer defined.
            ok = renderer->SaveScreenshotPNG(options.screenshot);
            if (ok) engine::Log::Info("render_demo: wrote " + options.screenshot);
        }
        renderer->Present();
    }
    const engine::RenderStats& stats = renderer->Stats();
    engine::Log::Info("render_demo: " + std::to_string(stats.drawCalls) + " draw calls, " +
                      std::to_string(stats.triangles) + " triangles, 3D image " +
                      std::to_string(stats.sceneSize.x) + "x" + std::to_string(stats.sceneSize.y));
    return ok ? 0 : 1;
}
