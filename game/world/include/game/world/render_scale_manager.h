#pragma once
// RenderScaleManager: adapts the 3D resolution to the device.
//
// It counts frames over windows of one second of unscaled time (the excess of a window carries
// into the next) and, at the end of each window, steps the render scale level (1 to 4) up when
// the rate was above 59 frames per second and down when it was below 44; a rate from 44 to 59
// holds the level. Each step stores the level under "renderScaleLevel" and sets the runtime's
// render scale: 0.5 / 0.6 / 0.75 / 1.0 for levels 1 to 4. At creation a stored level 1 to 3 is
// restored at a slightly higher scale (0.6 / 0.7 / 0.8), so a slow device starts reduced but is
// given the chance to climb; nothing stored (or level 4) leaves the configured scale. Measuring
// pauses for 1 second after creation and for 2 seconds after every step, so a step is judged on
// fresh frames. A stored value outside 1 to 4 is a damaged preference: it is logged and read as
// nothing stored.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class RenderSettings;
}

class RenderScaleManager : public engine::Component {
    NB_COMPONENT(RenderScaleManager, engine::Component)
    NB_FIELDS_FRIEND(RenderScaleManager)
public:
    /// Preference key of the stored level.
    static constexpr const char* kLevelKey = "renderScaleLevel";
    /// Rates above this step up, frames per second.
    static constexpr float kStepUpAbove = 59.0f;
    /// Rates below this step down, frames per second.
    static constexpr float kStepDownBelow = 44.0f;

    /// One level up (true) or down (false), storing it and setting the render scale; nothing at
    /// the top or bottom level. A step pauses measuring for 2 seconds.
    void changeScaleLevel(bool ifIncrease);
    /// Ends a measuring pause: a fresh window starts.
    void delayEnabled();

    /// The current level, 1 (lowest scale) to 4 (full resolution).
    int renderScaleLevel() const { return renderScaleLevel_; }
    /// The rate measured at the end of the last window, frames per second.
    float fps() const { return fps_; }
    /// Frames counted in the current window.
    int frameCount() const { return frameCount_; }
    /// Unscaled seconds accumulated in the current window.
    float dt() const { return dt_; }

protected:
    /// Restores the stored level and starts the first pause.
    void OnCreate() override;
    /// Counts the frame and judges a finished window.
    void OnUpdate() override;

private:
    void Pause(double seconds);

    /// The runtime's render settings; a service that lives as long as the runtime.
    engine::RenderSettings* renderPipeline_ = nullptr;
    int frameCount_ = 0;
    float dt_ = 0;
    float fps_ = 0;
    float updateRate_ = 1;
    int renderScaleLevel_ = 4;
};

NB_DECLARE_FIELDS(RenderScaleManager)
