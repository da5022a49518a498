/*
 * Draws one frame: the main camera's view of meshes, sprites and particles, then the UI over it.
 * Draw picks the camera, opens the frame, walks the active objects and hands the renderer plain
 * draw structs converted from engine components, then closes the scene before the canvases follow.
 * Models, custom primitives, shaders and sprite images are loaded on first use and kept in maps,
 * where an id of 0 records a failure so that it is logged once. Draw clears stats_ and sets
 * camera_ before the other steps, which add to the counts and, for world canvases, project through
 * that camera. The destructor gives the uploaded ids back.
 */
#include "engine/render/scene_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/particle_world.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/image/image_file.h"
#include "engine/io/log.h"
#include "engine/mesh/gltf_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_input.h"

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

// Outline points of the sprite disc. 40 points stand 9 degrees apart and give 41 vertices a side,
// the centre included.
constexpr int kSpriteDiscSegments = 40;
// Background of a frame without a camera: the UI still draws over it.
constexpr glm::vec4 kNoCameraClear{0.08f, 0.10f, 0.14f, 1.0f};

glm::vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Additive shares the Unlit shader. The return after the switch catches a value outside the enum,
// which then draws as Lit.
DrawShader ShaderOf(MaterialShader shader) {
    switch (shader) {
    case MaterialShader::Lit:
        return DrawShader::Lit;
    case MaterialShader::Unlit:
    case MaterialShader::Additive:
        return DrawShader::Unlit;
    }
    return DrawShader::Lit;
}

/// The float properties each built-in shader reads; they win the material's few float slots.
bool ShaderReads(DrawShader shader, std::string_view name) {
    // ToDrawMaterial ranks floats by this answer, so a built-in shader that starts reading another
    // float needs its name here, or that float may lose its slot to one nobody reads.
    switch (shader) {
    case DrawShader::Lit:
        return name == kFlatnessProperty || name == kEmissionProperty;
    case DrawShader::Unlit:
        return false;
    }
    return false;
}

/// Visits the components of every object that is active in the hierarchy, depth first.
template <class Fn> void ForEachActiveComponent(GameObject& object, Fn& fn) {
    // An inactive object ends the walk for its whole subtree. Active objects are visited before
    // their children, and fn is passed by reference, so one visitor sees them all.
    if (!object.activeInHierarchy()) return;
    for (const auto& c : object.components())
        fn(*c);
    for (const auto& child : object.children())
        ForEachActiveComponent(*child, fn);
}

/// A flat shape in the local XY plane, one unit across, seen from both sides: the front half
/// faces -Z (toward a camera looking along +Z), the back half repeats it facing +Z.
MeshData BuildTwoSidedShape(bool circle) {
    // Each side is a triangle fan around a centre vertex. The two sides share no vertices because
    // their normals differ.
    MeshData m;
    std::vector<glm::vec2> outline;
    if (circle) {
        for (int i = 0; i < kSpriteDiscSegments; ++i) {
            // Angle of point i: with 40 segments, i = 10 is a quarter turn and gives (0, 0.5). The
            // last point is not a copy of the first; the index wrap below closes the circle.
            const float a = 6.2831853f * static_cast<float>(i) / kSpriteDiscSegments;
            outline.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
        }
    } else {
        outline = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    }
    for (float side : {-1.0f, 1.0f}) {
        // Index of this side's centre vertex, to which the fan's indices are relative. For the
        // quad it is 0 for the first side and 5 for the second.
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        m.positions.push_back({0.0f, 0.0f, 0.0f});
        m.normals.push_back({0.0f, 0.0f, side});
        m.uvs.push_back({0.5f, 0.5f});
        for (const glm::vec2& p : outline) {
            m.positions.push_back({p.x, p.y, 0.0f});
            m.normals.push_back({0.0f, 0.0f, side});
            // V runs against Y: the top edge at y = 0.5 gets v = 0 and the bottom edge at y = -0.5
            // gets v = 1.
            m.uvs.push_back({p.x + 0.5f, 0.5f - p.y});
        }
        const auto n = static_cast<std::uint32_t>(outline.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            // The modulo joins the last outline point to the first: with n = 4 and i = 3, a is
            // base + 4 and b is base + 1.
            const std::uint32_t a = base + 1 + i, b = base + 1 + (i + 1) % n;
            // (b - a) x (c - a) must point along the face's normal.
            if (side < 0)
                m.indices.insert(m.indices.end(), {base, a, b});
            else
                m.indices.insert(m.indices.end(), {base, b, a});
        }
    }
    return m;
}

