#pragma once
// Runs the routines of all components (see engine/core/routine.h for the rules).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes `routine`, runs its first step now, and keeps it until it ends or is stopped.
    void Start(Component& owner, Routine routine, std::string_view name);
    /// Stops every routine of `owner` named `name` (every routine of it when `name` is empty).
    void Stop(const Component& owner, std::string_view name);
    /// True if a routine of `owner` named `name` is running.
    bool IsRunning(const Component& owner, std::string_view name) const;
    /// Resumes every routine whose wait is over.
    void RunDue();
    /// Destroys finished and stopped routines (no frame of a routine is destroyed while it
    /// runs); with `ownersMayHaveDied` also those whose owner's destruction took effect.
    void Purge(bool ownersMayHaveDied = false);
    std::size_t Count() const { return entries_.size(); }
    void Clear();

    // Time as seen by waits; set by the runtime at the start of each frame.
    double now = 0;
    uint64_t frame = 0;

private:
    // Entries are stored by value and carry a copy of their wait, so the per-frame scan reads
    // one contiguous array and touches a coroutine frame only when it resumes it.
    struct Entry {
        Ref<Component> owner;
        std::string name;
        Routine::Handle handle;
        RoutineWait wait = RoutineWait::None;
        double wakeTime = 0;
        uint64_t waitFrame = 0;
        bool stopped = false;
        bool running = false;
    };
    /// Resumes entry `index`; entries may be added while it runs, so it works by index.
    void Resume(std::size_t index);

    std::vector<Entry> entries_;
    bool dirty_ = false;
};

} // namespace engine
