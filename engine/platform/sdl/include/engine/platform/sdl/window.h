#pragma once
// The SDL2 window with its OpenGL ES 3.0 context, and the pointer it delivers.
//
// Pixels: sizes and pointer positions are in window pixels with the origin at the top-left
// corner, X to the right and Y down. Unless it is asked for a high-density drawable (a phone's
// browser), window pixels and drawable pixels are the same. The primary pointer is the left
// mouse button; on a touch device SDL turns the first finger into that button, so a touch reads
// the same way.

#include "engine/core/input.h"
#include "engine/render/render_surface.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

/// How the window opens.
struct WindowSettings {
    std::string title = "Naval Battle";
    int width = 540;  ///< window pixels; portrait by default
    int height = 960; ///< window pixels
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;     ///< open without showing (offscreen tools)
    bool fullscreen = false; ///< cover the whole display at its own resolution
    /// A drawable of the display's own pixels where they are finer than window units (a
    /// phone's device pixel ratio); pointer positions stay in window units.
    bool highDensity = false;
};

/// Owns SDL's video subsystem, one window and its GL ES 3.0 context; one per process.
class Window final : public RenderSurface {
public:
    /// Opens the window and makes its context current. Returns null and sets `error` to one line
    /// saying what failed (no display, no GLES 3 driver) when it cannot.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Starts a frame: clears the per-frame pointer flags and handles every pending event.
    void PollEvents();
    /// Pointer state of the current frame (after PollEvents), in window pixels.
    const PointerState& Pointer() const { return pointer_; }
    /// True once the user asked to close the window (or the system asked the app to quit).
    bool QuitRequested() const { return quit_; }
    /// True if the size changed during the current frame's PollEvents.
    bool Resized() const { return resized_; }
    /// Size of the drawable area in pixels.
    glm::ivec2 Size() const override { return size_; }

    /// Turns vertical sync on or off; returns false if the driver refused.
    bool SetVSync(bool on);
    /// Current vertical sync setting.
    bool VSync() const { return vsync_; }
    /// Changes the window size in window pixels.
    void Resize(int width, int height);
    /// Shows the back buffer.
    void SwapBuffers() override;
    /// True if the window's own framebuffer has a depth buffer (16 bits or more).
    bool HasDepth() const override { return depth_; }
    /// GL ES version, renderer and SDL video driver of the context, for logs.
    std::string GlVersion() const;

private:
    Window() = default;
    /// One attempt with SDL's current hints; the video subsystem is released again on failure.
    static std::unique_ptr<Window> OpenWith(const WindowSettings& settings, std::string* error);
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    PointerState pointer_;
    glm::ivec2 size_{0};
    bool quit_ = false;
    bool resized_ = false;
    bool vsync_ = false;
    bool depth_ = false;
};

} // namespace engine