// The return after the switch gives centred text for a value outside the enum; ToTextVAlign does
// the same with Middle.
TextAlign ToTextAlign(HorizontalAlign a) {
    switch (a) {
    case HorizontalAlign::Left:
        return TextAlign::Left;
    case HorizontalAlign::Center:
        return TextAlign::Center;
    case HorizontalAlign::Right:
        return TextAlign::Right;
    }
    return TextAlign::Center;
}

TextVAlign ToTextVAlign(VerticalAlign a) {
    switch (a) {
    case VerticalAlign::Top:
        return TextVAlign::Top;
    case VerticalAlign::Middle:
        return TextVAlign::Middle;
    case VerticalAlign::Bottom:
        return TextVAlign::Bottom;
    }
    return TextVAlign::Middle;
}

} // namespace

// Flattens a material into the fixed slots of a draw call. The custom shader id is not set here,
// because finding it may load a file; DrawMeshes adds it.
DrawMaterial ToDrawMaterial(const Material& material) {
    DrawMaterial out;
    out.shader = ShaderOf(material.shader);
    out.color = ToVec4(material.baseColor());
    // Floats the built-in shader reads first, then the others while slots remain: a float no
    // shader declares is ignored when drawing, so dropping it changes nothing on screen. A
    // custom program's reads are known only to the driver, so its floats keep their order.
    const bool custom = material.HasShaderFile();
    // The first pass takes the floats the shader reads, the second the rest. With a custom program
    // the condition holds for all floats in the first pass and for none in the second, so nothing
    // is set twice and the list order stays.
    for (bool read : {true, false})
        for (const Material::NamedFloat& f : material.floats())
            if ((custom || ShaderReads(out.shader, f.name)) == read &&
                out.floatCount < DrawMaterial::kMaxFloats)
                out.SetFloat(f.name, f.value);
    // The base colour already travels in out.color, so it is left out here and does not use up a
    // slot. Colours past the limit are dropped in list order.
    for (const Material::NamedColor& c : material.colors())
        if (c.name != Material::kBaseColor && out.colorCount < DrawMaterial::kMaxColors)
            out.SetColor(c.name, ToVec4(c.value));
    return out;
}

// The aspect comes from the caller because it depends on the window and not on the camera
// component.
DrawCamera ToDrawCamera(const Camera& camera, float aspect) {
    const Transform& t = camera.transform();
    return DrawCamera::Perspective(t.position(), t.rotation(), camera.fieldOfView, aspect,
                                   camera.nearPlane, camera.farPlane);
}

// Scales a rect by the ratio of the two sizes. With a 1000x500 screen and a 2000x1000 window, {10,
// 20, 100, 50} becomes {20, 40, 200, 100}. A screen without area gives a factor of 1 instead of a
// division by zero.
ScreenRect UiRectToWindow(const Rect& r, Vec2 screenSize, Vec2 windowSize) {
    // Both are top-left, Y down; only the pixel grid may differ.
    const Vec2 k = screenSize.x > 0 && screenSize.y > 0 ? windowSize / screenSize : Vec2(1, 1);
    return {r.x * k.x, r.y * k.y, r.width * k.x, r.height * k.y};
}

// Radius in window pixels: 22% of the shorter side, capped at 24 reference pixels. At uiScale 1 a
// 100x40 rect gets 8.8, and a 300x200 rect gets 24 instead of 44. An image that spans the window
// in either direction, to within half a pixel, keeps square corners so that no background shows
// there.
float ImageCornerRadius(const ScreenRect& rect, float uiScale, Vec2 windowSize) {
    if (rect.width >= windowSize.x - 0.5f || rect.height >= windowSize.y - 0.5f) return 0.0f;
    return std::min(0.22f * std::min(rect.width, rect.height), 24.0f * uiScale);
}

