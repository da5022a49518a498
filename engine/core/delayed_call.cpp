#include "engine/core/delayed_call.h"

#include "engine/core/component.h"

namespace engine {
namespace {
// Scaled times are sums of frame steps; a call due "exactly now" must not slip a frame.
constexpr double kTimeEpsilon = 1e-7;
} // namespace

uint32_t DelayedCallScheduler::Allocate() {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[slot].live = true;
    ++live_;
    return slot;
}

void DelayedCallScheduler::Free(uint32_t slot) {
    Slot& s = slots_[slot];
    if (!s.live) return;
    s.live = false;
    ++s.generation;
    s.target.Reset();
    s.arg = {};
    free_.push_back(slot);
    --live_;
}

void DelayedCallScheduler::Push(uint32_t slot) {
    heap_.push(Node{slots_[slot].due, seq_++, slot, slots_[slot].generation});
}

void DelayedCallScheduler::Schedule(Component& target, const MethodEntry& method, MethodArg arg,
                                    double now, uint64_t frame, double delay, double period) {
    uint32_t slot = Allocate();
    Slot& s = slots_[slot];
    s.target = Ref<Component>(&target);
    s.method = &method;
    s.arg = std::move(arg);
    s.due = now + (delay > 0 ? delay : 0);
    s.period = period;
    s.frame = frame;
    Push(slot);
}

bool DelayedCallScheduler::IsPending(const Component& target, std::string_view method) const {
    for (const Slot& s : slots_)
        if (s.live && s.target.Get() == &target && (method.empty() || s.method->name == method))
            return true;
    return false;
}

void DelayedCallScheduler::Cancel(const Component& target, std::string_view method) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (s.live && s.target.Get() == &target && (method.empty() || s.method->name == method))
            Free(i);
    }
}

void DelayedCallScheduler::RunDue(double now, uint64_t frame) {
    std::vector<Node> notYet;
    while (!heap_.empty()) {
        Node n = heap_.top();
        if (n.due > now + kTimeEpsilon) break;
        heap_.pop();
        if (n.slot >= slots_.size()) continue;
        Slot& s = slots_[n.slot];
        if (!s.live || s.generation != n.generation) continue;
        if (!s.target) {
            Free(n.slot);
            continue;
        }
        if (s.frame == frame) { // scheduled this frame: next frame at the earliest
            notYet.push_back(n);
            continue;
        }
        // Copy what the call needs: it may schedule or cancel calls and reuse this slot.
        Component* target = s.target.Get();
        const MethodEntry* method = s.method;
        MethodArg arg = s.arg;
        if (s.period > 0) {
            if (s.catchUpFrame != frame) {
                s.catchUpFrame = frame;
                s.catchUpCount = 0;
            }
            s.due += s.period;
            if (++s.catchUpCount >= kMaxCatchUp && s.due <= now) s.due = now + s.period;
            Push(n.slot);
        } else {
            Free(n.slot);
        }
        method->call(*target, arg);
    }
    for (const Node& n : notYet)
        heap_.push(n);
}

void DelayedCallScheduler::Clear() {
    slots_.clear();
    free_.clear();
    heap_ = {};
    live_ = 0;
}

} // namespace engine
