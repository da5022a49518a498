#pragma once
// The seam between the engine and what it runs on: a window, or nothing (headless).
//
// A platform pumps its events, fills the pointer snapshot at the start of each frame, says how
// long a frame lasts and presents the finished frame. The window backend (engine/render) and
// the headless platform below implement it; the choice is made at start.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

class Runtime;

class Platform {
public:
    virtual ~Platform() = default;
    /// Handles pending window or script events; returns false once the user asked to quit.
    virtual bool PumpEvents() = 0;
    /// Fills the pointer snapshot for the frame that begins at unscaled time `now`.
    virtual void ReadPointer(PointerState& pointer, double now) = 0;
    /// The clock that times frames.
    virtual FrameClock& Clock() = 0;
    /// Draws the finished frame (nothing, headless).
    virtual void Present(Runtime& runtime) = 0;
    /// Screen size in pixels.
    virtual Vec2 ScreenSize() const = 0;
};

/// One timed pointer event of a script.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    double time = 0; // unscaled seconds since start
    Kind kind = Kind::Down;
    Vec2 position{0, 0};
};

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