// ---------------------------------------------------------------------------------------------

struct SceneRenderer::UiSpace {
    // Tells DrawCanvas how to place a graphic: true projects its corners through camera, false
    // scales its screen rect. The fields marked for one kind of canvas carry no meaning for the
    // other.
    bool world = false;
    Vec2 windowSize{0};
    Vec2 screenSize{0};     ///< screen canvases: the platform's screen
    Vec2 screenToWindow{1}; ///< screen canvases: window pixels per screen pixel
    float uiScale = 1;      ///< window pixels per reference pixel (screen canvases)
    const Camera* camera{}; ///< world canvases: the camera they are seen through
};

SceneRenderer::SceneRenderer(Renderer& renderer, std::filesystem::path assetsRoot)
    : renderer_(renderer), assets_(std::move(assetsRoot)) {}

// The renderer must outlive this object, since the ids are released through it. Zero ids stand for
// failed loads and are skipped. Meshes from PrimitiveMesh never enter meshes_, so they stay with
// the renderer.
SceneRenderer::~SceneRenderer() {
    for (const auto& [key, id] : meshes_)
        if (id) renderer_.ReleaseMesh(id);
    for (const auto& [name, id] : textures_)
        if (id) renderer_.ReleaseTexture(id);
    for (const auto& [name, id] : shaders_)
        if (id) renderer_.ReleaseShader(id);
    if (spriteQuad_) renderer_.ReleaseMesh(spriteQuad_);
    if (spriteDisc_) renderer_.ReleaseMesh(spriteDisc_);
}

// Returns the renderer's id for a mesh component's shape, or 0 when there is nothing to draw.
// There are three routes: a model file, the renderer's shared primitive, or a primitive built here
// for unusual parameters.
MeshId SceneRenderer::MeshFor(const Mesh& mesh) {
    if (mesh.IsModel()) {
        // The -1 stands where a primitive's key has its enum number, and the other parameters are
        // constants, so a model is cached by its asset string alone.
        const MeshKey key{-1, mesh.asset, 0, 0, 0, 0.0f, false};
        if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
        MeshId id = 0;
        Result<std::filesystem::path> path = assets_.Resolve(mesh.asset);
        if (!path) {
            LogContentError(path.error());
        } else {
            Result<MeshData> data = LoadGltfFile(path.value(), assets_.DisplayName(mesh.asset));
            if (data)
                id = renderer_.UploadMesh(data.value());
            else
                LogContentError(data.error());
        }
        meshes_.emplace(key, id); // a failed model is reported once and then draws nothing
        return id;
    }

    // Parameters as the builders take them: 0 (or a negative inner radius) is the default.
    const int segments = mesh.segments >= 3 ? mesh.segments : 0;
    const int rings = mesh.rings >= 2 ? mesh.rings : 0;
    const int subdivisions = mesh.subdivisions >= 1 ? mesh.subdivisions : 0;
    // 0 is a valid inner radius, so "not set" has to be -1 here, unlike the counts above.
    const float inner = mesh.innerRadius >= 0.0f && mesh.innerRadius < 0.5f ? mesh.innerRadius : -1;
    // The cast relies on MeshPrimitive and PrimitiveKind giving the same shape the same number. A
    // shape added or moved in one enum needs the same change in the other.
    const PrimitiveKind kind = static_cast<PrimitiveKind>(static_cast<int>(mesh.primitive));
    bool custom = false;
    // Decides whether the shared primitive will do. A parameter counts only where the shape's
    // builder uses it: rings matter for a sphere and not for a cylinder. A smooth plane with 1
    // subdivision still counts as the default.
    switch (mesh.primitive) {
    case MeshPrimitive::Box:
        break;
    case MeshPrimitive::Cylinder:
        custom = segments || !mesh.smooth;
        break;
    case MeshPrimitive::Sphere:
        custom = segments || rings;
        break;
    case MeshPrimitive::Cone:
        custom = segments;
        break;
    case MeshPrimitive::Plane:
        custom = subdivisions > 1 || !mesh.smooth;
        break;
    case MeshPrimitive::Ring:
        custom = segments || inner >= 0;
        break;
    }
    if (!custom) return renderer_.PrimitiveMesh(kind);

    // The key must contain each parameter that a builder below reads; otherwise two different
    // shapes would share the first one's mesh.
    const MeshKey key{static_cast<int>(mesh.primitive),
                      std::string(),
                      segments,
                      rings,
                      subdivisions,
                      inner,
                      mesh.smooth};
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    MeshData data;
    // A custom shape may have set just one parameter, so the others still need their defaults: a
    // sphere with only rings = 6 is built with 16 segments and 6 rings.
    switch (mesh.primitive) {
    case MeshPrimitive::Box:
        data = BuildBox();
        break;
    case MeshPrimitive::Cylinder:
        data = BuildCylinder(segments ? segments : 16, mesh.smooth);
        break;
    case MeshPrimitive::Sphere:
        data = BuildSphere(segments ? segments : 16, rings ? rings : 10);
        break;
    case MeshPrimitive::Cone:
        data = BuildCone(segments ? segments : 16);
        break;
    case MeshPrimitive::Plane:
        // Not smooth: every triangle on vertices of its own, for a shader that shades each flat.
        data = mesh.smooth ? BuildPlane(subdivisions)
                           : BuildFacetedPlane(subdivisions ? subdivisions : 1);
        break;
    case MeshPrimitive::Ring:
        data = BuildRing(segments ? segments : 32, inner >= 0 ? inner : 0.35f);
        break;
    }
    const MeshId id = renderer_.UploadMesh(data);
    meshes_.emplace(key, id);
    return id;
}

