#pragma once
// What a draw call is shaded with: a shader kind, the colour "_BaseColor" and a few named float
// properties. Property names are interned once into small ids so a per-frame draw carries no
// strings; an id stays valid for the whole process. A float the shader does not declare is
// ignored; a declared float the material leaves unset takes the shader's default.

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Interned name of a shader property.
using PropertyId = std::uint32_t;

/// Returns the id of a property name, creating it on first use (main thread only).
PropertyId ShaderPropertyId(std::string_view name);
/// Returns the name an id was created from; the id must come from ShaderPropertyId.
const std::string& ShaderPropertyName(PropertyId id);

/// Name of the colour every material kind takes.
inline constexpr std::string_view kBaseColorProperty = "_BaseColor";
/// Sea: scroll distance in pattern tiles; the pattern moves toward -Z as it grows.
inline constexpr std::string_view kSeaScrollProperty = "Vector1_10DBD072";
/// Sea: world units one pattern tile spans (default 8).
inline constexpr std::string_view kSeaTileSizeProperty = "_TileSize";
/// Sea: height of the low-poly swell in world units (default 0.12).
inline constexpr std::string_view kSeaWaveHeightProperty = "_WaveHeight";
/// Lit: 0 = smooth vertex normals, 1 = one flat normal per triangle (default 0.6).
inline constexpr std::string_view kFlatnessProperty = "_Flatness";
/// Lit: share of the base colour added unlit, 0..1, for flashes and glowing parts (default 0).
inline constexpr std::string_view kEmissionProperty = "_Emission";

/// The shader programs a mesh can be drawn with.
enum class DrawShader {
    Lit,   ///< directional sun + sky/ground ambient, faceted shading, distance fog
    Unlit, ///< flat colour, no light, no fog (markers, lines, flashes)
    Sea,   ///< scrolling stylised water; "_BaseColor" tints its built-in palette
};

/// One float property value.
struct DrawMaterialFloat {
    PropertyId id = 0;
    float value = 0.0f;
};

/// A value-type material: cheap to copy per draw.
struct DrawMaterial {
    static constexpr int kMaxFloats = 4;

    DrawShader shader = DrawShader::Lit;
    glm::vec4 color{1.0f}; ///< "_BaseColor", RGBA 0..1; alpha < 1 draws in the blended pass
    std::array<DrawMaterialFloat, kMaxFloats> floats{};
    int floatCount = 0;

    /// Sets a float property, replacing an earlier value; at most kMaxFloats different ids.
    DrawMaterial& SetFloat(PropertyId id, float value);
    /// Sets a float property by name (interns the name).
    DrawMaterial& SetFloat(std::string_view name, float value) {
        return SetFloat(ShaderPropertyId(name), value);
    }
    /// Returns the value of a property, or `fallback` when unset.
    float GetFloat(PropertyId id, float fallback) const;
};

} // namespace engine
