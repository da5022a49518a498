#pragma once
// The engine instance: one scene, time, schedulers and the frame loop.
//
// Step() runs one frame in a fixed order, each phase in creation order of the components:
//   1 input snapshot          2 before-first-frame steps   3 per-frame steps
//   4 routines                5 delayed calls              6 tweens
//   7 animators               8 particles and physics      9 late per-frame steps
//   10 render                 11 end of frame: destructions, then a requested scene load.
// Modules outside the core (tweens, animators, particles, physics) plug into their phase as
// FrameSystems. Everything runs on the calling thread.
//
// The runtime is also the home of a run's game-wide state. Its service container holds one
// instance of each type asked for (Service<T>()): engine modules, and any per-run state a layer
// above declares for itself (the statics and singletons of the game and the SDK stand-ins),
// created on first use and destroyed with the runtime, after the scene, in the reverse order of
// their creation. They outlive scene loads. A runtime is the current one of the thread that
// constructs it, from its construction to its destruction; code without a runtime at hand reaches
// per-run state through Running() (or RunService<T>()), which asserts when no runtime is current.
// One runtime at a time per thread; runtimes on different threads never share state.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/delayed_call.h"
#include "engine/core/input.h"
#include "engine/core/platform.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class FramePhase { Tweens, Animators, ParticlesAndPhysics, Render, Count };

/// A module stepped once per frame in its phase.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void Step(Runtime& runtime) = 0;
};

/// A per-runtime instance (a tween manager, a physics world, a layer's per-run state), created on
/// first use by Runtime::Service<T>() with the runtime as its only constructor argument (or with
/// none, for a type that takes none), and destroyed with the runtime after the scene.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
};

namespace detail {
/// A new number for a service type, counted from 0 across the program.
std::size_t NewServiceSlot();
/// The number of service type T: the same in every module of the program, so a runtime finds
/// its instance by indexing instead of hashing the type (RunStatic reads go through here).
template <class T> std::size_t ServiceSlot() {
    static const std::size_t slot = NewServiceSlot();
    return slot;
}
} // namespace detail

/// Produces a scene document by name; returns null and fills `error` when it cannot.
using SceneSource = std::function<std::shared_ptr<const SceneDocument>(std::string& error)>;

class Runtime {
public:
    /// A runtime on `platform` (a headless one with a 1/60 s step if null).
    explicit Runtime(std::unique_ptr<Platform> platform = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Scene& scene() { return *scene_; }
    const Time& time() const { return time_; }
    /// Sets the time scale (>= 0) from the next frame on.
    void SetTimeScale(float scale);
    const PointerState& pointer() const { return pointer_; }
    Platform& platform() { return *platform_; }
    DelayedCallScheduler& calls() { return calls_; }
    RoutineScheduler& routines() { return routines_; }

    WallClock& wallClock() { return *wallClock_; }
    /// Replaces the wall clock (the runtime keeps it).
    void SetWallClock(std::unique_ptr<WallClock> clock) { wallClock_ = std::move(clock); }

    /// Plugs a module into a phase; the runtime does not own it. Systems of one phase run in
    /// the order they were added.
    void AddSystem(FramePhase phase, FrameSystem& system);
    /// Unplugs a module.
    void RemoveSystem(FrameSystem& system);

    /// Makes a scene loadable by name.
    void RegisterScene(const std::string& name, SceneSource source);
    /// Requests a scene load at the end of the current frame.
    void LoadScene(const std::string& name);
    /// Loads a scene at once (before the first frame, or from tools); returns false and sets
    /// `error` if the document could not be produced, leaving the current scene untouched.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    /// Name of the scene loaded last.
    const std::string& sceneName() const { return sceneName_; }
    /// Called after every failed scene load with the message (defaults to stderr).
    std::function<void(const std::string&)> onLoadError;

    /// The runtime's instance of service T (constructed from `Runtime&`, or from nothing when T
    /// takes no runtime, on first use); it lives until the runtime is destroyed.
    template <class T> T& Service() {
        static_assert(std::is_base_of_v<RuntimeService, T>, "services derive from RuntimeService");
        if (T* found = FindService<T>()) return *found;
        std::unique_ptr<T> owned;
        if constexpr (std::is_constructible_v<T, Runtime&>)
            owned = std::make_unique<T>(*this);
        else
            owned = std::make_unique<T>();
        T& ref = *owned;
        // Indexed only once constructed: a constructor may ask for the services it builds on.
        const std::size_t slot = detail::ServiceSlot<T>();
        if (slot >= serviceIndex_.size()) serviceIndex_.resize(slot + 1, 0);
        services_.push_back(std::move(owned));
        serviceIndex_[slot] = services_.size();
        return ref;
    }
    /// The runtime's instance of service T if it was created, else null.
    template <class T> T* FindService() {
        const std::size_t slot = detail::ServiceSlot<T>();
        if (slot >= serviceIndex_.size() || serviceIndex_[slot] == 0) return nullptr;
        return static_cast<T*>(services_[serviceIndex_[slot] - 1].get());
    }

    /// Runs one frame.
    void Step();
    /// Runs `frames` frames (stops early if quit is requested).
    void Run(uint64_t frames);
    /// Asks the loop to stop.
    void RequestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// The runtime current on this thread (the one alive on it), or null when there is none.
    static Runtime* Current() { return current_; }
    /// The runtime current on this thread; asserts when there is none (per-run state is reached
    /// only while its runtime lives).
    static Runtime& Running() {
        NB_ASSERT(current_ != nullptr, "no runtime is running on this thread: per-run state "
                                       "(game statics, SDK instances, app services) needs one");
        return *current_;
    }
    /// Running().Service<T>(): the current run's instance of T.
    template <class T> static T& RunService() { return Running().Service<T>(); }

private:
    friend class Scene;

    std::unique_ptr<Platform> platform_;
    std::unique_ptr<WallClock> wallClock_;
    Time time_;
    float pendingTimeScale_ = 1;
    PointerState pointer_;
    DelayedCallScheduler calls_;
    RoutineScheduler routines_;
    std::unique_ptr<Scene> scene_;
    std::vector<FrameSystem*> systems_[static_cast<int>(FramePhase::Count)];
    std::vector<FrameSystem*> phaseSystems_; // Step's copy of the phase being run
    std::map<std::string, SceneSource> scenes_;
    std::optional<std::string> requestedScene_;
    std::string sceneName_;
    bool quit_ = false;
    std::vector<std::unique_ptr<RuntimeService>> services_; // in creation order
    std::vector<std::size_t> serviceIndex_; // by service slot: 1 + index in services_, 0 none
    static constinit thread_local Runtime* current_;
};

} // namespace engine
