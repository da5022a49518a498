#pragma once
// What a draw call is shaded with: a built-in shader kind or a custom program, the colour
// "_BaseColor" and a few more named colours and floats. Property names are interned once into
// small ids so a per-frame draw carries no strings; an id stays valid for the whole process. A
// property the program does not declare is ignored; a declared float the material leaves unset
// takes the program's default (0 in a custom program), a declared colour white.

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
/// Lit: 0 = smooth vertex normals, 1 = one flat normal per triangle (default 0.6).
inline constexpr std::string_view kFlatnessProperty = "_Flatness";
/// Lit: share of the base colour added unlit, 0..1, for flashes and glowing parts (default 0).
inline constexpr std::string_view kEmissionProperty = "_Emission";

/// Handle of a custom program built by the renderer (Renderer::BuildShader); 0 = none.
using ShaderId = std::uint32_t;

/// The built-in shader programs a mesh can be drawn with.
enum class DrawShader {
    Lit,   ///< sun + sky/ground ambient, faceted shading, fog; the model's paint times the colour
    Unlit, ///< flat colour, no light, no fog, no paint of the model's own (markers, lines, flashes)
};

/// One float property value.
struct DrawMaterialFloat {
    PropertyId id = 0;
    float value = 0.0f;
};

/// One colour property value besides "_BaseColor".
struct DrawMaterialColor {
    PropertyId id = 0;
    glm::vec4 value{1.0f};
};

/// A value-type material: cheap to copy per draw.
struct DrawMaterial {
    static constexpr int kMaxFloats = 8;
    static constexpr int kMaxColors = 4;

    DrawShader shader = DrawShader::Lit; ///< the built-in program, and a custom one's fallback
    ShaderId custom = 0;                 ///< a custom program to draw with instead; 0 = none
    glm::vec4 color{1.0f}; ///< "_BaseColor", RGBA 0..1; alpha < 1 draws in the blended pass
    std::array<DrawMaterialFloat, kMaxFloats> floats{};
    int floatCount = 0;
    std::array<DrawMaterialColor, kMaxColors> colors{};
    int colorCount = 0;

    /// Sets a float property, replacing an earlier value; at most kMaxFloats different ids.
    DrawMaterial& SetFloat(PropertyId id, float value);
    /// Sets a float property by name (interns the name).
    DrawMaterial& SetFloat(std::string_view name, float value) {
        return SetFloat(ShaderPropertyId(name), value);
    }
    /// Returns the value of a property, or `fallback` when unset.
    float GetFloat(PropertyId id, float fallback) const;
    /// Sets a colour property other than "_BaseColor", replacing an earlier value; at most
    /// kMaxColors different ids.
    DrawMaterial& SetColor(PropertyId id, const glm::vec4& value);
    /// Sets a colour property by name (interns the name); "_BaseColor" sets `color`.
    DrawMaterial& SetColor(std::string_view name, const glm::vec4& value);
    /// Returns a colour property ("_BaseColor" included), or `fallback` when unset.
    glm::vec4 GetColor(PropertyId id, const glm::vec4& fallback) const;
};

} // namespace engine
