#pragma once
// A material instance: the shader a mesh is drawn with and its named properties.
//
// Properties are looked up by the names the shaders declare ("_BaseColor" on every kind,
// "_Flatness" on the lit one, whatever a custom shader declares). Every material starts with
// "_BaseColor" white, so a colour flash over all materials of a renderer always finds it.
// Colours are RGBA 0..1. A material is a value: each renderer owns its own instances, and
// changing one touches no other renderer. Opaque materials draw first; transparent and additive
// ones draw afterwards, blended, ordered by `renderQueue` (lower first) and then back to front.
//
// A material that names a `shaderFile` (GLSL under assets/) is drawn with that program: each of
// its float and colour properties reaches the uniform of the same name. `shader` is then the
// built-in program it falls back to if the file does not build.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

/// The shader programs a material can ask for.
enum class MaterialShader {
    Lit,      ///< sun and ambient light, fog
    Unlit,    ///< flat colour, no light
    Additive, ///< glows and flashes: added onto what lies behind
};

class Material {
public:
    /// Name of the colour every material carries.
    static constexpr std::string_view kBaseColor = "_BaseColor";

    /// A lit, opaque material with a white "_BaseColor".
    Material() = default;
    /// A material of `shader` with "_BaseColor" set to `baseColor`.
    explicit Material(MaterialShader shader, Color baseColor = {});

    MaterialShader shader = MaterialShader::Lit;
    /// Custom GLSL program, an asset path relative to assets/ ("shaders/water.glsl"); empty
    /// draws with `shader`, which is also the fallback if the program does not build.
    std::string shaderFile;
    /// Drawn in the blended pass (after all opaque work); additive materials always are.
    bool transparent = false;
    /// Order among blended draws, lower first; opaque draws ignore it.
    int renderQueue = 0;

    /// Sets the colour property `name` (created if missing).
    void SetColor(std::string_view name, const Color& value);
    /// The colour property `name`, or white if the material has none of that name.
    Color GetColor(std::string_view name) const;
    /// True if the material carries a colour property `name`.
    bool HasColor(std::string_view name) const;

    /// Sets the float property `name` (created if missing).
    void SetFloat(std::string_view name, float value);
    /// The float property `name`, or `fallback` if the material has none of that name.
    float GetFloat(std::string_view name, float fallback = 0) const;
    /// True if the material carries a float property `name`.
    bool HasFloat(std::string_view name) const;

    /// Shorthand for the "_BaseColor" property.
    Color baseColor() const { return GetColor(kBaseColor); }
    void SetBaseColor(const Color& value) { SetColor(kBaseColor, value); }
    /// True if the material names a custom shader program.
    bool HasShaderFile() const { return !shaderFile.empty(); }
    /// True if the backend must draw it in the blended pass.
    bool IsBlended() const { return transparent || shader == MaterialShader::Additive; }

    struct NamedColor {
        std::string name;
        Color value;
    };
    struct NamedFloat {
        std::string name;
        float value = 0;
    };
    /// Every colour property in the order it was first set ("_BaseColor" first).
    const std::vector<NamedColor>& colors() const { return colors_; }
    /// Every float property in the order it was first set.
    const std::vector<NamedFloat>& floats() const { return floats_; }

private:
    std::vector<NamedColor> colors_{{std::string(kBaseColor), Color{}}};
    std::vector<NamedFloat> floats_;
};

} // namespace engine

NB_ENUM(engine::MaterialShader, Lit, Unlit, Additive)
NB_DECLARE_FIELDS(engine::Material)
