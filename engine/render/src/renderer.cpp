/*
 * Records a frame's meshes and particles and draws them in one go, then lets the overlay go on
 * top. BeginFrame chooses between drawing straight into the window and an off-screen image,
 * DrawMesh and DrawParticles queue commands, and EndScene sorts and draws them, brings the picture
 * into the window and opens the 2D batch. DrawRect, DrawText and ReadPixels belong between
 * EndScene and Present, which flushes the batch and swaps the buffers. The phase in Impl is
 * asserted at these calls, and the GL context must be current throughout, from Create to the
 * destructor.
 */
#include "engine/render/renderer.h"

#include "engine/core/assert.h"
#include "engine/io/log.h"
#include "gl_api.h"
#include "mesh_cache.h"
#include "render_target.h"
#include "shader_program.h"
#include "shader_sources.h"
#include "text_cache.h"
#include "ui_batch.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine {

DrawCamera DrawCamera::Perspective(const glm::vec3& position, const glm::quat& rotation,
                                   float fovYDegrees, float aspect, float nearPlane,
                                   float farPlane) {
    // Rotation is applied first and translation second, which places the camera in the world; the
    // view matrix is the inverse of that.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    // LH_NO means a left-handed view space with +z ahead and clip depth from -1 to 1, the range GL
    // expects. The depth sorting in EndScene relies on larger z being farther away.
    return {glm::inverse(world),
            glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane)};
}

DrawCamera DrawCamera::LookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up,
                              float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    return {glm::lookAtLH(eye, target, up),
            glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane)};
}

glm::vec3 DrawCamera::Position() const {
    // The inverse view matrix takes camera space to world space, so its last column is where the
    // camera's origin lands.
    return glm::vec3(glm::inverse(view)[3]);
}

namespace {
constexpr float kMinRenderScale = 0.25f;
constexpr float kMaxRenderScale = 1.0f;

// BeginFrame moves Idle to Scene, EndScene moves Scene to Overlay, and Present moves Overlay back
// to Idle.
enum class Phase { Idle, Scene, Overlay };

// Holds its own copy of the material, so the caller may change or reuse theirs after DrawMesh. The
// mesh is held by id and looked up when drawn.
struct MeshCommand {
    MeshId mesh = 0;
    glm::mat4 model{1.0f};
    DrawMaterial material;
    float viewDepth = 0.0f; // along the view: front to back for opaque, back to front blended
};

// A range of `particleData`, kept as indices because pointers would break when the vector grows
// during the frame.
struct ParticleBatch {
    std::size_t first = 0;
    std::size_t count = 0;
    ParticleBlend blend = ParticleBlend::Alpha;
    float softness = 0.5f;
};

struct Texture {
    GLuint handle = 0;
    glm::ivec2 size{0};
};

} // namespace

struct Renderer::Impl {
    RenderSurface* window = nullptr;
    RendererSettings settings;
    SceneLighting lighting;
    float renderScale = 1.0f;
    int samples = 0;
    Phase phase = Phase::Idle;
    RenderStats stats;
    // Counts the frame in progress; Present copies it to `stats`, so readers see the figures of a
    // finished frame.
    RenderStats building;

    MeshCache meshes;
    // Indexed by the value of PrimitiveKind, so a new kind needs a larger array and an entry in
    // the loop in Create.
    std::array<MeshId, 6> primitives{};
    std::unordered_map<TextureId, Texture> textures;
    // Starts at 1 because TextureHandle takes 0 to mean the white texture.
    TextureId nextTexture = 1;
    GLuint whiteTexture = 0;

    ShaderProgram lit, unlit, particles, ui, text;
    std::unordered_map<ShaderId, std::unique_ptr<ShaderProgram>> customs;
    ShaderId nextShader = 1;
    RenderTarget target;
    // The 3D pass of this frame draws straight into the window (full resolution, no
    // multisampling): no off-screen image to copy, the costliest full-screen pass there was.
    bool direct = false;
    glm::ivec2 sceneSize{1};
    TextCache textCache;
    bool textReady = false;
    UiBatch uiBatch;

    GLuint particleVao = 0;
    GLuint particleCorners = 0;
    GLuint particleInstances = 0;
    // Counted in particles, not bytes; the instance buffer has no storage until the first batch is
    // drawn.
    std::size_t particleCapacity = 0;

