/*
 * Owns started coroutines and resumes them when their wait is over. Each resume copies the wait
 * from the coroutine's promise into its entry, which RunDue then tests against the time and frame
 * set by the runtime. Stopping only marks an entry; Purge later erases it and destroys the
 * coroutine, so a routine can stop itself while running.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-7;
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = RoutineWait::Seconds;
    p.wakeTime = p.scheduler->now + seconds;
    // Recording the frame keeps even a zero-second wait from resuming in the same frame.
    p.waitFrame = p.scheduler->frame;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = RoutineWait::Frame;
    p.waitFrame = p.scheduler->frame;
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

// Takes over the coroutine handle and runs the routine at once, up to its first wait, before
// returning.
void RoutineScheduler::Start(Component& owner, Routine routine, std::string_view name) {
    NB_ASSERT(routine.Valid(), "StartRoutine needs a routine that was not started");
    Entry e;
    e.owner = Ref<Component>(&owner);
    e.name = std::string(name);
    e.handle = routine.Release();
    // Must precede the first resume, because the awaiters read the time and frame through this
    // pointer.
    e.handle.promise().scheduler = this;
    entries_.push_back(std::move(e));
    Resume(entries_.size() - 1);
}

void RoutineScheduler::Resume(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    h.promise().wait = RoutineWait::None;
    h.resume();
    // The routine may have started others: `entries_` can have grown and moved.
    Entry& e = entries_[index];
    e.running = false;
    const auto& p = h.promise();
    e.wait = p.wait;
    e.wakeTime = p.wakeTime;
    e.waitFrame = p.waitFrame;
    if (h.done()) {
        e.stopped = true;
        dirty_ = true;
    }
}

void RoutineScheduler::Stop(const Component& owner, std::string_view name) {
    for (auto& e : entries_)
        if (!e.stopped && e.owner.Get() == &owner && (name.empty() || e.name == name)) {
            e.stopped = true;
            dirty_ = true;
        }
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
    for (auto& e : entries_)
        if (!e.stopped && e.owner.Get() == &owner && e.name == name) return true;
    return false;
}

void RoutineScheduler::RunDue() {
    // Routines started during this loop have already run to their first wait, so the count is
    // fixed beforehand and they are left for a later frame.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.stopped || e.running || frame <= e.waitFrame) continue;
        bool due = e.wait == RoutineWait::Frame ||
                   (e.wait == RoutineWait::Seconds && now + kTimeEpsilon >= e.wakeTime);
        if (!due) continue;
        if (!e.owner) {
            dirty_ = true;
            continue;
        }
        Resume(i);
    }
    Purge();
}

void RoutineScheduler::Purge(bool ownersMayHaveDied) {
    bool anyDead = dirty_;
    if (!anyDead && ownersMayHaveDied)
        for (auto& e : entries_)
            if (!e.owner) {
                anyDead = true;
                break;
            }
    if (!anyDead) return;
    dirty_ = false;
    std::vector<Routine::Handle> doomed;
    std::erase_if(entries_, [&](const Entry& e) {
        bool dead = !e.running && (e.stopped || !e.owner);
        if (dead) doomed.push_back(e.handle);
        return dead;
    });
    // Destroying a coroutine runs its locals' destructors, which may call back into the scheduler,
    // so this waits until the erase is complete.
    for (auto h : doomed)
        h.destroy();
}

void RoutineScheduler::Clear() {
    std::vector<Entry> all;
    // Emptying the member list first means such destructors find no entries here.
    all.swap(entries_);
    for (auto& e : all)
        e.handle.destroy();
}

} // namespace engine
