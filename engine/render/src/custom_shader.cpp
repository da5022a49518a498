#include "custom_shader.h"

#include "engine/gfx/shader_text.h"
#include "shader_sources.h"

#include <algorithm>

namespace engine {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The vertex stage's entry point: the file's own main(), renamed, then the vignette's output.
constexpr std::string_view kVertexMain = "#undef main\n"
                                         "void main() {\n"
                                         "    ProgramVertexMain();\n"
                                         "    vEngineVignette = uVignetteMap;\n"
                                         "}\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool IsEngineUniform(std::string_view name) {
    return std::find(kEngineUniforms.begin(), kEngineUniforms.end(), name) != kEngineUniforms.end();
}

std::string ComposeStageSource(std::string_view fileText, ShaderStage stage, std::string* error) {
    // Size, macros and loops, as the asset check sees them: a file that could stall the driver
    // or the GPU never reaches them.
    if (std::string broken = CheckShaderText(fileText); !broken.empty()) {
        *error = std::move(broken);
        return {};
    }
    std::string out = "#version 300 es\n";
    if (stage == ShaderStage::Vertex) {
        out += "#define VERTEX 1\n";
        out += shaders::kVignetteVertex;
        out += "#define main ProgramVertexMain\n";
    } else {
        out += "#define FRAGMENT 1\n";
        out += shaders::kVignetteFunction;
    }
    // GLSL ES 3.00: the line after "#line N" is line N, so messages count the file's lines.
    out += "#line 1\n";
    out += fileText;
    if (out.back() != '\n') out += '\n';
    if (stage == ShaderStage::Vertex) out += kVertexMain;
    return out;
}

std::string FirstLogLine(std::string_view log) {
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        const std::string_view line = Trim(log.substr(at, end - at));
        if (!line.empty()) return std::string(line);
        at = end + 1;
    }
    return "no message from the driver";
}

} // namespace engine