    DrawCamera camera;
    glm::vec4 clearColor{0.0f};
    std::vector<MeshCommand> opaque;
    std::vector<MeshCommand> blended;
    std::vector<Particle> particleData;
    std::vector<ParticleBatch> particleBatches;

    bool BuildPrograms(std::string* error);
    void CreateParticleBuffers();
    ShaderProgram& ProgramFor(const DrawMaterial& material);
    void SetFrameUniforms(ShaderProgram& program);
    void SetVignetteUniforms(ShaderProgram& program);
    void DrawMeshCommand(const MeshCommand& command, ShaderProgram*& current);
    void DrawParticleBatches();
    void BindScene();
    void ClearBars();
    void Composite();
    GLuint TextureHandle(TextureId id) const;
    /// The game's part of the window: x, y from the top left, width, height (drawable pixels).
    glm::ivec4 GameArea() const {
        const glm::ivec2 size = window->Size();
        // A maxAspect of zero or less switches the limit off. With a limit of 2, a 3000x1000
        // window is too wide: the width becomes 2000 and the result is {500, 0, 2000, 1000},
        // leaving a bar of 500 pixels on each side.
        if (settings.maxAspect <= 0.0f || size.y <= 0 ||
            static_cast<float>(size.x) <= static_cast<float>(size.y) * settings.maxAspect)
            return {0, 0, size.x, size.y};
        const int width = std::max(1, static_cast<int>(std::lround(size.y * settings.maxAspect)));
        return {(size.x - width) / 2, 0, width, size.y};
    }
};

