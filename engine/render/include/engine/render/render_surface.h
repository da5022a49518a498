#pragma once
// What the renderer draws into: a drawable area with a current OpenGL ES 3.0 context. The
// platform driver that opens a window implements it (engine/platform/sdl's Window, in a page
// too), so the renderer knows no window system.

#include <glm/vec2.hpp>

namespace engine {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    /// Size of the drawable area in pixels.
    virtual glm::ivec2 Size() const = 0;
    /// True if the surface's own framebuffer has a depth buffer (16 bits or more).
    virtual bool HasDepth() const = 0;
    /// Shows the finished frame.
    virtual void SwapBuffers() = 0;
};

} // namespace engine
