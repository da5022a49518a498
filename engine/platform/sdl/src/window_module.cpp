/*
 * Translates a WindowRequest into the SDL platform's options, creates the platform and publishes
 * that function through one exported C symbol.
 */
#include "engine/platform/window_module.h"

#include "engine/platform/sdl/window_platform.h"

namespace engine {
namespace {

std::unique_ptr<Platform> OpenWindow(const WindowRequest& request, std::string* error) {
    WindowPlatformOptions options;
    options.assetsRoot = request.assetsRoot;
    options.fixedStep = request.fixedStep;
    options.sound = request.sound;
    // Both sides must be positive to count: 1280 x 0 keeps the default width as well as the
    // default height.
    if (request.width > 0 && request.height > 0) {
        options.window.width = request.width;
        options.window.height = request.height;
    }
    options.window.fullscreen = request.fullscreen;
    options.window.highDensity = request.highDensity;
    options.hostPaced = request.hostPaced;
    // Zero is a real choice, no multisampling; only a negative count keeps the renderer's default.
    if (request.msaaSamples >= 0) options.renderer.msaaSamples = request.msaaSamples;
    options.screenshotFolder = request.screenshotFolder;
    auto platform = WindowPlatform::Create(options, error);
    if (platform && !request.screenshotFile.empty()) {
        // A time takes precedence over the frame number, since the platform holds one pending
        // request.
        if (request.screenshotAt)
            platform->RequestScreenshotAt(request.screenshotFile, *request.screenshotAt);
        else
            platform->RequestScreenshot(request.screenshotFile, request.screenshotFrame);
    }
    return platform;
}

const WindowModule kModule{kWindowModuleVersion, sizeof(WindowRequest), &OpenWindow};

} // namespace
} // namespace engine

// C linkage keeps the symbol's name unmangled, so it can be looked up by name; the table it
// returns is static and must not be freed.
extern "C" __attribute__((visibility("default"))) const engine::WindowModule*
engine_window_module() {
    return &engine::kModule;
}
