#pragma once
// Internal to engine/render: a linked GLSL ES 3.00 program with cached uniform locations.
// Vertex inputs are bound by `layout(location = N)` in the sources, so no attribute lookups.

#include "engine/render/gl_api.h"
#include "engine/render/draw_material.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// A float property a shader declares, with the value used when a material leaves it unset.
struct ShaderFloatDefault {
    PropertyId id = 0;
    float value = 0.0f;
};

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; on failure returns false with the driver's log in `error`.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string* error);
    /// Binds the program.
    void Use() const { glUseProgram(program_); }
    /// Location of a uniform, -1 if the program has none of that name (cached).
    GLint Uniform(const char* name);
    /// Location of a named property's uniform, -1 if absent (cached by id).
    GLint Property(PropertyId id);
    /// Declares a material float this program reads and its default.
    void DeclareFloat(std::string_view name, float defaultValue);
    /// Uploads every declared float, taking the material's value where it sets one.
    void ApplyFloats(const DrawMaterial& material);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
    std::vector<GLint> properties_; // by PropertyId; -2 = not looked up yet
    std::vector<ShaderFloatDefault> floats_;
};

} // namespace engine
