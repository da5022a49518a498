#include "engine/platform/sdl/window_platform.h"

#include "engine/audio/audio_output.h"
#include "engine/platform/sdl/audio_backend_sdl.h"

#include "engine/core/runtime.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/log.h"
#include "engine/platform/screen_overlay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

namespace engine {
namespace {

// Overlays draw through the renderer's 2D calls, on top of the scene's UI.
class RendererPainter final : public OverlayPainter {
public:
    explicit RendererPainter(Renderer& renderer) : renderer_(renderer) {}
    void FillRect(const OverlayRect& rect, const Color& color, float cornerRadius) override {
        RectStyle style;
        style.cornerRadius = cornerRadius;
        renderer_.DrawRect({rect.x, rect.y, rect.width, rect.height},
                           {color.r, color.g, color.b, color.a}, style);
    }
    void Text(std::string_view text, Vec2 center, float pixelSize, const Color& color,
              bool bold) override {
        TextStyle style;
        style.pixelSize = std::max(1, static_cast<int>(pixelSize + 0.5f));
        style.color = {color.r, color.g, color.b, color.a};
        style.bold = bold;
        renderer_.DrawText(text, center, style);
    }

private:
    Renderer& renderer_;
};

ScreenOverlays* RuntimeOverlays() {
    Runtime* runtime = Runtime::Current();
    return runtime ? runtime->FindService<ScreenOverlays>() : nullptr;
}

} // namespace

namespace {

// Whether the machine has anything to play sound on: a sound card, or a sound server's socket.
// Without either, opening the device only fills the terminal with the audio library's
// complaints (a container, a CI machine).
bool AudioDeviceLikely(std::string* why) {
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER") || std::getenv("SDL_AUDIODRIVER")) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
            std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    *why = "no sound card and no sound server on this machine";
    return false;
}

} // namespace

Vec2 ScalePointerPosition(Vec2 windowPoint, Vec2 windowSize, Vec2 screenSize) {
    if (!(windowSize.x > 0 && windowSize.y > 0 && screenSize.x > 0 && screenSize.y > 0))
        return windowPoint;
    return windowPoint * (screenSize / windowSize);
}

std::unique_ptr<WindowPlatform> WindowPlatform::Create(const WindowPlatformOptions& options,
                                                       std::string* error) {
    std::unique_ptr<WindowPlatform> p(new WindowPlatform());
    p->window_ = Window::Open(options.window, error);
    if (!p->window_) return nullptr;
    RendererSettings renderer = options.renderer;
    renderer.assetsRoot = options.assetsRoot;
    p->renderer_ = Renderer::Create(*p->window_, renderer, error);
    if (!p->renderer_) return nullptr;
    p->scene_ = std::make_unique<SceneRenderer>(*p->renderer_, options.assetsRoot);
    p->sound_ = options.sound;
    p->hostPaced_ = options.hostPaced;
    p->screenshotFolder_ = options.screenshotFolder;
    p->assetsRoot_ = options.assetsRoot;
    if (options.fixedStep > 0)
        p->clock_ = std::make_unique<FixedStepClock>(options.fixedStep);
    else
        p->clock_ = std::make_unique<RealClock>();
    // The window's own event loop keeps no keys, so the platform watches for the quit keys as
    // events arrive; a press and release between two frames is still seen.
    SDL_AddEventWatch(&WindowPlatform::WatchEvents, p.get());
    Log::Info("window: " + p->window_->GlVersion());
    return p;
}

WindowPlatform::~WindowPlatform() {
    SDL_DelEventWatch(&WindowPlatform::WatchEvents, this);
}

int WindowPlatform::WatchEvents(void* self, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN) return 0;
    auto* platform = static_cast<WindowPlatform*>(self);
    const SDL_Keycode key = event->key.keysym.sym;
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) platform->escapePressed_ = true;
    if (key == SDLK_F12 && !event->key.repeat) platform->screenshotKey_ = true;
    // Letter and digit keycodes are their lower-case characters; auto-repeat is not a press.
    const bool letterOrDigit = (key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9);
    if (letterOrDigit && !event->key.repeat)
        platform->pendingKeys_.push_back(static_cast<char>(key));
    return 0;
}

void WindowPlatform::DispatchKeys() {
    if (pendingKeys_.empty()) return;
    const std::vector<char> keys = std::move(pendingKeys_);
    pendingKeys_.clear();
    if (ScreenOverlays* overlays = RuntimeOverlays())
        for (char key : keys)
            overlays->KeyPressed(key);
}

bool WindowPlatform::PumpEvents() {
    window_->PollEvents();
    DispatchKeys();
    return !window_->QuitRequested() && !escapePressed_;
}

