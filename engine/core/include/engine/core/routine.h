#pragma once
// Routines: resumable steps of a component written as C++20 coroutines.
//
//   engine::Routine Gun::DoShooting() {
//       while (true) { ...; co_await engine::WaitSeconds(0.5); }
//   }
//
// A routine belongs to the component that starts it (Component::StartRoutine). Its first step
// runs inside the start call, up to its first wait. It waits a number of seconds of scaled time
// (WaitSeconds) or one frame (NextFrame), and never resumes in the frame in which it began to
// wait. Stopping by name stops every instance of that name on the component; a routine ends with
// its object. Write routines as member functions taking their parameters by value: a lambda
// coroutine loses its captures at its first suspension.

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/coroutine.h"

namespace engine {

class RoutineScheduler;

enum class RoutineWait : uint8_t { None, Seconds, Frame };

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineWait wait = RoutineWait::None;
        double wakeTime = 0;    // scaled time at which a Seconds wait is over
        uint64_t waitFrame = 0; // frame in which the wait began

        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    /// True if this value holds a coroutine that has not been handed to a scheduler.
    bool Valid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Awaitable: resume once `seconds` of scaled time have passed (at the earliest next frame).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Awaitable: resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

} // namespace engine
