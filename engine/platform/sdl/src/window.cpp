/*
 * Opens an SDL window with an OpenGL ES 3 context and turns SDL's event queue into pointer, resize
 * and quit state. Open tries GLX and then EGL, and OpenWith makes one complete attempt that undoes
 * itself on failure. PollEvents starts a new frame of input, so it runs once a frame before that
 * state is read. The stored size is in drawable pixels while pointer positions stay in SDL's
 * window units.
 */
#include "engine/platform/sdl/window.h"

#include <GLES3/gl3.h>

#include <SDL.h>

#include <cstdlib>

namespace engine {
namespace {

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

} // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
    // On X11, GLX first: Mesa's software rasteriser hands GLX frames to the X server through
    // shared memory, while its EGL path copies every frame through the socket (about 10 ms a
    // frame at 1080 x 1920). Not every GLX offers ES contexts, so EGL, which Mesa gives ES 3 on
    // every X server, is the fallback. The caller's environment (SDL_VIDEO_X11_FORCE_EGL) wins.
    if (std::getenv("SDL_VIDEO_X11_FORCE_EGL")) return OpenWith(settings, error);
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    std::string glxError;
    if (auto w = OpenWith(settings, &glxError)) return w;
    // The failed attempt has already destroyed its window and given back SDL video, so this one
    // starts over under the new hint. `error` is written only if this attempt fails too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    return OpenWith(settings, error);
}

std::unique_ptr<Window> Window::OpenWith(const WindowSettings& settings, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SdlError("cannot start SDL video"));

    // Created only after SDL video has started, because the destructor gives that start back; from
    // here on an early return also frees whatever was opened.
    std::unique_ptr<Window> w(new Window());
    // SDL chooses the window's pixel format while creating it, so the attributes must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // At full resolution the 3D pass draws straight into the window, which needs depth; scaled
    // or multisampled it uses its own off-screen buffers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.highDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    w->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!w->window_) return fail(SdlError("cannot open the window"));
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail(SdlError("cannot create an OpenGL ES 3.0 context"));
    if (SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_)) != 0)
        return fail(SdlError("cannot make the OpenGL ES context current"));
    // A context can be created without being the kind requested, so read back what the driver
    // gave.
    int major = 0, profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    if (major < 3 || profile != SDL_GL_CONTEXT_PROFILE_ES)
        return fail("the driver gave no OpenGL ES 3.0 context (got " + w->GlVersion() + ")");
    int depthBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    // 24 bits were requested but 16 are enough; with fewer the window still opens, with depth_
    // false.
    w->depth_ = depthBits >= 16;
    w->SetVSync(settings.vsync);
    w->RefreshSize();
    return w;
}

Window::~Window() {
    // The context goes before its window and SDL video last; the checks cover an attempt that
    // failed halfway.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::PollEvents() {
    pointer_.BeginFrame();
    // Unlike resized_, quit_ is not cleared here: once a quit event arrives it stays set.
    resized_ = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                RefreshSize();
                resized_ = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The button-up may never arrive once focus is gone; end the hold here.
                pointer_.Release();
            }
            break;
        case SDL_MOUSEMOTION:
            pointer_.Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            pointer_.Press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            // Move first, so the release lands where the button came up even if no motion event
            // led there.
            pointer_.Move({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            pointer_.Release();
            break;
        default:
            break;
        }
    }
}

// True means the driver took the request, so a successful switch off also returns true; on refusal
// vsync_ keeps its last value.
bool Window::SetVSync(bool on) {
    const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    if (ok) vsync_ = on;
    return ok;
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    RefreshSize();
    resized_ = true;
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

std::string Window::GlVersion() const {
    // glGetString gives null without a current context, and a std::string must not be built from
    // null.
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::string(v ? v : "?") + " / " + (r ? r : "?") + " / SDL video " +
           (driver ? driver : "?");
}

void Window::RefreshSize() {
    // On a high-density display of scale 2, an 800 x 600 window can have a 1600 x 1200 drawable.
    SDL_GL_GetDrawableSize(window_, &size_.x, &size_.y);
}

} // namespace engine
