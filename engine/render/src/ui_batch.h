#pragma once
// Internal to engine/render: collects 2D quads in window pixels and draws them in as few calls
// as the call order allows (a new texture or program starts a new draw, since order decides
// overlap). Text quads draw with their own program, which mixes a label's baked layers with
// its fill, outline and shadow colours (see TextCache).

#include "engine/render/renderer.h"
#include "gl_api.h"

#include <vector>

namespace engine {

class ShaderProgram;

class UiBatch {
public:
    UiBatch() = default;
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    /// Creates the GPU buffers (the GL context must be current).
    void Init();
    /// Starts collecting for a window of `screenSize` pixels: rects drawn with `rects`, text
    /// with `text`.
    void Begin(ShaderProgram& rects, ShaderProgram& text, glm::ivec2 screenSize);
    /// Adds one quad; `uv` is (u0, v0, u1, v1) with v0 at the top edge.
    void AddRect(GLuint texture, const ScreenRect& rect, const glm::vec4& color,
                 const glm::vec4& uv, float cornerRadius);
    /// Adds one label's quad: `texture` holds its layers (fill, outline and shadow coverage in
    /// red, green and blue), drawn one texel a pixel.
    void AddText(GLuint texture, const ScreenRect& rect, const glm::vec4& fillColor,
                 const glm::vec4& outlineColor, const glm::vec4& shadowColor);
    /// Draws what has been collected.
    void Flush();
    /// Draw calls issued since the last call, and resets the count.
    int TakeDrawCount();

private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec2 local; // pixels from the rect's centre
        glm::vec3 shape; // half width, half height, corner radius
    };

    void AddQuad(const ScreenRect& rect, const glm::vec4& color, const glm::vec4& uv,
                 float cornerRadius);

    std::vector<Vertex> vertices_;
    GLuint texture_ = 0;
    ShaderProgram* rectProgram_ = nullptr;
    ShaderProgram* textProgram_ = nullptr;
    ShaderProgram* program_ = nullptr; // of what is collected
    glm::vec4 outlineColor_{0.0f};
    glm::vec4 shadowColor_{0.0f};
    glm::ivec2 screenSize_{0};
    GLuint vao_ = 0;
    GLuint buffer_ = 0;
    GLuint indexBuffer_ = 0;
    std::size_t capacity_ = 0; // quads the buffer holds
    int drawCount_ = 0;
};

} // namespace engine
