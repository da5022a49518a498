/*
 * Owns the framebuffers, renderbuffers and texture behind an off-screen image and rebuilds them
 * when the requested size or sample count changes. A frame calls Ensure, then BindForDrawing,
 * draws, and calls Resolve before the image is read. With samples the drawing goes to
 * renderbuffers and Resolve copies it into the texture; without them the texture is the colour
 * attachment itself and Resolve has nothing to do.
 */
#include "render_target.h"

#include "engine/io/log.h"

#include <string>

namespace engine {

RenderTarget::~RenderTarget() {
    Free();
}

void RenderTarget::Free() {
    if (drawFramebuffer_) glDeleteFramebuffers(1, &drawFramebuffer_);
    if (resolveFramebuffer_) glDeleteFramebuffers(1, &resolveFramebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    drawFramebuffer_ = resolveFramebuffer_ = colorBuffer_ = depthBuffer_ = texture_ = 0;
    size_ = {0, 0};
    // With size 0 and samples -1 the next Ensure cannot match its early exit, since it raises
    // sizes to at least 1, so it builds anew.
    samples_ = -1;
}

bool RenderTarget::Ensure(glm::ivec2 size, int samples) {
    size = glm::max(size, glm::ivec2(1));
    if (size == size_ && samples == samples_) return true;
    Free();
    size_ = size;
    samples_ = samples;

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Immutable storage cannot be resized, which is why a new size means a new texture.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.x, size.y);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // Depth takes the same sample count as the colour attachment, as a complete framebuffer
    // requires; 0 gives plain single-sample storage, to go with the texture.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                     size.y);

    glGenFramebuffers(1, &drawFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    if (samples > 0) {
        glGenRenderbuffers(1, &colorBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colorBuffer_);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (complete && samples > 0) {
        glGenFramebuffers(1, &resolveFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log::Error("off-screen 3D target " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                   " with " + std::to_string(samples) + " samples is incomplete");
        // Dropping the half-built objects also resets the size, so the next Ensure tries again.
        Free();
    }
    return complete;
}

void RenderTarget::BindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, size_.x, size_.y);
}

void RenderTarget::Resolve() const {
    if (samples_ <= 0 || !resolveFramebuffer_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    // GL ES demands equal source and destination rectangles when resolving samples, so any scaling
    // is left to a later copy.
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The depth is not needed past this point; telling the driver saves a write-back on tilers.
    const GLenum discard[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    // The multisampled colour is dropped too, as its result is now in the texture; this must
    // therefore follow the blit.
    glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, discard);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace engine