// Returns the program built from a shader file, or 0 if reading or building failed. The 0 is
// cached as well, so a broken file is not read and compiled again for each draw.
ShaderId SceneRenderer::ShaderFor(const std::string& shaderFile) {
    if (auto it = shaders_.find(shaderFile); it != shaders_.end()) return it->second;
    ShaderId id = 0;
    Result<std::string> text = assets_.ReadText(shaderFile);
    if (!text) {
        LogContentError(text.error());
    } else {
        std::string error;
        id = renderer_.BuildShader(assets_.DisplayName(shaderFile), text.value(), &error);
        if (!id)
            Log::Error("shader " + error +
                       " (line numbers are the file's); its materials draw "
                       "with their built-in \"shader\" until the file is fixed");
    }
    shaders_.emplace(shaderFile, id); // reported once; the materials keep their fallback
    return id;
}

MeshId SceneRenderer::SpriteMesh(bool circle) {
    // A reference to the member, so the upload below is stored for later calls. The disc and the
    // quad are each created when first needed.
    MeshId& id = circle ? spriteDisc_ : spriteQuad_;
    if (!id) id = renderer_.UploadMesh(BuildTwoSidedShape(circle));
    return id;
}

// Returns the texture of a sprite image, or 0 when its path does not resolve, the file does not
// load or no texture was made. DrawCanvas passes a 0 on to DrawRect without a special case.
TextureId SceneRenderer::TextureFor(const std::string& sprite) {
    if (auto it = textures_.find(sprite); it != textures_.end()) return it->second;
    TextureId id = 0;
    Result<std::filesystem::path> path = assets_.Resolve(sprite);
    if (!path) {
        LogContentError(path.error());
    } else {
        ImageRgba8 image;
        std::string error;
        if (LoadImageFile(path.value(), &image, &error))
            id = renderer_.CreateTexture(image);
        else
            Log::Error("sprite image " + assets_.DisplayName(sprite) + " not drawn: " + error +
                       "; the image shows its colour instead");
    }
    textures_.emplace(sprite, id); // reported once; a failed image keeps drawing its colour
    return id;
}

