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

#include <array>
#include <string>
#include <string_view>

namespace engine {

/// The two stages of a program.
enum class ShaderStage { Vertex, Fragment };

/// Uniforms the renderer sets itself on every program; a material never supplies them. Either
/// stage may read them: uVignetteArea, for one, is (the scene's origin in the window's pixels,
/// 1 / the scene's size in pixels), which a vertex stage can use to work in screen pixels.
inline constexpr std::array<std::string_view, 12> kEngineUniforms = {
    "uModel",      "uNormalMatrix",  "uViewProj", "uCameraPos", "uLightDir", "uLightColor",
    "uAmbientSky", "uAmbientGround", "uFogColor", "uFogRange",  "uVignette", "uVignetteArea"};

/// True if `name` is one of kEngineUniforms.
bool IsEngineUniform(std::string_view name);

/// The source the driver compiles for `stage`: the version line, the stage's define (and for
/// the fragment stage ApplyVignette) and the file's text numbered from its first line. Empty, with
/// one line in `error`, if the file carries its own #version line or has no text.
std::string ComposeStageSource(std::string_view fileText, ShaderStage stage, std::string* error);

/// The first non-empty line of a driver's log, trimmed, for a one-line error.
std::string FirstLogLine(std::string_view log);

} // namespace engine
