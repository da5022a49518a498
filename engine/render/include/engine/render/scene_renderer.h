#pragma once
// Draws a runtime's live scene through the Renderer once a frame.
//
// What it reads, all in the frame it is drawn: the main camera (engine::Camera), every visible
// MeshRenderer with its materials, every visible SpriteRenderer, the particle world's live
// particles, and the root canvases of the UI. Objects that are inactive in the hierarchy and
// components that are switched off draw nothing.
//
// Conventions: world axes are the engine's (X right, Y up, Z forward, left-handed), which is
// also how the Renderer draws, so world matrices pass through unchanged. The camera's vertical
// field of view, near and far planes come from the component and the aspect from the window,
// so the picture matches the rays the physics casts through the pointer; its clear colour is
// the background and also the colour that distance fog fades to. UI rectangles come from
// RectNode::ScreenRect (screen pixels, origin top left, Y down), the same rectangles the UI
// hit-tests, and are scaled from the platform's screen size to window pixels.
//
// GPU meshes are made once per shape: built-in primitives with default parameters share the
// Renderer's meshes, other parameters and glTF models are built on first use and kept. A
// material's custom shader file is read and built on first use and kept. A model or sprite
// image that cannot be read is logged once and then skipped (models) or drawn as its colour
// (images); a shader file that cannot be read or built is logged once and its materials draw
// with their built-in `shader`.

#include "engine/core/math.h"
#include "engine/io/asset_path.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_node.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class Material;
class Runtime;
struct Mesh;

/// The Renderer's material for a scene material: the built-in shader kind (additive glows use the
/// unlit shader: the mesh passes have no additive blend), "_BaseColor", the other colours (at
/// most DrawMaterial::kMaxColors) and the float properties, those a built-in shader reads
/// first, at most DrawMaterial::kMaxFloats. Its custom program is the SceneRenderer's to set.
DrawMaterial ToDrawMaterial(const Material& material);

/// The Renderer's view of a scene camera on a window of `aspect` = width / height: its node's
/// position and rotation (scale ignored), vertical field of view, near and far planes.
DrawCamera ToDrawCamera(const Camera& camera, float aspect);

/// A UI rectangle in screen pixels (origin top left, Y down, on a screen of `screenSize`) as a
/// Renderer rectangle in window pixels (same origin, on a window of `windowSize`).
ScreenRect UiRectToWindow(const Rect& screenRect, Vec2 screenSize, Vec2 windowSize);

/// Corner radius in window pixels that an image without a sprite is drawn with: a soft
/// rounding that grows with the UI scale, none on a rectangle that spans the whole window
/// width or height (a backdrop or a bar).
float ImageCornerRadius(const ScreenRect& rect, float uiScale, Vec2 windowSize);

/// What the last frame drew, for logs and the debug overlay.
struct SceneDrawStats {
    int meshes = 0;          ///< mesh draws (one per material of each visible mesh renderer)
    int sprites = 0;         ///< sprite renderers drawn
    int particleSystems = 0; ///< particle systems with live particles drawn
    int particles = 0;       ///< billboards drawn
    int uiRects = 0;         ///< image rectangles drawn
    int uiTexts = 0;         ///< text labels drawn
    bool camera = false;     ///< a main camera was found and the 3D pass drawn
};

class SceneRenderer {
public:
    /// Draws with `renderer` (which must outlive it); models and sprite images are read from
    /// `assetsRoot`.
    SceneRenderer(Renderer& renderer, std::filesystem::path assetsRoot);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws the runtime's scene and UI for a window of `windowSize` pixels: BeginFrame through
    /// EndScene and the 2D layer. The frame is left open so a screenshot can be read; the caller
    /// ends it with Renderer::Present.
    void Draw(Runtime& runtime, Vec2 windowSize);

    /// Counters of the last Draw.
    const SceneDrawStats& stats() const { return stats_; }

private:
    using MeshKey = std::tuple<int, std::string, int, int, int, float, bool>;

    MeshId MeshFor(const Mesh& mesh);
    ShaderId ShaderFor(const std::string& shaderFile);
    MeshId SpriteMesh(bool circle);
    TextureId TextureFor(const std::string& sprite);
    void DrawMeshes(Runtime& runtime);
    void DrawParticles(Runtime& runtime);
    void DrawUi(Runtime& runtime, Vec2 windowSize);
    struct UiSpace; // where a canvas's rectangles land in the window
    void DrawCanvas(Canvas& canvas, const UiSpace& space);

    Renderer& renderer_;
    AssetRoot assets_;
    std::map<MeshKey, MeshId> meshes_;
    std::map<std::string, TextureId> textures_; // 0: could not be loaded
    std::map<std::string, ShaderId> shaders_;   // 0: could not be read or built
    MeshId spriteQuad_ = 0, spriteDisc_ = 0;
    std::vector<Particle> particleScratch_;
    SceneDrawStats stats_;
    const Camera* camera_ = nullptr; // the main camera of the frame being drawn
};

} // namespace engine
