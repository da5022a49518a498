#pragma once
// Internal to engine/render: a linked GLSL ES 3.00 program with cached uniform locations and
// the material properties it reads. Vertex inputs are bound by `layout(location = N)` in the
// sources, so no attribute lookups.

#include "engine/render/draw_material.h"
#include "gl_api.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// A float property a shader declares, with the value used when a material leaves it unset.
struct ShaderFloatDefault {
    PropertyId id = 0;
    float value = 0.0f;
    GLint location = -1;
};

/// A colour property a shader declares; white when a material leaves it unset.
struct ShaderColorSlot {
    PropertyId id = 0;
    GLint location = -1;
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
    /// Compiles and links a custom program from one file's text (custom_shader.h) and declares
    /// every float and vec4 uniform that is not the engine's as a material property (floats
    /// default to 0). On failure returns false with one line in `error` naming the stage.
    bool BuildCustom(std::string_view fileText, std::string* error);
    /// Binds the program.
    void Use() const { glUseProgram(program_); }
    /// Location of a uniform, -1 if the program has none of that name (cached).
    GLint Uniform(const char* name);
    /// Location of a named property's uniform, -1 if absent (cached by id).
    GLint Property(PropertyId id);
    /// Declares a material float this program reads and its default (after Build).
    void DeclareFloat(std::string_view name, float defaultValue);
    /// Declares a material colour this program reads (after Build).
    void DeclareColor(std::string_view name);
    /// Uploads every declared float and colour, taking the material's value where it sets one.
    void ApplyMaterial(const DrawMaterial& material);
    /// Material floats the program reads, in declaration order.
    const std::vector<ShaderFloatDefault>& Floats() const { return floats_; }
    /// Material colours the program reads, in declaration order.
    const std::vector<ShaderColorSlot>& Colors() const { return colors_; }

private:
    bool Link(GLuint vertex, GLuint fragment, std::string* log);

    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
    std::vector<GLint> properties_; // by PropertyId; -2 = not looked up yet
    std::vector<ShaderFloatDefault> floats_;
    std::vector<ShaderColorSlot> colors_;
};

} // namespace engine
