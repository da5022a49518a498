#pragma once
// Frame time and clocks.
//
// Scaled time drives gameplay (delayed calls, routines, tweens); unscaled time ignores the
// time scale. Totals are held in double so long runs do not drift. The frame clock decides
// how long each frame lasts: a fixed step (headless, tests) or the real clock (window). The
// wall clock is separate and injectable: it gives the date and time (level durations).

#include <chrono>
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;         // scaled seconds of this frame
    float unscaledDeltaTime = 0; // real (or fixed-step) seconds of this frame
    double time = 0;             // scaled seconds since the runtime started
    double unscaledTime = 0;     // unscaled seconds since the runtime started
    float timeScale = 1;         // multiplier from unscaled to scaled time (>= 0)
    uint64_t frameCount = 0;     // frames begun so far; the first frame is 1
};

/// Decides the unscaled length of the next frame.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// Seconds since the previous frame (called once per frame).
    virtual double NextDelta() = 0;
};

/// Every frame lasts exactly `step` seconds.
class FixedStepClock final : public FrameClock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double NextDelta() override { return step_; }
    double step() const { return step_; }

private:
    double step_;
};

/// Measures real time between frames; a frame longer than `maxDelta` counts as `maxDelta`
/// (a stall or a debugger pause must not fast-forward the game).
class RealClock final : public FrameClock {
public:
    explicit RealClock(double maxDelta = 1.0 / 3.0) : maxDelta_(maxDelta) {}
    double NextDelta() override;

private:
    double maxDelta_;
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
};

using WallTime = std::chrono::system_clock::time_point;

/// The date and time of day.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallTime Now() const = 0;
};

/// The machine's clock.
class SystemWallClock final : public WallClock {
public:
    WallTime Now() const override { return std::chrono::system_clock::now(); }
};

/// A clock moved by hand (tests).
class ManualWallClock final : public WallClock {
public:
    explicit ManualWallClock(WallTime start = WallTime{}) : now_(start) {}
    WallTime Now() const override { return now_; }
    void Set(WallTime t) { now_ = t; }
    /// Moves the clock forward by `seconds`.
    void Advance(double seconds) {
        now_ +=
            std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(seconds));
    }

private:
    WallTime now_;
};

} // namespace engine