bool Renderer::Impl::BuildPrograms(std::string* error) {
    // The adapted sources are strings held in locals, so they outlive the Build calls that receive
    // their c_str().
    const std::string litFragment = shaders::WithVignette(shaders::kLitFragment);
    const std::string unlitFragment = shaders::WithVignette(shaders::kUnlitFragment);
    const std::string particleFragment = shaders::WithVignette(shaders::kParticleFragment);
    const std::string meshVertex = shaders::WithVignetteOutput(shaders::kMeshVertex);
    const std::string particleVertex = shaders::WithVignetteOutput(shaders::kParticleVertex);
    if (!lit.Build("lit", meshVertex.c_str(), litFragment.c_str(), error)) return false;
    if (!unlit.Build("unlit", meshVertex.c_str(), unlitFragment.c_str(), error)) return false;
    if (!particles.Build("particles", particleVertex.c_str(), particleFragment.c_str(), error))
        return false;
    if (!ui.Build("ui", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    if (!text.Build("text", shaders::kUiVertex, shaders::kTextFragment, error)) return false;
    lit.DeclareColor(kBaseColorProperty);
    lit.DeclareFloat(kFlatnessProperty, 0.6f);
    lit.DeclareFloat(kEmissionProperty, 0.0f);
    unlit.DeclareColor(kBaseColorProperty);
    return true;
}

void Renderer::Impl::CreateParticleBuffers() {
    // Corner order for a triangle strip: the four points form two triangles that make a unit
    // square centred on the origin.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleCorners);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Particle));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // A divisor of 1 moves the attribute on once per instance, so the four corners of a quad share
    // one particle's values.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Particle, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

ShaderProgram& Renderer::Impl::ProgramFor(const DrawMaterial& material) {
    // A custom id that is no longer registered falls through to the material's built-in shader, so
    // releasing a shader does not stop its meshes from being drawn.
    if (material.custom != 0)
        if (auto it = customs.find(material.custom); it != customs.end()) return *it->second;
    switch (material.shader) {
    case DrawShader::Lit:
        return lit;
    case DrawShader::Unlit:
        return unlit;
    }
    return lit;
}

// glUniform calls write to the program in use, so the caller must have called Use() on `program`
// first. `lighting.toLight` must not be zero, as it has no direction to normalise.
void Renderer::Impl::SetFrameUniforms(ShaderProgram& program) {
    const glm::mat4 viewProj = camera.projection * camera.view;
    glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 eye = camera.Position();
    glUniform3fv(program.Uniform("uCameraPos"), 1, glm::value_ptr(eye));
    const glm::vec3 toLight = glm::normalize(lighting.toLight);
    glUniform3fv(program.Uniform("uLightDir"), 1, glm::value_ptr(toLight));
    glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(lighting.lightColor));
    glUniform3fv(program.Uniform("uAmbientSky"), 1, glm::value_ptr(lighting.ambientSky));
    glUniform3fv(program.Uniform("uAmbientGround"), 1, glm::value_ptr(lighting.ambientGround));
    glUniform3fv(program.Uniform("uFogColor"), 1, glm::value_ptr(lighting.fogColor));
    // Puts the end at least 0.001 past the start: a start of 10 with an end of 5 is sent as 10 and
    // 10.001, so the range has a positive width.
    glUniform2f(program.Uniform("uFogRange"), lighting.fogStart,
                std::max(lighting.fogEnd, lighting.fogStart + 0.001f));
    SetVignetteUniforms(program);
}

void Renderer::Impl::SetVignetteUniforms(ShaderProgram& program) {
    // gl_FragCoord counts from the lower-left corner of what is drawn into: the window's
    // (bars included) when drawing directly, the off-screen image's otherwise.
    const glm::ivec4 area = GameArea();
    // When drawing directly, this is the area's lower-left corner in window pixels: (500, 0) for
    // an area of {500, 0, 2000, 1000} in a 3000x1000 window.
    const glm::vec2 origin =
        direct ? glm::vec2(area.x, window->Size().y - area.y - area.w) : glm::vec2(0.0f);
    const glm::vec2 perPixel = 1.0f / glm::vec2(sceneSize);
    glUniform4f(program.Uniform("uVignetteArea"), origin.x, origin.y, perPixel.x, perPixel.y);
    // A negative strength would make the square root below NaN, so it counts as no vignette.
    const float strength = std::max(settings.vignette, 0.0f);
    glUniform1f(program.Uniform("uVignette"), strength);
    // ApplyVignette takes 1.6 * strength * |d|^2 away, d the pixel's offset from the picture's
    // centre over the picture's size: d = position * perPixel - (origin * perPixel + 0.5),
    // scaled by the square root so that its squared length carries the factor.
    const float k = std::sqrt(1.6f * strength);
    // Example: strength 0.4 gives k = sqrt(0.64) = 0.8. In an 800x600 image with origin 0, the far
    // corner maps to (0.8, 0.8) minus the offset (0.4, 0.4), and the squared length 0.32 equals
    // 0.64 * |(0.5, 0.5)|^2.
    const glm::vec2 offset = (origin * perPixel + 0.5f) * k;
    glUniform4f(program.Uniform("uVignetteMap"), perPixel.x * k, perPixel.y * k, offset.x,
                offset.y);
}

// `current` is the program in use, shared by successive calls. The camera, light and fog uniforms
// are sent when it changes, which is why neighbouring commands with the same program are cheaper.
void Renderer::Impl::DrawMeshCommand(const MeshCommand& command, ShaderProgram*& current) {
    const GpuMesh* mesh = meshes.Find(command.mesh);
    // A mesh released between DrawMesh and EndScene is skipped here.
    if (!mesh) return;
    ShaderProgram& program = ProgramFor(command.material);
    if (current != &program) {
        program.Use();
        SetFrameUniforms(program);
        current = &program;
    }
    glUniformMatrix4fv(program.Uniform("uModel"), 1, GL_FALSE, glm::value_ptr(command.model));
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling: a
    // model stretched by 2 along x gets normals scaled by 0.5 along x. The model matrix must be
    // invertible, so no axis may have scale 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(command.model)));
    glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    program.ApplyMaterial(command.material);
    // A mirroring model matrix flips the winding on screen.
    const bool mirrored = glm::determinant(glm::mat3(command.model)) < 0.0f;
    // Clockwise triangles are the front here. Since the state outlasts the call, it is set for
    // each mesh and put back to GL_CW after the mesh passes.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++building.drawCalls;
    building.triangles += mesh->indexCount / 3;
}

void Renderer::Impl::DrawParticleBatches() {
    if (particleData.empty()) return;
    if (particleData.size() > particleCapacity) {
        // Grows to at least double, so a slowly rising count does not reallocate each frame: a
        // capacity of 100 becomes 200 for 120 particles, but 500 for 500.
        particleCapacity = std::max(particleData.size(), particleCapacity * 2);
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity * sizeof(Particle)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    // The particles of all batches go up in one upload; the loop below then picks each batch's
    // range.
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(particleData.size() * sizeof(Particle)),
                    particleData.data());

    particles.Use();
    const glm::mat4 viewProj = camera.projection * camera.view;
    glUniformMatrix4fv(particles.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // The camera's axes in world space are the rows of the view rotation.
    const glm::vec3 right{camera.view[0][0], camera.view[1][0], camera.view[2][0]};
    const glm::vec3 up{camera.view[0][1], camera.view[1][1], camera.view[2][1]};
    glUniform3fv(particles.Uniform("uCameraRight"), 1, glm::value_ptr(right));
    glUniform3fv(particles.Uniform("uCameraUp"), 1, glm::value_ptr(up));
    SetVignetteUniforms(particles);
    // The first triangle of the corner strip runs counter-clockwise along the camera's right and
    // up axes, while front faces are clockwise, so back-face culling would remove such quads.
    glDisable(GL_CULL_FACE);
    // Particles are still tested against the scene's depth, but do not write it and so cannot hide
    // each other.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(particleVao);
    // Batches are drawn in the order they were added, and their particles are not sorted by
    // distance.
    for (const ParticleBatch& batch : particleBatches) {
        if (batch.blend == ParticleBlend::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        glUniform1f(particles.Uniform("uSoftness"), batch.softness);
        // Instance attributes start at the batch's first particle.
        glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
        // GL ES 3.0 has no draw call with a first instance, so the attribute pointers are moved
        // instead. They are read from the buffer bound at that moment, hence the bind just above.
        const auto offset = batch.first * sizeof(Particle);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                              reinterpret_cast<const void*>(offset));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                              reinterpret_cast<const void*>(offset + offsetof(Particle, color)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.count));
        ++building.drawCalls;
        building.triangles += static_cast<long long>(batch.count) * 2;
    }
    building.particles = static_cast<int>(particleData.size());
    // glClear obeys the depth mask, so leaving it off would keep a later depth clear from working.
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::ClearBars() {
    const glm::ivec2 size = window->Size();
    const glm::ivec4 area = GameArea();
    // When the game fills the window there are no bars, and the extra full-window clear is saved.
    if (area.z == size.x && area.w == size.y) return;
    // The bars beside a game narrower than its window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0.02f, 0.04f, 0.07f, 1.0f);
    // This clears the whole window, since a viewport does not limit glClear. It must therefore run
    // before the scene is put there and while the scissor test is off.
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::Impl::BindScene() {
    if (!direct) {
        target.BindForDrawing();
        return;
    }
    // Must come before the scissor test is enabled below, which would confine the clear to the
    // game's area and leave the bars untouched.
    ClearBars();
    const glm::ivec4 area = GameArea();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; the area's y is from the top. The scissor keeps the clear
    // off the bars.
    glViewport(area.x, window->Size().y - area.y - area.w, area.z, area.w);
    glScissor(area.x, window->Size().y - area.y - area.w, area.z, area.w);
    glEnable(GL_SCISSOR_TEST);
}

void Renderer::Impl::Composite() {
    // The picture is already in the window, so there is nothing to copy. The scissor test has to
    // go off here, or it would also limit the next frame's ClearBars.
    if (direct) {
        glDisable(GL_SCISSOR_TEST);
        // The depth is not needed past this point; telling the driver saves a write-back on
        // tilers.
        const GLenum depth = GL_DEPTH;
        // The window's own framebuffer takes GL_DEPTH here, where a framebuffer object would take
        // GL_DEPTH_ATTACHMENT. It must follow the last depth-tested draw.
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        return;
    }
    target.Resolve();
    ClearBars();
    const glm::ivec2 size = window->Size();
    const glm::ivec4 area = GameArea();
    // GL counts rows from the bottom; the area's y is from the top.
    const int bottom = size.y - area.y - area.w;
    // The blit ignores these three states; depth test and culling are off for the overlay that
    // follows, and EndScene turns blending on again.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The driver's own stretch with bilinear filtering: the same picture as a textured pass
    // over the window, for less work on a software rasteriser (measured in docs/rendering.md).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.ImageFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // At half scale a 960x540 image is stretched over a 1920x1080 area. GL ES 3.0 refuses a blit
    // into a multisampled framebuffer, so the window itself must have a single sample.
    glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, area.x, bottom, area.x + area.z,
                      bottom + area.w, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The overlay is drawn with this viewport. On the direct path BindScene has already set the
    // same one.
    glViewport(area.x, bottom, area.z, area.w);
}

GLuint Renderer::Impl::TextureHandle(TextureId id) const {
    // Id 0 and unknown or released ids share the white texture, so the batch gets a valid handle
    // in each case.
    if (id == 0) return whiteTexture;
    auto it = textures.find(id);
    return it == textures.end() ? whiteTexture : it->second.handle;
}

// -------------------------------------------------------------------------------------------

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
    // The render target is freed later, when `impl_` itself is destroyed, so the GL context has to
    // outlive the whole destructor and not just this body.
    Impl& s = *impl_;
    s.textCache.Clear();
    s.meshes.Clear();
    for (auto& [id, texture] : s.textures)
        glDeleteTextures(1, &texture.handle);
    if (s.whiteTexture) glDeleteTextures(1, &s.whiteTexture);
    glDeleteBuffers(1, &s.particleCorners);
    glDeleteBuffers(1, &s.particleInstances);
    glDeleteVertexArrays(1, &s.particleVao);
}

std::unique_ptr<Renderer> Renderer::Create(RenderSurface& window, const RendererSettings& settings,
                                           std::string* error) {
    auto s = std::make_unique<Impl>();
    // Keeps a pointer, so the window must outlive the renderer.
    s->window = &window;
    s->settings = settings;
    if (!s->BuildPrograms(error)) return nullptr;

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a driver that allows 4 gives 4, and a negative request gives 0.
    s->samples = std::clamp(settings.msaaSamples, 0, static_cast<int>(maxSamples));
    // A software rasteriser shades every sample on the CPU: multisampling costs it about a
    // quarter of the frame for edges the render scale already softens, so it goes without.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, which a string_view must not be built from.
    const std::string_view name = renderer ? renderer : "";
    if (s->samples > 0 && settings.softwareMsaa == false &&
        (name.find("llvmpipe") != std::string_view::npos ||
         name.find("softpipe") != std::string_view::npos ||
         name.find("swrast") != std::string_view::npos)) {
        Log::Info("window: software rasteriser (" + std::string(name) + "): no multisampling");
        s->samples = 0;
    }

    for (PrimitiveKind kind : {PrimitiveKind::Box, PrimitiveKind::Cylinder, PrimitiveKind::Sphere,
                               PrimitiveKind::Cone, PrimitiveKind::Plane, PrimitiveKind::Ring})
        s->primitives[static_cast<std::size_t>(kind)] = s->meshes.Upload(BuildPrimitive(kind));
    s->CreateParticleBuffers();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s->whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with the single level uploaded here the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    s->uiBatch.Init();

    std::string fontError;
    auto inAssets = [&](const std::string& path) {
        // Relative font paths are taken from the assets folder, absolute ones are used as they
        // are.
        const std::filesystem::path p(path);
        return (p.is_relative() ? settings.assetsRoot / p : p).string();
    };
    // A missing font is not fatal: the error is logged, DrawText draws nothing and the renderer
    // still works.
    s->textReady =
        s->textCache.Init(inAssets(settings.fontPath), inAssets(settings.boldFontPath), &fontError);
    if (!s->textReady) Log::Error("text disabled: " + fontError);

    // Errors stay pending in GL until read, so this one check covers the buffers and textures
    // created above.
    if (gl::ReportErrors("renderer set-up")) {
        *error = "the GL driver reported errors while setting up the renderer";
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(s)));
}

MeshId Renderer::UploadMesh(const MeshData& mesh, std::string_view name) {
    return impl_->meshes.Upload(mesh, name);
}

MeshId Renderer::FindMesh(std::string_view name) const {
    return impl_->meshes.FindByName(name);
}

MeshId Renderer::PrimitiveMesh(PrimitiveKind kind) const {
    return impl_->primitives[static_cast<std::size_t>(kind)];
}

void Renderer::ReleaseMesh(MeshId id) {
    impl_->meshes.Release(id);
}

TextureId Renderer::CreateTexture(const ImageRgba8& image, bool linearFilter) {
    NB_ASSERT(image.width > 0 && image.height > 0 &&
                  image.pixels.size() == static_cast<std::size_t>(image.width) *
                                             static_cast<std::size_t>(image.height) * 4,
              "texture image must be non-empty with w*h*4 bytes");
    Texture t;
    t.size = {image.width, image.height};
    glGenTextures(1, &t.handle);
    glBindTexture(GL_TEXTURE_2D, t.handle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    // One level is uploaded and no mipmaps are made, so the minifying filter has to be one that
    // does not use them.
    const GLint filter = linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Ids count upward and are not reused, so a stale id finds no entry and TextureHandle answers
    // with white.
    const TextureId id = impl_->nextTexture++;
    impl_->textures.emplace(id, t);
    return id;
}

ShaderId Renderer::BuildShader(std::string_view name, std::string_view fileText,
                               std::string* error) {
    auto program = std::make_unique<ShaderProgram>();
    if (!program->BuildCustom(fileText, error)) {
        *error = std::string(name) + ": " + *error;
        // A failed build uses up no id. The returned 0 is also what a material holds when it has
        // no custom shader, so using it draws with the built-in one.
        return 0;
    }
    const ShaderId id = impl_->nextShader++;
    impl_->customs.emplace(id, std::move(program));
    return id;
}

void Renderer::ReleaseShader(ShaderId id) {
    impl_->customs.erase(id);
}

void Renderer::ReleaseTexture(TextureId id) {
    auto it = impl_->textures.find(id);
    if (it == impl_->textures.end()) return;
    glDeleteTextures(1, &it->second.handle);
    impl_->textures.erase(it);
}

// Takes effect at the next BeginFrame, where the scene size is worked out. A scale of 0.1 is
// raised to 0.25 and 3 is lowered to 1.
void Renderer::SetRenderScale(float scale) {
    // NaN fails both comparisons of clamp; treat it as full resolution.
    impl_->renderScale =
        std::isnan(scale) ? kMaxRenderScale : std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

float Renderer::RenderScale() const {
    return impl_->renderScale;
}

void Renderer::SetLighting(const SceneLighting& lighting) {
    impl_->lighting = lighting;
}

const SceneLighting& Renderer::Lighting() const {
    return impl_->lighting;
}

void Renderer::BeginFrame(const DrawCamera& camera, const glm::vec4& clearColor) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Idle, "BeginFrame called twice without Present");
    s.phase = Phase::Scene;
    s.camera = camera;
    s.clearColor = clearColor;
    // clear() keeps the vectors' storage, so frames of similar size allocate little.
    s.opaque.clear();
    s.blended.clear();
    s.particleData.clear();
    s.particleBatches.clear();
    s.building = {};
    const glm::ivec2 areaSize(s.GameArea().z, s.GameArea().w);
    // Rounds to whole pixels and keeps at least 1: an area of 1920x1080 at scale 0.33 gives
    // 633.6x356.4, hence 634x356.
    const glm::ivec2 sceneSize =
        glm::max(glm::ivec2(glm::round(glm::vec2(areaSize) * s.renderScale)), glm::ivec2(1));
    // Drawing directly needs equal sizes, because the window is not rescaled, no multisampling,
    // and a depth buffer in the window, because the target's own is not used then.
    s.direct = sceneSize == areaSize && s.samples == 0 && s.window->HasDepth();
    if (s.direct) {
        s.sceneSize = areaSize;
    } else {
        s.target.Ensure(sceneSize, s.samples);
        s.sceneSize = s.target.Size();
    }
    s.building.sceneSize = s.sceneSize;
}

void Renderer::DrawMesh(MeshId mesh, const glm::mat4& model, const DrawMaterial& material) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Scene, "DrawMesh outside BeginFrame / EndScene");
    // The model's translation taken to view space gives the sort depth, so a mesh sorts by its
    // origin and not by its nearest point. The camera must already be this frame's.
    MeshCommand command{mesh, model, material, (s.camera.view * model[3]).z};
    // The base colour's alpha alone decides, for custom shaders too; exactly 1 counts as opaque.
    if (material.color.w < 1.0f) {
        s.blended.push_back(command);
    } else {
        s.opaque.push_back(command);
    }
}

