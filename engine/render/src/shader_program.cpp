/*
 * Turns GLSL source text into a linked GL program and feeds it material values. Build and
 * BuildCustom both compile a vertex and a fragment stage, then hand the two shader objects to
 * Link, which stores the program the other methods query. Declared floats and colours keep their
 * uniform location beside the property id, so ApplyMaterial needs no name lookups per draw.
 * Declaring must follow a successful link, and the program must be bound before ApplyMaterial.
 */
#include "shader_program.h"

#include "custom_shader.h"
#include "engine/io/log.h"

#include <cstdio>
#include <string>

namespace engine {
namespace {

// Returns 0 on failure, with the shader object already deleted; `log` is written only then.
GLuint Compile(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminator and is 0 when there is no log, so one zero byte is kept as
    // a minimum and the text then reads as empty.
    std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    *log = text.c_str();
    glDeleteShader(shader);
    return 0;
}

} // namespace

bool gl::ReportErrors(const char* step) {
    bool any = false;
    // GL can hold several error flags and each call clears one, so the loop runs until none is
    // left; otherwise an old error would be blamed on a later step.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", e);
        Log::Error(std::string("GL error ") + code + " during " + step);
        any = true;
    }
    return any;
}

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

// Takes ownership of both shaders whether or not linking succeeds, so callers must not delete them
// afterwards.
bool ShaderProgram::Link(GLuint vertex, GLuint fragment, std::string* log) {
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Deleting an attached shader only marks it; GL frees it when the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char text[1024] = {};
    glGetProgramInfoLog(program_, sizeof text, nullptr, text);
    *log = text;
    glDeleteProgram(program_);
    // Zero keeps the destructor from deleting the same program again.
    program_ = 0;
    return false;
}

bool ShaderProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                          std::string* error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, &log);
    if (!vs) {
        *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
    if (!fs) {
        // Link has not taken over the vertex shader yet, so it is released here.
        glDeleteShader(vs);
        *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    if (!Link(vs, fs, &log)) {
        *error = std::string(name) + " link: " + log;
        return false;
    }
    return true;
}

bool ShaderProgram::BuildCustom(std::string_view fileText, std::string* error) {
    const std::string vertexSource = ComposeStageSource(fileText, ShaderStage::Vertex, error);
    if (vertexSource.empty()) return false;
    const std::string fragmentSource = ComposeStageSource(fileText, ShaderStage::Fragment, error);
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource.c_str(), &log);
    if (!vs) {
        *error = "vertex stage: " + FirstLogLine(log);
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource.c_str(), &log);
    if (!fs) {
        glDeleteShader(vs);
        *error = "fragment stage: " + FirstLogLine(log);
        return false;
    }
    if (!Link(vs, fs, &log)) {
        *error = "link: " + FirstLogLine(log);
        return false;
    }
    GLint count = 0;
    // Only active uniforms are listed: one the linker dropped as unused declares no property.
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof name, &length, &size, &type,
                           name);
        const std::string_view uniform(name, static_cast<std::size_t>(length));
        // Arrays and other types have no material property to come from; they keep 0.
        if (size != 1 || IsEngineUniform(uniform)) continue;
        if (type == GL_FLOAT) DeclareFloat(uniform, 0.0f);
        if (type == GL_FLOAT_VEC4) DeclareColor(uniform);
    }
    return true;
}

GLint ShaderProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(program_, name);
    uniforms_.emplace(name, location);
    return location;
}

GLint ShaderProgram::Property(PropertyId id) {
    // Ids index the vector directly: with 2 entries, id 5 grows it to 6 and marks 2 to 5 as -2. An
    // absent uniform is stored as -1, so it is not queried again.
    if (id >= properties_.size()) properties_.resize(id + 1, -2);
    GLint& location = properties_[id];
    if (location == -2) location = glGetUniformLocation(program_, ShaderPropertyName(id).c_str());
    return location;
}

// Property caches what it finds, so a call before linking would store -1 for good.
void ShaderProgram::DeclareFloat(std::string_view name, float defaultValue) {
    const PropertyId id = ShaderPropertyId(name);
    floats_.push_back({id, defaultValue, Property(id)});
}

void ShaderProgram::DeclareColor(std::string_view name) {
    const PropertyId id = ShaderPropertyId(name);
    colors_.push_back({id, Property(id)});
}

// glUniform calls write to the currently bound program, so Use() has to come first.
void ShaderProgram::ApplyMaterial(const DrawMaterial& material) {
    for (const ShaderFloatDefault& f : floats_)
        if (f.location >= 0) glUniform1f(f.location, material.GetFloat(f.id, f.value));
    for (const ShaderColorSlot& c : colors_) {
        if (c.location < 0) continue;
        const glm::vec4 value = material.GetColor(c.id, glm::vec4(1.0f));
        glUniform4f(c.location, value.x, value.y, value.z, value.w);
    }
}

} // namespace engine
