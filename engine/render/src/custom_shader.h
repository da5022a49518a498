#pragma once
// Internal to engine/render: custom shader programs as assets write them.
//
// One GLSL ES 3.00 file holds both stages. It has no #version line: the engine puts
// "#version 300 es" in front and defines VERTEX for the vertex stage, FRAGMENT for the fragment
// stage, so the file keeps each stage's main() in its own #ifdef block and may share functions
// between them. Line numbers in the driver's messages are the file's own.
//
// The engine sets the uniforms in kEngineUniforms (camera, light, fog, model matrices); every
// other float uniform is a material float and every other vec4 uniform a material colour, both
// found by name. Vertex inputs: location 0 position, 1 normal, 2 texture coordinate. The
// fragment stage also gets `vec3 ApplyVignette(vec3 color)`, the darkening toward the corners
// that the built-in shaders give their colour; a program calls it on its final colour to match.
// Its input comes from the vertex stage: the engine declares uVignetteMap and a flat output
// there, renames the file's vertex main() and calls it from a main() of its own that then sets
// the output, so a file declares neither and writes its vertex main() as usual.
//
// On a software rasteriser every uniform a fragment stage reads is gathered again for every
// pixel, so a program hands per-draw values (material colours, light, fog) from its vertex stage
// to its fragment stage as flat outputs, and values that vary linearly over a triangle as
// ordinary outputs, instead of reading the uniforms in its fragment stage.

#include <array>
#include <string>
#include <string_view>

namespace engine {

/// The two stages of a program.
enum class ShaderStage { Vertex, Fragment };

/// Uniforms the renderer sets itself on every program; a material never supplies them. Either
/// stage may read them: uVignetteArea, for one, is (the scene's origin in the window's pixels,
/// 1 / the scene's size in pixels), which a vertex stage can use to work in screen pixels.
inline constexpr std::array<std::string_view, 13> kEngineUniforms = {
    "uModel",      "uNormalMatrix", "uViewProj",      "uCameraPos", "uLightDir",
    "uLightColor", "uAmbientSky",   "uAmbientGround", "uFogColor",  "uFogRange",
    "uVignette",   "uVignetteArea", "uVignetteMap"};

/// True if `name` is one of kEngineUniforms.
bool IsEngineUniform(std::string_view name);

/// The source the driver compiles for `stage`: the version line, the stage's define, the
/// vignette's part of that stage and the file's text numbered from its first line (for the
/// vertex stage with its main() renamed and called from the engine's). Empty, with one line in
/// `error`, if the file breaks a rule of engine/gfx/shader_text.h (no text, its own #version
/// line, over a size limit, a loop of unknown length).
std::string ComposeStageSource(std::string_view fileText, ShaderStage stage, std::string* error);

/// The first non-empty line of a driver's log, trimmed, for a one-line error.
std::string FirstLogLine(std::string_view log);

} // namespace engine
