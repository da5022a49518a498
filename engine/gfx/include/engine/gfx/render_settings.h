#pragma once
// Per-runtime render and frame-pacing settings, read by the window backend every frame.
//
// The sync interval is the number of display refreshes a frame waits for (0 = do not wait for
// the display). The target frame rate caps frames per second when frames do not wait for the
// display; 0 or less leaves the pace to the platform. The render scale is the factor applied
// to the resolution of the 3D pass (1 = full resolution); the UI always draws at full
// resolution. Headless runs keep the values and ignore them.

#include "engine/core/runtime.h"

namespace engine {

class RenderSettings : public RuntimeService {
public:
    /// Lowest and highest render scale accepted.
    static constexpr float kMinRenderScale = 0.25f;
    static constexpr float kMaxRenderScale = 1.0f;

    /// Full resolution, one refresh per frame, the platform's pace.
    explicit RenderSettings(Runtime&) {}

    /// Display refreshes to wait per frame (>= 0); 1 by default.
    void SetSyncInterval(int intervals);
    /// Display refreshes waited per frame.
    int syncInterval() const { return syncInterval_; }

    /// Frames per second to aim for when not waiting on the display; <= 0 means the platform
    /// decides (the default).
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    /// The frame rate aimed for (<= 0: the platform's choice).
    int targetFrameRate() const { return targetFrameRate_; }

    /// Sets the 3D resolution factor, clamped to [kMinRenderScale, kMaxRenderScale].
    void SetRenderScale(float scale);
    /// The 3D resolution factor in use.
    float renderScale() const { return renderScale_; }

private:
    int syncInterval_ = 1;
    int targetFrameRate_ = 0;
    float renderScale_ = 1;
};

} // namespace engine