void Renderer::DrawParticles(std::span<const Particle> particles, ParticleBlend blend,
                             float softness) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Scene, "DrawParticles outside BeginFrame / EndScene");
    if (particles.empty()) return;
    // The current size is the batch's first index, so this must come before the insert: with 100
    // particles queued, 50 more make a batch of first 100 and count 50. The particles are copied,
    // so the caller's span need not last until EndScene.
    s.particleBatches.push_back(
        {s.particleData.size(), particles.size(), blend, std::clamp(softness, 0.0f, 1.0f)});
    s.particleData.insert(s.particleData.end(), particles.begin(), particles.end());
}

void Renderer::EndScene() {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Scene, "EndScene without BeginFrame");
    s.phase = Phase::Overlay;

    s.BindScene();
    glClearColor(s.clearColor.x, s.clearColor.y, s.clearColor.z, s.clearColor.w);
    // The mask must be on for the clear below to reach the depth buffer.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Opaque: front to back, so the depth test turns away hidden pixels before they are shaded
    // (a software rasteriser pays for every shaded pixel). Custom programs come after the
    // built-in ones: they are the costly full-surface kind (water), which ships and props then
    // cover. Equal depths keep grouping by program and mesh.
    std::stable_sort(s.opaque.begin(), s.opaque.end(),
                     [](const MeshCommand& a, const MeshCommand& b) {
                         const bool customA = a.material.custom != 0;
                         const bool customB = b.material.custom != 0;
                         // If just one of the two is custom, `a` goes first exactly when `b` is
                         // the custom one.
                         if (customA != customB) return customB;
                         if (a.viewDepth != b.viewDepth) return a.viewDepth < b.viewDepth;
                         if (a.material.custom != b.material.custom)
                             return a.material.custom < b.material.custom;
                         if (a.material.shader != b.material.shader)
                             return a.material.shader < b.material.shader;
                         return a.mesh < b.mesh;
                     });
    // Carried from the opaque loop into the blended one, so a program still in use there is not
    // set up again.
    ShaderProgram* current = nullptr;
    glDisable(GL_BLEND);
    for (const MeshCommand& c : s.opaque)
        s.DrawMeshCommand(c, current);

    // Blended: farthest first, without writing depth so they do not hide each other.
    std::stable_sort(
        s.blended.begin(), s.blended.end(),
        [](const MeshCommand& a, const MeshCommand& b) { return a.viewDepth > b.viewDepth; });
    glEnable(GL_BLEND);
    // The separate alpha factors keep an opaque target opaque: alpha 0.5 over 1 gives 0.5 * 1 + 1
    // * 0.5 = 1, where GL_SRC_ALPHA for both would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshCommand& c : s.blended)
        s.DrawMeshCommand(c, current);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);

    // Drawn after both mesh passes, so particles cover blended meshes that are nearer, as those
    // wrote no depth.
    s.DrawParticleBatches();
    glBindVertexArray(0);
    s.Composite();

    glEnable(GL_BLEND);
    // Set again for the overlay, because an additive particle batch may have left another blend
    // function behind and Composite may have turned blending off.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::ivec4 area = s.GameArea();
    // The overlay works in the pixels of the game's area, not of the window, so (0, 0) lies inside
    // the left bar's edge when there are bars.
    s.uiBatch.Begin(s.ui, s.text, glm::ivec2(area.z, area.w));
}

