#pragma once
// Internal to engine/render: GLSL ES 3.00 sources of the built-in programs.

namespace engine::shaders {

extern const char* const kMeshVertex;       ///< lit and unlit meshes
extern const char* const kLitFragment;      ///< sun + ambient, faceted, fog; "_BaseColor"
extern const char* const kUnlitFragment;    ///< "_BaseColor" only
extern const char* const kSeaVertex;        ///< swell displacement driven by the scroll float
extern const char* const kSeaFragment;      ///< scrolling noise layers, foam, glints
extern const char* const kParticleVertex;   ///< instanced camera-facing quads
extern const char* const kParticleFragment; ///< round soft-edged sprites
extern const char* const kUiVertex;         ///< screen-pixel quads
extern const char* const kUiFragment;       ///< textured / rounded rects and text
extern const char* const kBlitVertex;       ///< full-screen triangle
extern const char* const kBlitFragment;     ///< scaled 3D image with a light vignette

} // namespace engine::shaders
