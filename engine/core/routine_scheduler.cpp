/*
 * Runs coroutines that belong to components and resumes each when its wait is over. Start runs a
 * routine at once up to its first wait; the awaiters record that wait in the promise, and RunDue
 * compares it with now and frame. Stopped, finished or ownerless entries stay listed until Purge
 * destroys their coroutine frames.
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

void RoutineScheduler::Start(Component& owner, Routine routine, std::string_view name) {
    NB_ASSERT(routine.Valid(), "StartRoutine needs a routine that was not started");
    auto e = std::make_unique<Entry>();
    e->owner = Ref<Component>(&owner);
    e->name = std::string(name);
    e->handle = routine.Release();
    e->handle.promise().scheduler = this;
    Entry& ref = *e;
    entries_.push_back(std::move(e));
    Resume(ref);
}

void RoutineScheduler::Resume(Entry& e) {
    e.running = true;
    e.handle.promise().wait = RoutineWait::None;
    e.handle.resume();
    e.running = false;
    if (e.handle.done()) {
        e.stopped = true;
        dirty_ = true;
    }
}

void RoutineScheduler::Stop(const Component& owner, std::string_view name) {
    for (auto& e : entries_)
        if (!e->stopped && e->owner.Get() == &owner && (name.empty() || e->name == name)) {
            e->stopped = true;
            dirty_ = true;
        }
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
    for (auto& e : entries_)
        if (!e->stopped && e->owner.Get() == &owner && e->name == name) return true;
    return false;
}

void RoutineScheduler::RunDue() {
    // The count is taken first because a resumed routine may start others: those are appended,
    // have already run to their first wait, and are left out of this pass.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.running) continue;
        if (!e.owner) {
            dirty_ = true;
            continue;
        }
        const auto& p = e.handle.promise();
        // Even a wait of zero seconds gives up the current frame: a routine suspended in frame 5
        // is passed over while frame is 5 and can resume from 6 on.
        if (frame <= p.waitFrame) continue;
        bool due = p.wait == RoutineWait::Frame ||
                   (p.wait == RoutineWait::Seconds && now + kTimeEpsilon >= p.wakeTime);
        if (due) Resume(e);
    }
    Purge();
}

void RoutineScheduler::Purge() {
    bool anyDead = dirty_;
    if (!anyDead)
        for (auto& e : entries_)
            if (!e->owner) {
                anyDead = true;
                break;
            }
    if (!anyDead) return;
    dirty_ = false;
    std::vector<std::unique_ptr<Entry>> keep;
    keep.reserve(entries_.size());
    std::vector<Routine::Handle> doomed;
    for (auto& e : entries_) {
        // A routine that stops itself is still executing, and a coroutine may be destroyed only
        // while suspended, so its entry is kept for now.
        if (!e->running && (e->stopped || !e->owner))
            doomed.push_back(e->handle);
        else
            keep.push_back(std::move(e));
    }
    entries_.swap(keep);
    // Destroying a coroutine frame runs the destructors of its locals, which may call back into
    // the scheduler, so entries_ is already whole again here.
    for (auto h : doomed)
        h.destroy();
}

void RoutineScheduler::Clear() {
    std::vector<std::unique_ptr<Entry>> all;
    all.swap(entries_);
    for (auto& e : all)
        e->handle.destroy();
}

} // namespace engine
