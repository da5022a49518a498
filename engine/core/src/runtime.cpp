#include "engine/core/runtime.h"

#include "engine/platform/headless/headless_platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine {

constinit thread_local Runtime* Runtime::current_ = nullptr;

Runtime::Runtime(std::unique_ptr<Platform> platform)
    : platform_(platform ? std::move(platform) : std::make_unique<HeadlessPlatform>()),
      wallClock_(std::make_unique<SystemWallClock>()), scene_(std::make_unique<Scene>(*this)) {
    NB_ASSERT(current_ == nullptr, "only one runtime may exist at a time on a thread");
    current_ = this;
    onLoadError = [](const std::string& msg) { std::fprintf(stderr, "%s\n", msg.c_str()); };
}

std::size_t detail::NewServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Runtime::~Runtime() {
    // Routine frames may refer to their components: end them first, then the objects.
    routines_.Clear();
    calls_.Clear();
    scene_.reset();
    // Services go last, newest first: a later one may build on an earlier one. Each one's slot
    // is emptied before it is destroyed, so what it finds there meanwhile is null.
    for (std::size_t i = services_.size(); i-- > 0;)
        services_[i].reset();
    services_.clear();
    serviceIndex_.clear();
    current_ = nullptr;
}

void Runtime::SetTimeScale(float scale) {
    NB_ASSERT(scale >= 0, "time scale must not be negative");
    pendingTimeScale_ = scale;
}

void Runtime::AddSystem(FramePhase phase, FrameSystem& system) {
    systems_[static_cast<int>(phase)].push_back(&system);
}

void Runtime::RemoveSystem(FrameSystem& system) {
    for (auto& list : systems_)
        std::erase(list, &system);
}

void Runtime::RegisterScene(const std::string& name, SceneSource source) {
    scenes_[name] = std::move(source);
}

void Runtime::LoadScene(const std::string& name) {
    requestedScene_ = name;
}

bool Runtime::LoadSceneNow(const std::string& name, std::string* errorOut) {
    std::string error;
    auto it = scenes_.find(name);
    std::shared_ptr<const SceneDocument> doc;
    if (it == scenes_.end())
        error = "no scene named \"" + name + "\" is registered";
    else
        doc = it->second(error);
    if (!doc) {
        if (error.empty()) error = "scene \"" + name + "\" could not be loaded";
        if (errorOut) *errorOut = error;
        if (onLoadError) onLoadError(error);
        return false;
    }
    scene_->UnloadForSceneChange();
    routines_.Purge(true);
    sceneName_ = name;
    scene_->Build(*doc);
    return true;
}

void Runtime::Step() {
    double dt = platform_->Clock().NextDelta();
    time_.timeScale = pendingTimeScale_;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.unscaledTime += dt;
    time_.time += dt * time_.timeScale;
    ++time_.frameCount;
    routines_.now = time_.time;
    routines_.frame = time_.frameCount;

    // 1. Input snapshot.
    pointer_.BeginFrame();
    if (!platform_->PumpEvents()) quit_ = true;
    platform_->ReadPointer(pointer_, time_.unscaledTime);
    // 2-3. Before-first-frame and per-frame steps.
    scene_->RunStarts(time_.frameCount);
    scene_->RunUpdates();
    // 4-5. Routines, then delayed calls.
    routines_.RunDue();
    calls_.RunDue(time_.time, time_.frameCount);
    // 6-8. Tweens, animators, particles and physics.
    for (int phase = 0; phase < static_cast<int>(FramePhase::Render); ++phase) {
        // A system may unplug itself: run the phase's list as it stood when the phase began.
        // The copy goes into a list kept from frame to frame, so it costs no allocation.
        phaseSystems_.assign(systems_[phase].begin(), systems_[phase].end());
        for (FrameSystem* s : phaseSystems_)
            s->Step(*this);
    }
    // 9. Late per-frame steps.
    scene_->RunLateUpdates();
    // 10. Render.
    for (FrameSystem* s : systems_[static_cast<int>(FramePhase::Render)])
        s->Step(*this);
    platform_->Present(*this);
    // 11. End of frame.
    scene_->FlushDestroyed();
    routines_.Purge();
    if (requestedScene_) {
        std::string name = *requestedScene_;
        requestedScene_.reset();
        LoadSceneNow(name);
    }
}

void Runtime::Run(uint64_t frames) {
    for (uint64_t i = 0; i < frames && !quit_; ++i)
        Step();
}

} // namespace engine
