/*
 * Collects quads in a CPU-side vertex list and issues one indexed draw for each run that shares
 * program, texture and, for text, outline and shadow colours. Init creates the GL objects once;
 * after that the order is Begin, any mix of AddRect and AddText, then Flush. The add calls flush
 * by themselves when the state changes or the batch is full, but the last run is drawn only by the
 * caller's own Flush.
 */
#include "ui_batch.h"

#include "shader_program.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace engine {
namespace {

// Quads per draw; 16-bit indices cover 4 vertices each.
constexpr std::size_t kMaxQuads = 16384;

} // namespace

UiBatch::~UiBatch() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void UiBatch::Init() {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    // The indices never change, so they are built once for the largest batch. Quad 1 gives 4, 5, 6
    // and 4, 6, 7. The last quad ends at 16383 * 4 + 3 = 65535, the highest 16-bit value, so
    // kMaxQuads cannot grow without wider indices.
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        const auto v = static_cast<std::uint16_t>(q * 4);
        indices.insert(indices.end(),
                       {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2), v,
                        static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 3)});
    }
    glGenBuffers(1, &indexBuffer_);
    // The vertex array records this binding, so it must be made while vao_ is bound; Flush then
    // only binds vao_ to have the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Each pointer call also records the buffer bound to GL_ARRAY_BUFFER, so buffer_ has to be
    // bound by now, though it has no storage yet. The locations must match the inputs of both
    // shader programs.
    auto attribute = [&](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 4, offsetof(Vertex, color));
    attribute(3, 2, offsetof(Vertex, local));
    attribute(4, 3, offsetof(Vertex, shape));
    glBindVertexArray(0);
}

// Drops quads that were not flushed. Only the addresses of the programs are kept, so both must
// live until the last Flush.
void UiBatch::Begin(ShaderProgram& rects, ShaderProgram& text, glm::ivec2 screenSize) {
    rectProgram_ = &rects;
    textProgram_ = &text;
    program_ = &rects;
    screenSize_ = screenSize;
    vertices_.clear();
    texture_ = 0;
}

void UiBatch::AddRect(GLuint texture, const ScreenRect& rect, const glm::vec4& color,
                      const glm::vec4& uv, float cornerRadius) {
    if (texture != texture_ || program_ != rectProgram_ || vertices_.size() / 4 >= kMaxQuads) {
        // Flush draws with the current texture_ and program_, so it has to run before they change.
        // With nothing collected it returns at once and only the state is replaced.
        Flush();
        texture_ = texture;
        program_ = rectProgram_;
    }
    AddQuad(rect, color, uv, cornerRadius);
}

void UiBatch::AddText(GLuint texture, const ScreenRect& rect, const glm::vec4& fillColor,
                      const glm::vec4& outlineColor, const glm::vec4& shadowColor) {
    // The outline and shadow colours are uniforms, so a change needs a new draw. The fill colour
    // travels in the vertices, so labels that differ only in that can share one.
    if (texture != texture_ || program_ != textProgram_ || outlineColor != outlineColor_ ||
        shadowColor != shadowColor_ || vertices_.size() / 4 >= kMaxQuads) {
        Flush();
        texture_ = texture;
        program_ = textProgram_;
        outlineColor_ = outlineColor;
        shadowColor_ = shadowColor;
    }
    AddQuad(rect, fillColor, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f);
}

void UiBatch::AddQuad(const ScreenRect& rect, const glm::vec4& color, const glm::vec4& uv,
                      float cornerRadius) {
    const glm::vec2 half{rect.width * 0.5f, rect.height * 0.5f};
    // Keeps the corners from overlapping: a 100x20 rect with radius 30 gets 10. Width and height
    // must not be negative, or the clamp's bounds would be reversed.
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
    const glm::vec3 shape{half, radius};
    // Top-left, top-right, bottom-right, bottom-left: the index pattern from Init relies on this
    // order.
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const glm::vec2 centre{rect.x + half.x, rect.y + half.y};
    for (const glm::vec2& c : corners) {
        const glm::vec2 local = c * half;
        // Maps -1 and 1 to 0 and 1, so each corner picks one end of the uv range.
        const glm::vec2 t = c * 0.5f + 0.5f;
        vertices_.push_back({centre + local,
                             {glm::mix(uv.x, uv.z, t.x), glm::mix(uv.y, uv.w, t.y)},
                             color,
                             local,
                             shape});
    }
}

void UiBatch::Flush() {
    if (vertices_.empty() || !program_) return;
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Grows by at least doubling, so rising counts seldom reallocate: 10 quads first allocate 256,
    // and 300 later raise that to 512. The null pointer only reserves storage; the upload follows.
    if (quads > capacity_) {
        capacity_ = std::max(quads, std::max<std::size_t>(capacity_ * 2, 256));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 4 * sizeof(Vertex)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                    vertices_.data());
    program_->Use();
    glUniform2f(program_->Uniform("uScreenSize"), static_cast<float>(screenSize_.x),
                static_cast<float>(screenSize_.y));
    // Sampler value 0 refers to the unit made active by GL_TEXTURE0 below.
    glUniform1i(program_->Uniform("uTexture"), 0);
    if (program_ == textProgram_) {
        glUniform4fv(program_->Uniform("uOutlineColor"), 1, &outlineColor_.x);
        glUniform4fv(program_->Uniform("uShadowColor"), 1, &shadowColor_.x);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++drawCount_;
    vertices_.clear();
}

// Flushes that had nothing to draw return before the counter and are not included.
int UiBatch::TakeDrawCount() {
    const int n = drawCount_;
    drawCount_ = 0;
    return n;
}

} // namespace engine
