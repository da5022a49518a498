#pragma once
// Internal to engine/render: the off-screen image the 3D pass draws into. With multisampling it
// is a multisampled colour + depth pair resolved into a texture; without, the texture is drawn
// into directly. Either way `Texture()` and `ImageFramebuffer()` hold the finished image after
// Resolve().

#include "gl_api.h"

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>

namespace engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// (Re)creates the buffers if the size or sample count changed; false if incomplete.
    bool Ensure(glm::ivec2 size, int samples);
    /// Binds the framebuffer the 3D pass draws into and sets the viewport to it.
    void BindForDrawing() const;
    /// Makes the drawn image available in Texture() (resolves multisampling).
    void Resolve() const;
    /// The framebuffer that holds the finished image (after Resolve()), to copy it from.
    GLuint ImageFramebuffer() const {
        return samples_ > 0 ? resolveFramebuffer_ : drawFramebuffer_;
    }
    /// The finished image, linear filtered, clamped at the edges.
    GLuint Texture() const { return texture_; }
    /// Size in pixels.
    glm::ivec2 Size() const { return size_; }

private:
    void Free();

    glm::ivec2 size_{0};
    int samples_ = -1;
    GLuint drawFramebuffer_ = 0;
    GLuint resolveFramebuffer_ = 0;
    GLuint colorBuffer_ = 0; // multisampled colour, only with samples > 0
    GLuint depthBuffer_ = 0;
    GLuint texture_ = 0;
};

} // namespace engine