// The order matters: lighting is set before BeginFrame, scene draws lie between BeginFrame and
// EndScene, and the UI comes last so that it covers the scene.
void SceneRenderer::Draw(Runtime& runtime, Vec2 windowSize) {
    stats_ = {};
    camera_ = Camera::Main(runtime);
    // A window without height would divide by zero, so it counts as square.
    const float aspect = windowSize.y > 0 ? windowSize.x / windowSize.y : 1.0f;
    if (camera_) {
        const DrawCamera view = ToDrawCamera(*camera_, aspect);
        // Far things fade into the background colour, so the horizon shows no seam.
        SceneLighting lighting = renderer_.Lighting();
        const glm::vec4 background = ToVec4(camera_->clearColor);
        // Compares the colour without its alpha and touches the renderer's lighting only on a
        // change. The other lighting values are written back as they were read.
        if (lighting.fogColor != glm::vec3(background)) {
            lighting.fogColor = glm::vec3(background);
            renderer_.SetLighting(lighting);
        }
        renderer_.BeginFrame(view, background);
        stats_.camera = true;
        DrawMeshes(runtime);
        DrawParticles(runtime);
    } else {
        // The frame is opened even without a camera, so that EndScene keeps its partner and screen
        // canvases can still draw.
        renderer_.BeginFrame(DrawCamera{}, kNoCameraClear);
    }
    renderer_.EndScene();
    DrawUi(runtime, windowSize);
}

// Submits mesh and sprite components in hierarchy order. The walk checks that objects are active
// and the visitor checks that components are enabled; a return inside the visitor skips one
// component, not the rest of the walk.
void SceneRenderer::DrawMeshes(Runtime& runtime) {
    auto visit = [&](Component& c) {
        if (!c.enabled()) return;
        if (auto* mr = ComponentAs<MeshRenderer>(&c)) {
            if (!mr->IsVisible()) return;
            const glm::mat4 model = mr->transform().LocalToWorld();
            // One sub-mesh a shape: further materials draw over it again, as extra passes.
            for (const Material& m : mr->materials()) {
                DrawMaterial dm = ToDrawMaterial(m);
                // Tested before the shader and mesh lookups, so a fully transparent material
                // causes no file to be loaded.
                if (dm.color.w <= 0.0f) continue;
                if (m.HasShaderFile()) dm.custom = ShaderFor(m.shaderFile);
                const MeshId id = MeshFor(mr->mesh);
                if (!id) continue;
                renderer_.DrawMesh(id, model, dm);
                // Counts draw calls, not objects: a renderer with two visible materials adds 2.
                ++stats_.meshes;
            }
        } else if (auto* sr = ComponentAs<SpriteRenderer>(&c)) {
            if (!sr->IsVisible() || sr->color.a <= 0.0f) return;
            DrawMaterial dm;
            dm.shader = DrawShader::Unlit;
            dm.color = ToVec4(sr->color);
            // Sprites belong to the blended pass, after opaque meshes, back to front.
            dm.color.w = std::min(dm.color.w, 0.999f);
            // The size is multiplied on the right, so it stretches the one-unit shape in local
            // space before the object's own scale, rotation and position apply. A size of 2 by 3
            // under a transform scale of 2 covers 4 by 6 world units.
            const glm::mat4 model =
                glm::scale(sr->transform().LocalToWorld(), glm::vec3(sr->size.x, sr->size.y, 1.0f));
            renderer_.DrawMesh(SpriteMesh(sr->shape == SpriteShape::Circle), model, dm);
            ++stats_.sprites;
        }
    };
    for (const auto& root : runtime.scene().roots())
        ForEachActiveComponent(*root, visit);
}

