/*
 * Steers the render scale by the measured frame rate. OnUpdate closes a window and asks
 * changeScaleLevel for a step, which stores the level, applies the scale and calls Pause. Pause
 * switches the component off, and the delayed delayEnabled clears the counters and switches it on
 * again, so measuring and waiting alternate.
 */
#include "game/world/render_scale_manager.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/core/game_manager.h"

NB_DEFINE_COMPONENT(RenderScaleManager, NB_METHOD(RenderScaleManager, changeScaleLevel),
                    NB_METHOD(RenderScaleManager, delayEnabled))
NB_FIELDS(RenderScaleManager, NB_STATE_AS(frameCount_, "frameCount"), NB_STATE_AS(dt_, "dt"),
          NB_STATE_AS(fps_, "fps"), NB_STATE_AS(renderScaleLevel_, "renderScaleLevel"))

namespace {
constexpr double kStartPause = 1.0;
constexpr double kStepPause = 2.0;
} // namespace

void RenderScaleManager::OnCreate() {
    renderPipeline_ = &runtime().Service<engine::RenderSettings>();
    // The default 0 stands for nothing stored, which is why 0 passes the range test below.
    int stored = GameManager::Preferences().GetInt(kLevelKey, 0);
    if (stored < 0 || stored > 4) {
        engine::Log::Warning("RenderScaleManager: stored \"" + std::string(kLevelKey) + "\" is " +
                             std::to_string(stored) + ", not 1 to 4; starting at full resolution");
        stored = 0;
    }
    renderScaleLevel_ = stored;
    switch (stored) {
    case 0:
        renderScaleLevel_ = 4;
        break;
    case 1:
        renderPipeline_->SetRenderScale(0.6f);
        break;
    case 2:
        renderPipeline_->SetRenderScale(0.7f);
        break;
    case 3:
        renderPipeline_->SetRenderScale(0.8f);
        break;
    default:
        break;
    }
    Pause(kStartPause);
}

void RenderScaleManager::Pause(double seconds) {
    SetEnabled(false);
    CallLater<&RenderScaleManager::delayEnabled>(seconds);
}

void RenderScaleManager::delayEnabled() {
    // Clearing both counters also drops the excess time that OnUpdate carried over before the
    // step, so nothing measured at the old scale counts.
    frameCount_ = 0;
    dt_ = 0;
    SetEnabled(true);
}

void RenderScaleManager::OnUpdate() {
    ++frameCount_;
    dt_ += time().unscaledDeltaTime;
    const float window = 1.0f / updateRate_;
    if (!(dt_ > window)) return;
    // Divides by the real elapsed time, not the nominal window: 61 frames in 1.02 seconds give
    // 59.8, enough to step up.
    fps_ = static_cast<float>(frameCount_) / dt_;
    dt_ -= window;
    frameCount_ = 0;
    // The window is closed before this point, so a rate that holds the level simply goes on into
    // the next window.
    if (fps_ > kStepUpAbove)
        changeScaleLevel(true);
    else if (fps_ < kStepDownBelow)
        changeScaleLevel(false);
}

void RenderScaleManager::changeScaleLevel(bool ifIncrease) {
    float scale = 1.0f;
    if (ifIncrease) {
        // Returning here skips the pause as well, so at full resolution the measuring runs on
        // without a break.
        if (renderScaleLevel_ >= 4) return;
        ++renderScaleLevel_;
        // The level has already moved, so the scale belongs to the new one: from level 2 the step
        // lands on 3 and sets 0.75.
        scale = renderScaleLevel_ == 2 ? 0.6f : renderScaleLevel_ == 3 ? 0.75f : 1.0f;
    } else {
        if (renderScaleLevel_ <= 1) return;
        --renderScaleLevel_;
        scale = renderScaleLevel_ == 1 ? 0.5f : renderScaleLevel_ == 2 ? 0.6f : 0.75f;
    }
    GameManager::Preferences().SetInt(kLevelKey, renderScaleLevel_);
    if (renderPipeline_) renderPipeline_->SetRenderScale(scale);
    Pause(kStepPause);
}
