#pragma once
// The drawing layer the scene-side renderer calls once a frame.
//
// A frame runs: BeginFrame (camera, clear colour) -> DrawMesh / DrawParticles, in any order ->
// EndScene -> DrawRect / DrawText -> Present. The 3D calls are queued and drawn at EndScene:
// opaque front to back (built-in programs, then custom ones), then blended back to front, then
// particles. At render scale 1 without multisampling they draw straight into the window;
// otherwise into an off-screen image of window size x render scale that is then stretched onto
// the window with linear filtering. Every 3D fragment shader darkens its own colour toward the
// corners (the vignette), so no pass over the finished picture is needed. The 2D calls are drawn
// after it at full window resolution, in call order.
//
// World axes follow the engine: X right, Y up, Z forward (left-handed); a camera looks along its
// own +Z. Screen coordinates are window pixels, origin top-left, Y down. Colours are RGBA in
// 0..1. Needs the surface's GL ES 3.0 context to be current for its whole life.

#include "engine/image/png_image.h"
#include "engine/mesh/mesh_data.h"
#include "engine/render/draw_material.h"
#include "engine/render/render_surface.h"

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Handle of a texture created by the renderer; 0 = none (plain white).
using TextureId = std::uint32_t;

/// View and projection of the 3D pass.
struct DrawCamera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};

    /// A perspective camera at `position` turned by `rotation` (it looks along its rotated +Z);
    /// `fovYDegrees` is the vertical field of view, distances in world units.
    static DrawCamera Perspective(const glm::vec3& position, const glm::quat& rotation,
                                  float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// A perspective camera at `eye` looking at `target` with `up` kept upward on screen.
    static DrawCamera LookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up,
                             float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// World position of the camera.
    glm::vec3 Position() const;
};

/// The light of the 3D pass: one sun, a sky/ground ambient and distance fog.
struct SceneLighting {
    glm::vec3 toLight{-0.45f, 0.85f, -0.30f};     ///< direction toward the sun (normalised on use)
    glm::vec3 lightColor{0.95f, 0.90f, 0.80f};    ///< sun colour and strength
    glm::vec3 ambientSky{0.40f, 0.48f, 0.58f};    ///< ambient from above (also the rim tint)
    glm::vec3 ambientGround{0.18f, 0.21f, 0.26f}; ///< ambient from below
    glm::vec3 fogColor{0.60f, 0.80f, 0.90f};      ///< colour far things fade to
    float fogStart = 35.0f;                       ///< world units from the camera
    float fogEnd = 110.0f;                        ///< world units from the camera
};

/// One billboard particle (layout matches the GPU instance buffer).
struct Particle {
    glm::vec3 position{0.0f}; ///< world centre
    float size = 1.0f;        ///< world units across
    glm::vec4 color{1.0f};    ///< RGBA; alpha fades it
};

/// How a particle batch is blended over the scene.
enum class ParticleBlend {
    Alpha,    ///< smoke, spray
    Additive, ///< sparks, muzzle flashes, glows
};

/// A rectangle in window pixels, origin top-left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// Options of a 2D rectangle.
struct RectStyle {
    TextureId texture = 0;                ///< 0 = plain colour
    float cornerRadius = 0.0f;            ///< pixels; 0 = square corners
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; ///< texture region (u0, v0, u1, v1), v down
};

/// Horizontal placement of text relative to its anchor point.
enum class TextAlign { Left, Center, Right };
/// Vertical placement of text relative to its anchor point.
enum class TextVAlign { Top, Middle, Bottom };

/// How a string is drawn.
struct TextStyle {
    int pixelSize = 32; ///< font size in pixels (the em height)
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool bold = false;
    int outlineWidth = 0; ///< pixels; 0 = none
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f}; ///< pixels; zero = no shadow
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
};

/// Renderer set-up.
struct RendererSettings {
    int msaaSamples = 4;       ///< multisampling of the 3D pass (clamped to the driver's max)
    bool softwareMsaa = false; ///< keep multisampling on a software rasteriser too
    /// Widest width / height of the game's picture: a wider window shows the game centred with
    /// dark bars left and right (a portrait game on a landscape display); 0 fills any window.
    float maxAspect = 0.75f;
    float vignette = 0.22f; ///< darkening toward the corners, 0 (or below) = none
    /// The fonts; relative paths are read from `assetsRoot`, whose fonts/ folder ships them
    /// (with their licence), so text looks the same on every platform.
    std::string fontPath = "fonts/DejaVuSans.ttf";
    std::string boldFontPath = "fonts/DejaVuSans-Bold.ttf";
    std::filesystem::path assetsRoot = "assets";
};

