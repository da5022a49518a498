#pragma once
// The headless driver: no window, a fixed time step, and pointer events from a script or
// injected by tests. It is the runtime's default front end, so it is built into the core
// library: a runtime made without a platform (a test, a tool, the balance sweep) runs on it.

#include <cstddef>
#include <vector>

#include "engine/core/platform.h"

namespace engine {

/// No window: a fixed time step and pointer events from a script.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(double step = 1.0 / 60.0, Vec2 screen = {1080, 1920})
        : clock_(step), screen_(screen) {}
    /// Queues scripted events; they must be in time order.
    void SetScript(std::vector<PointerEvent> events);
    /// Adds one event now (tests): it is applied at the next frame's snapshot.
    void Inject(PointerEvent::Kind kind, Vec2 position = {0, 0});

    bool PumpEvents() override { return true; }
    void ReadPointer(PointerState& pointer, double now) override;
    FrameClock& Clock() override { return clock_; }
    void Present(Runtime&) override {}
    Vec2 ScreenSize() const override { return screen_; }
    void SetScreenSize(Vec2 s) { screen_ = s; }

private:
    FixedStepClock clock_;
    Vec2 screen_;
    std::vector<PointerEvent> script_;
    std::size_t next_ = 0;
    std::vector<PointerEvent> injected_;
};

} // namespace engine