// Makes one draw call per system, because blend mode and softness belong to the system and not to
// its particles.
void SceneRenderer::DrawParticles(Runtime& runtime) {
    const ParticleWorld* world = runtime.FindService<ParticleWorld>();
    if (!world) return;
    world->ForEachDrawable([&](const ParticleSystem& system) {
        const ParticleView view = system.View();
        // The buffer is a member so that its memory is reused from system to system. It must be
        // cleared first, or the previous system's particles would be drawn again.
        particleScratch_.clear();
        for (std::size_t i = 0; i < view.positions.size(); ++i) {
            // Positions, colours and sizes are parallel arrays: index i means the same particle in
            // all three, so colours and sizes must be at least as long as positions.
            const Color& c = view.colors[i];
            if (c.a <= 0.0f) continue;
            Particle p;
            // The w of 1 makes the matrix's translation apply to the position.
            p.position = glm::vec3(view.toWorld * glm::vec4(view.positions[i], 1.0f));
            p.size = view.sizes[i] * view.sizeScale;
            p.color = ToVec4(c);
            particleScratch_.push_back(p);
        }
        // A system whose particles are all transparent is neither drawn nor counted.
        if (particleScratch_.empty()) return;
        renderer_.DrawParticles(particleScratch_,
                                system.blend == ParticleBlendMode::Additive
                                    ? ParticleBlend::Additive
                                    : ParticleBlend::Alpha,
                                system.softness);
        ++stats_.particleSystems;
        stats_.particles += static_cast<int>(particleScratch_.size());
    });
}

