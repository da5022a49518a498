// Custom shader programs: how one file becomes two stages, that a material's named floats and
// colours reach the uniforms of the same names, and that a file that cannot be read or built is
// reported once while its materials keep drawing with their built-in fallback. The drawing tests
// run on SDL's off-screen video driver, so they need no display; they skip where it has no GL.

#include "custom_shader.h"

#include "engine/core/runtime.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/log.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "shader_sources.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// ---- One file, two stages -------------------------------------------------------------------

TEST(CustomShaderSource, EachStageGetsTheVersionItsDefineAndTheFilesLineNumbers) {
    const std::string file = "uniform float _Gain;\nvoid main() {}";
    std::string error;
    const std::string vertex = ComposeStageSource(file, ShaderStage::Vertex, &error);
    const std::string fragment = ComposeStageSource(file, ShaderStage::Fragment, &error);
    // The vertex stage's main() is renamed for the engine's own, which calls it and then hands
    // the vignette on to the fragment stage.
    EXPECT_EQ(vertex, std::string("#version 300 es\n#define VERTEX 1\n") +
                          shaders::kVignetteVertex + "#define main ProgramVertexMain\n#line 1\n" +
                          file + "\n#undef main\nvoid main() {\n    ProgramVertexMain();\n" +
                          "    vEngineVignette = uVignetteMap;\n}\n");
    EXPECT_EQ(fragment, std::string("#version 300 es\n#define FRAGMENT 1\n") +
                            shaders::kVignetteFunction + "#line 1\n" + file + "\n");
}

TEST(CustomShaderSource, RefusesAFileWithItsOwnVersionOrNoText) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"version first", "#version 300 es\nvoid main() {}", "#version"},
        {"version later, indented", "// x\n  #version 310 es\n", "#version"},
        {"empty", "", "empty"},
        {"blank", " \n\t\n", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(ComposeStageSource(c.text, ShaderStage::Vertex, &error), "");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(CustomShaderSource, FirstLogLineSkipsBlankLines) {
    EXPECT_EQ(FirstLogLine("\n  0:3(1): error: oops \n0:4(1): more\n"), "0:3(1): error: oops");
    EXPECT_EQ(FirstLogLine(""), "no message from the driver");
}

// ---- Drawing with a GL context ----------------------------------------------------------------

constexpr int kSize = 32;
constexpr float kVignette = 0.25f;

// Puts the vertices where the camera sees them and paints _Tint scaled by _Gain, darkened toward
// the corners as the built-in programs darken theirs.
constexpr const char* kTintShader = R"(precision highp float;
uniform mat4 uViewProj;
uniform mat4 uModel;
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
#endif
#ifdef FRAGMENT
uniform vec4 _Tint;
uniform float _Gain;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyVignette(_Tint.rgb * _Gain), 1.0); }
#endif
)";

// One window and renderer for the whole program, never closed: closing unloads the GL driver,
// whose own allocations a leak checker would then report as ours.
struct GlContext {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

GlContext& SharedContext() {
    static GlContext* context = [] {
        auto* c = new GlContext;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings settings;
        settings.hidden = true;
        settings.width = kSize;
        settings.height = kSize;
        c->window = Window::Open(settings, &c->error);
        if (!c->window) return c;
        RendererSettings rs;
        rs.maxAspect = 0;        // the whole square window is the game's
        rs.vignette = kVignette; // darkens the corners; the centre keeps its colour
        c->renderer = Renderer::Create(*c->window, rs, &c->error);
        return c;
    }();
    return *context;
}

class GlTest : public testing::Test {
protected:
    void SetUp() override {
        GlContext& context = SharedContext();
        if (!context.window) GTEST_SKIP() << "no off-screen GL context here: " << context.error;
        ASSERT_NE(context.renderer, nullptr) << context.error;
        renderer_ = context.renderer.get();
        renderer_->SetRenderScale(1);
    }

    /// The colours of the pixels at `points` of the frame drawn so far (0..255 a channel); ends
    /// the frame.
    std::vector<glm::ivec3> PixelsAndPresent(const std::vector<glm::ivec2>& points) {
        ImageRgba8 image;
        EXPECT_TRUE(renderer_->ReadPixels(&image));
        renderer_->Present();
        std::vector<glm::ivec3> colours;
        for (const glm::ivec2 p : points) {
            const std::size_t i = (static_cast<std::size_t>(p.y) * kSize + p.x) * 4;
            if (image.pixels.size() < i + 3)
                colours.emplace_back(-1);
            else
                colours.emplace_back(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]);
        }
        return colours;
    }

    /// Draws one frame's scene: a wall across the whole view, its front face toward the camera,
    /// drawn with `material`.
    void DrawWall(const DrawMaterial& material) {
        const DrawCamera camera =
            DrawCamera::LookAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 60, 1, 0.1f, 50);
        const glm::mat4 wall = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 5}), {20, 20, 1});
        renderer_->BeginFrame(camera, {0, 0, 1, 1});
        renderer_->DrawMesh(renderer_->PrimitiveMesh(PrimitiveKind::Box), wall, material);
        renderer_->EndScene();
    }

    /// The colour at the centre of the frame drawn so far; ends the frame.
    glm::ivec3 CentreAndPresent() { return PixelsAndPresent({{kSize / 2, kSize / 2}})[0]; }

    Renderer* renderer_ = nullptr;
};