void Renderer::DrawRect(const ScreenRect& rect, const glm::vec4& color, const RectStyle& style) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Overlay, "DrawRect before EndScene or after Present");
    if (rect.width <= 0.0f || rect.height <= 0.0f || color.w <= 0.0f) return;
    s.uiBatch.AddRect(s.TextureHandle(style.texture), rect, color, style.uv, style.cornerRadius);
}

void Renderer::DrawText(std::string_view text, const glm::vec2& position, const TextStyle& style) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Overlay, "DrawText before EndScene or after Present");
    if (!s.textReady) return;
    // A transparent shadow or a zero offset counts as no shadow, and both ask the cache with a
    // zero offset.
    const bool shadowed = style.shadowColor.w > 0.0f && style.shadowOffset != glm::vec2(0.0f);
    const TextImage* image = s.textCache.Get(text, style.pixelSize, style.bold, style.outlineWidth,
                                             shadowed ? style.shadowOffset : glm::vec2(0.0f));
    if (!image) return;
    // Alignment goes by the fill size, while the quad uses the image's own size and origin. For
    // centred text at x = 100.2 with a fill width of 41, the origin is 79.7 and rounds to 80.
    const glm::vec2 size = glm::vec2(image->fillSize);
    glm::vec2 origin = position;
    if (style.align == TextAlign::Center) origin.x -= size.x * 0.5f;
    if (style.align == TextAlign::Right) origin.x -= size.x;
    if (style.valign == TextVAlign::Middle) origin.y -= size.y * 0.5f;
    if (style.valign == TextVAlign::Bottom) origin.y -= size.y;
    origin = glm::round(origin);     // whole pixels keep the glyphs sharp
    if (image->texture == 0) return; // blank text: nothing to draw
    const glm::vec2 at = origin + glm::vec2(image->origin);
    s.uiBatch.AddText(
        image->texture,
        {at.x, at.y, static_cast<float>(image->size.x), static_cast<float>(image->size.y)},
        style.color, style.outlineColor, style.shadowColor);
}