// Draws world canvases first and screen canvases after them, in the order UiInput lists them.
// Without that service there is no UI.
void SceneRenderer::DrawUi(Runtime& runtime, Vec2 windowSize) {
    const UiInput* input = runtime.FindService<UiInput>();
    if (!input) return;
    const std::vector<Canvas*> canvases = input->Canvases();
    // World canvases lie in the scene, so they go under every screen canvas; the farthest first.
    std::vector<std::pair<float, Canvas*>> world;
    // A window without area (minimised on some systems) has no screen to project onto.
    if (camera_ && windowSize.x > 0 && windowSize.y > 0) {
        for (Canvas* c : canvases) {
            if (c->mode != CanvasMode::World) continue;
            // The z of the projected point serves as distance along the view. It is taken at the
            // canvas position, so the whole canvas sorts by that one point.
            const float depth =
                camera_->WorldToScreenPoint(c->transform().position(), windowSize).z;
            if (depth > camera_->nearPlane) world.emplace_back(depth, c);
        }
        // Depths of 5, 20 and 10 are drawn as 20, 10, 5. The stable sort keeps canvases of equal
        // depth in list order, so they do not swap from frame to frame.
        std::stable_sort(world.begin(), world.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    UiSpace space;
    space.windowSize = windowSize;
    space.camera = camera_;
    space.world = true;
    for (const auto& [depth, canvas] : world)
        DrawCanvas(*canvas, space);
    space.world = false;
    space.screenSize = runtime.platform().ScreenSize();
    // Window pixels per screen pixel (1 unless the drawable and the screen differ).
    const ScreenRect unit = UiRectToWindow({0, 0, 1, 1}, space.screenSize, windowSize);
    // The mapped 1x1 rect has the two scale factors as its width and height: a window with twice
    // the screen's pixels each way gives {2, 2}.
    space.screenToWindow = {unit.width, unit.height};
    for (Canvas* c : canvases) {
        if (c->mode != CanvasMode::Screen) continue;
        // Set per canvas, since each has its own factor: 1.5 window-independent units times 2
        // window pixels per screen pixel gives 3.
        space.uiScale = c->ScaleFactor() * space.screenToWindow.y;
        DrawCanvas(*c, space);
    }
}

// Draws a canvas's graphics in the order CollectGraphics returns them, so a later one covers an
// earlier one. Both kinds of canvas are reduced to a window rect and two scales, after which
// images and labels share one path.
void SceneRenderer::DrawCanvas(Canvas& canvas, const UiSpace& space) {
    std::vector<UiGraphic*> graphics;
    canvas.CollectGraphics(graphics);
    for (UiGraphic* g : graphics) {
        RectNode* node = g->rectNode();
        if (!node) continue;
        const glm::vec4 color = ToVec4(g->DrawColor());
        if (color.w <= 0.0f) continue;

        ScreenRect rect;
        float pixelsPerUnit = 1; // window pixels per world unit of the graphic's height
        float uiScale = space.uiScale;
        if (space.world) {
            const std::array<Vec3, 4> corners = node->WorldCorners();
            // The bounds start inverted, so the first corner replaces both.
            glm::vec2 lo(1e30f), hi(-1e30f);
            std::array<glm::vec2, 4> onScreen{};
            bool visible = true;
            for (std::size_t i = 0; i < 4; ++i) {
                const Vec3 p = space.camera->WorldToScreenPoint(corners[i], space.windowSize);
                // One corner at or before the near plane drops the whole graphic, because a point
                // there has no usable place on the screen and would distort the bounds.
                if (p.z <= space.camera->nearPlane) visible = false;
                onScreen[i] = {p.x, p.y};
                lo = glm::min(lo, onScreen[i]);
                hi = glm::max(hi, onScreen[i]);
            }
            if (!visible) continue;
            // The upright box around the projected corners. A world graphic seen at an angle is
            // therefore drawn unrotated and unslanted, at the size of that box.
            rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            // The edge from corner 0 to corner 1 gives the scale: 2 world units that cover 100
            // window pixels make 50 pixels per unit. An edge without length leaves the scale at 1.
            const float worldHeight = glm::length(corners[1] - corners[0]);
            if (worldHeight > 0)
                pixelsPerUnit = glm::length(onScreen[1] - onScreen[0]) / worldHeight;
            // Converts from world units to the canvas's own units: 50 pixels per world unit on a
            // canvas scaled to 0.01 gives 0.5. The absolute value keeps a mirrored canvas from
            // producing a negative radius.
            uiScale = pixelsPerUnit * std::abs(canvas.transform().lossyScale().y);
        } else {
            rect = UiRectToWindow(node->ScreenRect(), space.screenSize, space.windowSize);
            pixelsPerUnit = space.screenToWindow.y;
        }
        if (rect.width <= 0 && rect.height <= 0) continue;

        if (auto* image = ComponentAs<Image>(g)) {
            RectStyle style;
            if (image->sprite.empty())
                style.cornerRadius = ImageCornerRadius(rect, uiScale, space.windowSize);
            else
                style.texture = TextureFor(image->sprite);
            renderer_.DrawRect(rect, color, style);
            ++stats_.uiRects;
        } else if (auto* label = ComponentAs<TextLabel>(g)) {
            if (label->text.empty()) continue;
            // Rounded to whole pixels: a font size of 18.4 at scale 1.5 is 27.6 and becomes 28.
            const int pixels =
                static_cast<int>(std::lround(label->ScreenFontSize() * pixelsPerUnit));
            if (pixels < 4) continue; // too small to read; also keeps far world labels cheap
            TextStyle style;
            style.pixelSize = pixels;
            style.color = color;
            style.bold = label->bold;
            style.align = ToTextAlign(label->horizontalAlign);
            style.valign = ToTextVAlign(label->verticalAlign);
            // A soft drop shadow keeps text readable over a bright scene; bold text also gets a
            // thin dark outline, the look of the game's titles and counters.
            style.shadowOffset = {0.0f, std::max(1.0f, 0.06f * static_cast<float>(pixels))};
            // The shadow's alpha follows the text's, so both fade together: text at 0.5 has a
            // shadow at 0.175.
            style.shadowColor = {0.0f, 0.08f, 0.16f, 0.35f * color.w};
            if (label->bold && label->outlineWidth > 0) {
                // The outline width is a fraction of the font size: 0.05 at 40 pixels gives 2.
                // Small text would round to 0, so 1 pixel is the least.
                style.outlineWidth =
                    std::max(1, static_cast<int>(
                                    std::lround(label->outlineWidth * static_cast<float>(pixels))));
                style.outlineColor = ToVec4(label->outlineColor);
                style.outlineColor.w *= color.w;
            }
            // The anchor starts at the centre and moves to the edge the text is aligned to,
            // matching the alignment in style. For x = 100 and width = 200 it is 100 for left, 200
            // for centre and 300 for right.
            glm::vec2 at{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
            if (style.align == TextAlign::Left) at.x = rect.x;
            if (style.align == TextAlign::Right) at.x = rect.x + rect.width;
            if (style.valign == TextVAlign::Top) at.y = rect.y;
            if (style.valign == TextVAlign::Bottom) at.y = rect.y + rect.height;
            renderer_.DrawText(label->text, at, style);
            ++stats_.uiTexts;
        }
    }
}

} // namespace engine
