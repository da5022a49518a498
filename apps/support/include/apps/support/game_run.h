#pragma once
// A run of the game as a frame step, so that every front end drives the same run: the desktop
// and headless loops call Step() until it returns false, and the browser calls it once from
// each animation frame of the page (which must not block).
//
// The run is a coroutine (apps/support/game_app.h, StartGame): its start-up, every frame and
// its end are written as one straight function, and its state lives in the coroutine's frame
// on the heap, so it outlives the call that started it. The first Step() starts the run and
// runs its first frame; each later call runs one frame; the call that finds the run over
// writes what the run leaves behind (recording, state hash, state dump) and returns false.

#include <chrono>
#include <exception>
#include <optional>

#include "engine/core/coroutine.h"

namespace app {

class GameRun {
public:
    using Clock = std::chrono::steady_clock;

    struct promise_type {
        int exitCode = 0;
        std::optional<Clock::time_point> wakeAt;
        std::exception_ptr failure;

        GameRun get_return_object() {
            return GameRun(engine::co::coroutine_handle<promise_type>::from_promise(*this));
        }
        engine::co::suspend_always initial_suspend() noexcept { return {}; }
        engine::co::suspend_always final_suspend() noexcept { return {}; }
        engine::co::suspend_always yield_value(std::optional<Clock::time_point> wake) noexcept {
            wakeAt = wake;
            return {};
        }
        void return_value(int code) noexcept { exitCode = code; }
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };

    GameRun(GameRun&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    GameRun& operator=(GameRun&&) = delete;
    GameRun(const GameRun&) = delete;
    ~GameRun() {
        if (handle_) handle_.destroy();
    }

    /// Runs the next frame (the first call starts the run); false once the run is over. An
    /// exception the run let out comes out of the call that ends it.
    bool Step();
    /// When a run paced to real time (headless without a display) wants its next frame: the
    /// caller waits until then. Empty for every other run, and in the browser, whose frames
    /// come at the display's pace anyway.
    std::optional<Clock::time_point> wakeAt() const { return handle_.promise().wakeAt; }
    /// The run's exit code once Step() has returned false: 0 done, 1 could not start or could
    /// not write what it was asked to, 2 a usage error.
    int exitCode() const { return handle_.promise().exitCode; }

private:
    explicit GameRun(engine::co::coroutine_handle<promise_type> h) : handle_(h) {}
    engine::co::coroutine_handle<promise_type> handle_;
};

} // namespace app
