/*
 * Compiles and links a vertex and fragment shader pair into one GL program, then finds uniforms by
 * name or by property id and keeps their locations. Build must succeed before any lookup, because
 * cached locations, including misses, are never refreshed. ApplyFloats writes to whichever program
 * is current, so Use comes first.
 */
#include "engine/render/shader_program.h"

#include "engine/io/log.h"

#include <cstdio>
#include <string>

namespace engine {
namespace {

GLuint Compile(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    *log = text.c_str();
    glDeleteShader(shader);
    return 0;
}

} // namespace

bool gl::ReportErrors(const char* step) {
    bool any = false;
    // glGetError hands back one recorded flag per call, so loop until none is left; otherwise a
    // leftover would be blamed on a later step.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", e);
        Log::Error(std::string("GL error ") + code + " during " + step);
        any = true;
    }
    return any;
}

ShaderProgram::~ShaderProgram() {
    // Also frees a program whose link failed, since Build leaves it in program_.
    if (program_) glDeleteProgram(program_);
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
        glDeleteShader(vs);
        *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char text[1024] = {};
        glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        *error = std::string(name) + " link: " + text;
        return false;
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
    // Ids index the vector directly: id 5 on an empty cache grows it to 6 slots, all -2. A
    // separate marker is needed because -1 is a valid cached answer, meaning absent.
    if (id >= properties_.size()) properties_.resize(id + 1, -2);
    GLint& location = properties_[id];
    if (location == -2) location = glGetUniformLocation(program_, ShaderPropertyName(id).c_str());
    return location;
}

void ShaderProgram::DeclareFloat(std::string_view name, float defaultValue) {
    floats_.push_back({ShaderPropertyId(name), defaultValue});
}

void ShaderProgram::ApplyFloats(const DrawMaterial& material) {
    for (const ShaderFloatDefault& f : floats_) {
        const GLint location = Property(f.id);
        // A declared float the linked program lacks has location -1 and is skipped.
        if (location >= 0) glUniform1f(location, material.GetFloat(f.id, f.value));
    }
}

} // namespace engine