void Renderer::DrawText(std::string_view text, const glm::vec2& position, int pixelSize,
                        const glm::vec4& color, TextAlign align) {
    TextStyle style;
    style.pixelSize = pixelSize;
    style.color = color;
    style.align = align;
    DrawText(text, position, style);
}

glm::vec2 Renderer::MeasureText(std::string_view text, int pixelSize, bool bold) {
    return glm::vec2(impl_->textCache.Measure(text, pixelSize, bold));
}

bool Renderer::ReadPixels(ImageRgba8* image) {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Overlay, "ReadPixels must come between EndScene and Present");
    // Queued rectangles and text are not in the window until flushed, so without this the picture
    // would lack them.
    s.uiBatch.Flush();
    // The game's own picture: its area of the window, without the bars.
    const glm::ivec4 area = s.GameArea();
    const glm::ivec2 size(area.z, area.w);
    if (size.x <= 0 || size.y <= 0) return false;
    image->width = size.x;
    image->height = size.y;
    image->pixels.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4,
                         0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, s.window->Size().y - area.y - area.w, size.x, size.y, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->pixels.data());
    // This also picks up errors left pending by earlier calls, so a failure here need not come
    // from the read itself.
    if (gl::ReportErrors("reading the window's pixels")) return false;
    // GL rows run bottom to top; images run top to bottom.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // Swaps the outer rows inward: with 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(image->pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image->pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image->pixels.begin() +
                             static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    // The window's alpha is a by-product of blending; 255 makes the saved image fully opaque.
    for (std::size_t i = 3; i < image->pixels.size(); i += 4)
        image->pixels[i] = 255;
    return true;
}