/// Counters of the last frame, for benchmarks and the debug overlay.
struct RenderStats {
    int drawCalls = 0;
    long long triangles = 0;
    int particles = 0;
    glm::ivec2 sceneSize{0}; ///< pixels of the off-screen 3D image
};

class Renderer {
public:
    /// Creates the renderer on the surface's context: programs, built-in meshes, fonts. Returns
    /// null with one line in `error` if a program does not build; missing fonts only disable text
    /// (logged once). The surface must outlive the renderer.
    static std::unique_ptr<Renderer> Create(RenderSurface& window, const RendererSettings& settings,
                                            std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Resources ----------------------------------------------------------------------------

    /// Uploads a mesh (copied); a non-empty name lets FindMesh return it later.
    MeshId UploadMesh(const MeshData& mesh, std::string_view name = {});
    /// Id of a mesh uploaded under `name`, 0 if none.
    MeshId FindMesh(std::string_view name) const;
    /// The built-in mesh of a primitive (unit-sized, centred; see mesh_data.h).
    MeshId PrimitiveMesh(PrimitiveKind kind) const;
    /// Frees a mesh; drawing its id afterwards draws nothing.
    void ReleaseMesh(MeshId id);
    /// Creates an RGBA texture from an image (copied), with linear or nearest filtering.
    TextureId CreateTexture(const ImageRgba8& image, bool linearFilter = true);
    /// Frees a texture; unknown ids are ignored.
    void ReleaseTexture(TextureId id);
    /// Builds a custom program from one GLSL file's text holding both stages (custom_shader.h
    /// says how it is written); `name` starts the error. Returns 0 with one line in `error`
    /// (the stage and the driver's first message) if it does not compile or link.
    ShaderId BuildShader(std::string_view name, std::string_view fileText, std::string* error);
    /// Frees a custom program; unknown ids are ignored, and draws naming it use their fallback.
    void ReleaseShader(ShaderId id);

    // Settings ----------------------------------------------------------------------------

    /// The part of the window the game draws into, in drawable pixels from the top left: the
    /// whole window, or a centred column when the window is wider than maxAspect.
    glm::ivec4 GameArea() const;

    /// Sets the resolution factor of the 3D pass, clamped to 0.25..1; takes effect at the next
    /// BeginFrame.
    void SetRenderScale(float scale);
    /// The render scale in use (after clamping).
    float RenderScale() const;
    /// Replaces the light of the 3D pass.
    void SetLighting(const SceneLighting& lighting);
    /// The light in use.
    const SceneLighting& Lighting() const;

    // The frame ---------------------------------------------------------------------------

    /// Starts a frame: sizes the off-screen image and clears it to `clearColor`.
    void BeginFrame(const DrawCamera& camera, const glm::vec4& clearColor);
    /// Queues a mesh with a model matrix (local to world) and a material.
    void DrawMesh(MeshId mesh, const glm::mat4& model, const DrawMaterial& material);
    /// Queues billboard particles (copied).
    void DrawParticles(std::span<const Particle> particles, ParticleBlend blend,
                       float softness = 0.5f);
    /// Draws the queued 3D work and stretches it onto the window; 2D calls may follow.
    void EndScene();
    /// Draws a 2D rectangle on top of the scene (after EndScene).
    void DrawRect(const ScreenRect& rect, const glm::vec4& color, const RectStyle& style = {});
    /// Draws a string anchored at `position` (window pixels) on top of the scene (after
    /// EndScene). UTF-8.
    void DrawText(std::string_view text, const glm::vec2& position, const TextStyle& style);
    /// Shorthand: text of `pixelSize` in `color`, aligned horizontally, centred vertically.
    void DrawText(std::string_view text, const glm::vec2& position, int pixelSize,
                  const glm::vec4& color, TextAlign align = TextAlign::Center);
    /// Size in pixels that a string would take (no outline or shadow).
    glm::vec2 MeasureText(std::string_view text, int pixelSize, bool bold = false);
    /// Copies the window's current image (after EndScene, before Present) into `image`, rows
    /// top to bottom, alpha forced to opaque.
    bool ReadPixels(ImageRgba8* image);
    /// Reads the window's current image and writes it as a PNG; false (logged) on failure.
    bool SaveScreenshotPNG(const std::string& path);
    /// Finishes the frame and shows it.
    void Present();

    /// Counters of the last finished frame.
    const RenderStats& Stats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