void WindowPlatform::ReadPointer(PointerState& pointer, double) {
    PointerState state = window_->Pointer();
    // Mouse events come in window units, which a high-density display may make coarser than
    // the drawable's pixels.
    int w = 0, h = 0;
    if (SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow()) SDL_GetWindowSize(sdlWindow, &w, &h);
    // Window units to drawable pixels, then into the game's area (beside it: its edge).
    const Vec2 drawable(window_->Size());
    const glm::ivec4 area = renderer_->GameArea();
    state.position = ScalePointerPosition(
                         state.position, {static_cast<float>(w), static_cast<float>(h)}, drawable) -
                     Vec2(static_cast<float>(area.x), static_cast<float>(area.y));

    ScreenOverlays* overlays = RuntimeOverlays();
    ScreenOverlay* covering = overlays ? overlays->Covering() : nullptr;
    if (covering) covering->OnPointer(state, ScreenSize());
    // The game sees no press while an overlay covers the screen, nor the rest of a press that
    // began on one (the tap that closes an overlay must not reach the game).
    if (covering || (pointerOnOverlay_ && (state.held || state.released))) {
        pointerOnOverlay_ = true;
        pointer.BeginFrame();
        pointer.Release();
        pointer.Move(state.position);
        return;
    }
    pointerOnOverlay_ = false;
    pointer = state;
}

Vec2 WindowPlatform::ScreenSize() const {
    // The game sees its own area as the screen (a column on a landscape window).
    const glm::ivec4 area = renderer_->GameArea();
    return Vec2(static_cast<float>(area.z), static_cast<float>(area.w));
}

void WindowPlatform::RequestScreenshot(std::string path, std::uint64_t atFrame) {
    screenshotPath_ = std::move(path);
    screenshotFrame_ = atFrame;
    screenshotTime_ = 0;
}

void WindowPlatform::RequestScreenshotAt(std::string path, double seconds) {
    screenshotPath_ = std::move(path);
    screenshotFrame_ = 0;
    screenshotTime_ = seconds;
}

void WindowPlatform::ApplySettings(Runtime& runtime) {
    const RenderSettings* settings = runtime.FindService<RenderSettings>();
    const int interval = settings ? settings->syncInterval() : 1;
    if (interval != syncInterval_ && !hostPaced_) {
        syncInterval_ = interval;
        vsyncOn_ = window_->SetVSync(interval > 0) && interval > 0;
        if (interval > 0 && !vsyncOn_)
            Log::Warning("window: the driver refused vertical sync; frames are paced by the "
                         "target frame rate instead");
    }
    renderer_->SetRenderScale(settings ? settings->renderScale() : 1.0f);
}

void WindowPlatform::WaitForFrameTime(int targetFrameRate) {
    if (targetFrameRate <= 0) return;
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / targetFrameRate));
    const auto now = clock::now();
    // After a stall start a fresh schedule instead of racing to catch up.
    if (nextFrame_ == clock::time_point{} || now > nextFrame_ + period) nextFrame_ = now;
    nextFrame_ += period;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

void WindowPlatform::Present(Runtime& runtime) {
    if (sound_ && !soundOpened_) {
        // The sounds go to the device from now on; without one the game stays silent.
        soundOpened_ = true;
        std::string why;
        if (!AudioDeviceLikely(&why))
            Log::Warning("window: no sound (" + why + ")");
        else if (auto backend = SdlAudioBackend::Open(assetsRoot_, &why))
            runtime.Service<AudioOutput>().SetBackend(std::move(backend));
        else
            Log::Warning("window: no sound (" + why + ")");
    }
    ApplySettings(runtime);
    scene_->Draw(runtime, ScreenSize());
    if (const ScreenOverlays* overlays = runtime.FindService<ScreenOverlays>()) {
        RendererPainter painter(*renderer_);
        overlays->DrawAll(painter, ScreenSize());
    }
    if (screenshotKey_ && !screenshotFolder_.empty()) {
        // F12: a picture of this frame in the screenshot folder, named by the wall clock.
        screenshotKey_ = false;
        std::error_code ec;
        std::filesystem::create_directories(screenshotFolder_, ec);
        char name[64];
        const std::time_t now = std::time(nullptr);
        std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", std::localtime(&now));
        const std::string path = (screenshotFolder_ / name).string();
        if (renderer_->SaveScreenshotPNG(path)) Log::Info("window: wrote screenshot " + path);
    }
    screenshotKey_ = false;
    if (!screenshotPath_.empty() && runtime.time().frameCount >= screenshotFrame_ &&
        runtime.time().unscaledTime + 1e-9 >= screenshotTime_) {
        screenshotSaved_ = renderer_->SaveScreenshotPNG(screenshotPath_);
        if (screenshotSaved_) Log::Info("window: wrote screenshot " + screenshotPath_);
        screenshotPath_.clear();
    }
    renderer_->Present();
    if (!vsyncOn_ && !hostPaced_) {
        const RenderSettings* settings = runtime.FindService<RenderSettings>();
        WaitForFrameTime(settings ? settings->targetFrameRate() : 0);
    }
}

} // namespace engine
