#pragma once
// Internal to engine/render: GLSL ES 3.00 sources of the built-in programs.

#include <string>

namespace engine::shaders {

/// Fragment-stage GLSL that every 3D fragment shader gets after its version line:
/// `vec3 ApplyVignette(vec3 color)` darkens toward the corners, from the flat input
/// vEngineVignette.
extern const char* const kVignetteFunction;
/// Vertex-stage GLSL that goes with it: the uniform uVignetteMap and the flat output
/// vEngineVignette, which the vertex stage's main() sets to uVignetteMap.
extern const char* const kVignetteVertex;
/// `source` with kVignetteFunction inserted after its first line (the version line).
std::string WithVignette(const char* fragmentSource);
/// `source` with kVignetteVertex inserted after its first line (the version line).
std::string WithVignetteOutput(const char* vertexSource);

extern const char* const kMeshVertex;       ///< lit and unlit meshes
extern const char* const kLitFragment;      ///< sun + ambient, faceted, fog; "_BaseColor"
extern const char* const kUnlitFragment;    ///< "_BaseColor" only
extern const char* const kParticleVertex;   ///< instanced camera-facing quads
extern const char* const kParticleFragment; ///< round soft-edged sprites
extern const char* const kUiVertex;         ///< screen-pixel quads
extern const char* const kUiFragment;       ///< textured / rounded rects
extern const char* const kTextFragment;     ///< a label's baked layers and their colours

} // namespace engine::shaders