void ExpectNear(glm::ivec3 actual, glm::ivec3 expected) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 2) << "channel " << c;
}

TEST_F(GlTest, MaterialFloatsAndColoursReachTheUniformsOfTheirNames) {
    std::string error;
    const ShaderId tint = renderer_->BuildShader("tint", kTintShader, &error);
    ASSERT_NE(tint, 0u) << error;

    struct Case {
        const char* name;
        float renderScale; // 1 draws into the window, below 1 through the off-screen image
        bool setGain;
        glm::ivec3 expected;
    };
    // A frame that leaves _Gain unset must read 0, not an earlier frame's value.
    const Case cases[] = {{"gain and tint set", 1, true, {128, 64, 26}},
                          {"gain left unset", 1, false, {0, 0, 0}},
                          {"scaled, gain and tint set", 0.5f, true, {128, 64, 26}},
                          {"scaled, gain left unset", 0.5f, false, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->SetRenderScale(c.renderScale);
        DrawMaterial m;
        m.custom = tint;
        m.SetColor("_Tint", {1.0f, 0.5f, 0.2f, 1.0f});
        if (c.setGain) m.SetFloat("_Gain", 0.5f);
        DrawWall(m);
        ExpectNear(CentreAndPresent(), c.expected);
    }
}

TEST_F(GlTest, CustomAndBuiltInProgramsDarkenTheCornersAlike) {
    std::string error;
    const ShaderId tint = renderer_->BuildShader("tint", kTintShader, &error);
    ASSERT_NE(tint, 0u) << error;
    const glm::vec3 colour{1.0f, 0.5f, 0.2f};

    struct Case {
        const char* name;
        bool custom;
        float renderScale;
    };
    const Case cases[] = {{"built-in unlit", false, 1},
                          {"custom", true, 1},
                          {"built-in unlit, scaled", false, 0.5f},
                          {"custom, scaled", true, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_->SetRenderScale(c.renderScale);
        DrawMaterial m;
        m.shader = DrawShader::Unlit;
        m.color = glm::vec4(colour, 1.0f);
        if (c.custom) {
            m.custom = tint;
            m.SetColor("_Tint", glm::vec4(colour, 1.0f));
            m.SetFloat("_Gain", 1.0f);
        }
        DrawWall(m);
        const std::vector<glm::ivec3> seen =
            PixelsAndPresent({{kSize / 2, kSize / 2}, {0, 0}, {kSize - 1, kSize - 1}});
        // 1.6 * strength * |d|^2 is taken away, d the pixel centre's offset from the picture's
        // centre over the picture's size; the window's corner pixel is the scene's corner pixel.
        const float scene = kSize * c.renderScale;
        const float d = 0.5f / scene - 0.5f;
        const float corner = 1.0f - 1.6f * kVignette * 2.0f * d * d;
        ExpectNear(seen[0], glm::ivec3(glm::round(colour * 255.0f)));
        for (int i : {1, 2}) {
            SCOPED_TRACE(i == 1 ? "first corner" : "last corner");
            ExpectNear(seen[static_cast<std::size_t>(i)],
                       glm::ivec3(glm::round(colour * corner * 255.0f)));
        }
    }
}

TEST_F(GlTest, ABrokenOrMissingFileIsReportedOnceAndDrawsTheFallback) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets / "shaders");
    std::ofstream(assets / "shaders" / "broken.glsl")
        << "precision highp float;\n#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = nope; }\n"
           "#endif\n#ifdef VERTEX\nvoid main() {}\n#endif\n";

    struct Case {
        const char* name;
        const char* file;
        const char* expected; // in the one logged line
    };
    const Case cases[] = {{"does not compile", "shaders/broken.glsl", "fragment stage: 0:4("},
                          {"not there", "shaders/gone.glsl", "gone.glsl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        GameObject& eye = rt.scene().CreateObject("Camera");
        Camera& camera = eye.AddComponent<Camera>();
        camera.isMain = true;
        camera.clearColor = {0, 0, 1, 1};
        GameObject& wall = rt.scene().CreateObject("Wall");
        wall.transform().SetPosition({0, 0, 5});
        wall.transform().SetLocalScale({20, 20, 1});
        MeshRenderer& mesh = wall.AddComponent<MeshRenderer>();
        mesh.material() = Material(MaterialShader::Unlit, {1, 0, 0, 1});
        mesh.material().shaderFile = c.file;

        LogCapture log;
        SceneRenderer scene(*renderer_, assets.path());
        for (int frame = 0; frame < 2; ++frame) {
            scene.Draw(rt, {kSize, kSize});
            ExpectNear(CentreAndPresent(), {255, 0, 0});
        }
        const auto mentions =
            std::count_if(log.Lines().begin(), log.Lines().end(), [&](const std::string& line) {
                return line.find(c.file) != std::string::npos;
            });
        EXPECT_EQ(mentions, 1);
        EXPECT_TRUE(log.Contains(c.expected)) << (log.Lines().empty() ? "" : log.Lines().back());
    }
}

} // namespace
