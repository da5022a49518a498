#pragma once
// The window front end of the engine: a Platform that runs the frame loop in an SDL window and
// draws the live scene with OpenGL ES 3.
//
// Input: mouse button 0 (or the first finger) is the primary pointer. Positions are screen
// pixels with the origin at the top left, on the screen that ScreenSize() reports (the window's
// drawable); pointer coordinates that SDL gives in window units are scaled onto it when the two
// differ (a high-density display). Closing the window, Escape or the system back button ends
// the loop.
//
// Overlays (screen_overlay.h): the runtime's ScreenOverlays, if it has them, are drawn over the
// scene and its UI; while one covers the screen it gets the pointer and the game gets none, and
// the game's pointer stays off until the press that was on the overlay is released. Letter and
// digit key presses go to the ScreenOverlays key listeners at the start of the next frame.
//
// Pacing: every Present reads the runtime's RenderSettings. A sync interval of 1 or more waits
// for the display (vertical sync); 0 does not, and then the target frame rate, if positive,
// caps the loop by sleeping (a high target such as 300 leaves a desktop effectively uncapped).
// A host-paced window (a page's animation frames) leaves both to the host.
// The render scale sets the resolution of the 3D pass; the UI always draws at full resolution.
//
// Typical use:
//   std::string error;
//   auto platform = engine::WindowPlatform::Create({}, &error);
//   if (!platform) { /* log error, fall back to headless */ }
//   engine::WindowPlatform& window = *platform;
//   engine::Runtime runtime(std::move(platform));
//   window.RequestScreenshot("shot.png", 60); // optional
//   while (!runtime.quitRequested()) runtime.Step();

#include "engine/core/platform.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

/// How the window front end starts.
struct WindowPlatformOptions {
    WindowSettings window;     ///< title, size (540 x 960 portrait by default), vsync at start
    RendererSettings renderer; ///< multisampling, vignette, fonts
    std::filesystem::path assetsRoot = "assets"; ///< where glTF models and sprite images are read
    /// Play the runtime's sounds on the audio device (opened with the first frame shown).
    bool sound = true;
    /// Where F12 saves a picture of the frame ("" : F12 does nothing).
    std::filesystem::path screenshotFolder;
    /// Seconds every frame lasts; 0 (the default) times frames with the real clock. A fixed step
    /// makes a scripted run and its screenshots repeat exactly.
    double fixedStep = 0;
    /// The host calls every frame at the display's pace (a page's animation frames): the
    /// render settings' sync interval and frame rate cap are left to it, and Present never
    /// waits (a browser must get its thread back).
    bool hostPaced = false;
};

/// A pointer position in window units as a position on the platform's screen (both with the
/// origin at the top left); unchanged if either size is empty.
Vec2 ScalePointerPosition(Vec2 windowPoint, Vec2 windowSize, Vec2 screenSize);

class WindowPlatform final : public Platform {
public:
    /// Opens the window and its renderer. Returns null and sets `error` to one line saying what
    /// failed (no display, no OpenGL ES 3 driver, a shader that did not build).
    static std::unique_ptr<WindowPlatform> Create(const WindowPlatformOptions& options,
                                                  std::string* error);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    /// Handles the window's events; false once the user closed the window or pressed Escape.
    bool PumpEvents() override;
    /// Copies this frame's mouse state, scaled onto the screen.
    void ReadPointer(PointerState& pointer, double now) override;
    /// The real clock, or the fixed step of the options.
    FrameClock& Clock() override { return *clock_; }
    /// Applies the render settings, draws the scene and its UI, saves a requested screenshot,
    /// shows the frame and, without vertical sync, waits out the target frame time.
    void Present(Runtime& runtime) override;
    /// The window's drawable size in pixels.
    Vec2 ScreenSize() const override;

    /// Saves the picture of the first presented frame whose frame count is `atFrame` or more
    /// (0: the next one) as a PNG at `path`, replacing an earlier request.
    void RequestScreenshot(std::string path, std::uint64_t atFrame = 0);
    /// The same for the first frame presented at `seconds` of unscaled time or later.
    void RequestScreenshotAt(std::string path, double seconds);
    /// True while a requested screenshot has not been taken yet.
    bool screenshotPending() const { return !screenshotPath_.empty(); }
    /// True if the last screenshot taken was written (false before any).
    bool screenshotSaved() const { return screenshotSaved_; }

    /// The window (owned by the platform).
    Window& window() { return *window_; }
    /// The drawing layer (owned by the platform; valid while it lives).
    Renderer& renderer() { return *renderer_; }
    /// What the last frame drew.
    const SceneDrawStats& drawStats() const { return scene_->stats(); }

private:
    WindowPlatform() = default;
    void ApplySettings(Runtime& runtime);
    void WaitForFrameTime(int targetFrameRate);
    void DispatchKeys();
    static int WatchEvents(void* self, SDL_Event* event);

    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<FrameClock> clock_;
    bool escapePressed_ = false;
    bool screenshotKey_ = false; // F12 since the last frame
    std::filesystem::path screenshotFolder_;
    double screenshotTime_ = 0; // with screenshotFrame_: the request's earliest moment
    bool sound_ = true;         // open the audio device with the first frame
    bool soundOpened_ = false;  // tried once
    std::filesystem::path assetsRoot_;
    std::vector<char> pendingKeys_; // key presses since the last PumpEvents
    bool pointerOnOverlay_ = false; // the game's pointer is off: a press began on an overlay
    int syncInterval_ = -1;         // applied to the window; -1 until the first Present
    bool vsyncOn_ = false;          // the driver took the last vertical sync request
    bool hostPaced_ = false;        // frames come at the host's pace: no sync changes, no waits
    std::chrono::steady_clock::time_point nextFrame_{};
    std::string screenshotPath_;
    std::uint64_t screenshotFrame_ = 0;
    bool screenshotSaved_ = false;
};

} // namespace engine