bool Renderer::SaveScreenshotPNG(const std::string& path) {
    ImageRgba8 image;
    // ReadPixels asserts the overlay phase, so a screenshot too has to be taken between EndScene
    // and Present.
    if (!ReadPixels(&image)) {
        Log::Error("screenshot '" + path + "' not saved: the window's pixels could not be read");
        return false;
    }
    std::string error;
    if (!WritePngFile(path, image, &error)) {
        Log::Error("screenshot not saved: " + error + " (check that the folder exists)");
        return false;
    }
    return true;
}

void Renderer::Present() {
    Impl& s = *impl_;
    NB_ASSERT(s.phase == Phase::Overlay, "Present without EndScene");
    // The flush comes first: it issues the remaining draws, which the count below must include,
    // and the text quads refer to textures of the cache whose frame ends next.
    s.uiBatch.Flush();
    s.building.drawCalls += s.uiBatch.TakeDrawCount();
    s.textCache.EndFrame();
    gl::ReportErrors("the frame");
    s.window->SwapBuffers();
    // Copied once the overlay's draws are added, so Stats() returns the last presented frame even
    // while another is being recorded.
    s.stats = s.building;
    s.phase = Phase::Idle;
}

glm::ivec4 Renderer::GameArea() const {
    return impl_->GameArea();
}

const RenderStats& Renderer::Stats() const {
    return impl_->stats;
}

} // namespace engine
