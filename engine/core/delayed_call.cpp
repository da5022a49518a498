/*
 * Keeps timed method calls in reusable slots and orders them through a heap of small nodes, each
 * carrying a due time, a sequence number and a slot index. Scheduling fills a slot and pushes its
 * node; the per-frame run pops nodes until the earliest one lies in the future. Cancelling only
 * frees the slot and leaves its node in the heap, so a popped node counts only if its slot is live
 * and still holds the same sequence number.
 */
#include "engine/core/delayed_call.h"

#include "engine/core/component.h"

namespace engine {
namespace {
// Scaled times are sums of frame steps; a call due "exactly now" must not slip a frame.
constexpr double kTimeEpsilon = 1e-7;
} // namespace

// May grow slots_ and so move every slot: a Slot reference taken before this call must not be used
// after it.
uint32_t DelayedCallScheduler::Allocate() {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        NB_ASSERT(slot < (1u << kSlotBits), "too many pending delayed calls");
        slots_.emplace_back();
    }
    slots_[slot].live = true;
    ++live_;
    return slot;
}

void DelayedCallScheduler::Free(uint32_t slot) {
    Slot& s = slots_[slot];
    // Stops a second free from listing the slot twice, which would hand it to two calls.
    if (!s.live) return;
    s.live = false;
    s.target.Reset();
    s.arg.reset();
    free_.push_back(slot);
    --live_;
}

void DelayedCallScheduler::Push(uint32_t slot) {
    Slot& s = slots_[slot];
    s.seq = seq_++;
    // Sequence 3 in slot 5 gives 3 * 2^24 + 5, so equal due times sort by sequence before slot.
    Node node{s.due, (s.seq << kSlotBits) | slot};
    // Sift up in a 4-ary heap.
    std::size_t i = heap_.size();
    heap_.push_back(node);
    while (i > 0) {
        std::size_t parent = (i - 1) / 4;
        if (!(node < heap_[parent])) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = node;
}

void DelayedCallScheduler::PopTop() {
    Node last = heap_.back();
    heap_.pop_back();
    const std::size_t n = heap_.size();
    if (n == 0) return;
    std::size_t i = 0;
    while (true) {
        std::size_t first = 4 * i + 1;
        if (first >= n) break;
        std::size_t best = first;
        // The last parent may have fewer than four children: with n = 7 and i = 1, only 5 and 6
        // are compared.
        std::size_t end = first + 4 < n ? first + 4 : n;
        for (std::size_t c = first + 1; c < end; ++c)
            if (heap_[c] < heap_[best]) best = c;
        if (!(heap_[best] < last)) break;
        heap_[i] = heap_[best];
        i = best;
    }
    heap_[i] = last;
}

void DelayedCallScheduler::Schedule(Component& target, const MethodEntry& method, MethodArg arg,
                                    double now, uint64_t frame, double delay, double period) {
    uint32_t slot = Allocate();
    Slot& s = slots_[slot];
    s.target = Ref<Component>(&target);
    s.method = &method;
    if (!std::holds_alternative<std::monostate>(arg))
        s.arg = std::make_unique<MethodArg>(std::move(arg));
    // A negative delay counts as zero.
    s.due = now + (delay > 0 ? delay : 0);
    s.period = period;
    s.frame = static_cast<uint32_t>(frame);
    s.catchUpCount = 0;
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

void DelayedCallScheduler::RunDue(double now, uint64_t frame64) {
    const auto frame = static_cast<uint32_t>(frame64);
    static const MethodArg kNoArg;
    std::vector<Node> notYet;
    while (!heap_.empty()) {
        Node n = heap_.front();
        if (n.due > now + kTimeEpsilon) break;
        PopTop();
        const auto slot = static_cast<uint32_t>(n.key & ((1u << kSlotBits) - 1));
        Slot& s = slots_[slot];
        if (!s.live || s.seq != (n.key >> kSlotBits)) continue; // cancelled or rescheduled
        if (s.frame == frame) { // scheduled this frame: next frame at the earliest
            // Held aside until the loop ends; put back now, it would be popped again without end.
            notYet.push_back(n);
            continue;
        }
        Component* target = s.target.Get();
        if (!target) {
            Free(slot);
            continue;
        }
        // Copy what the call needs: it may schedule or cancel calls and reuse this slot.
        const MethodEntry* method = s.method;
        MethodArg arg = s.arg ? *s.arg : kNoArg;
        if (s.period > 0) {
            if (s.catchUpFrame != frame) {
                s.catchUpFrame = frame;
                s.catchUpCount = 0;
            }
            // Steps from the previous due time, not from now, so late frames cause no drift: due
            // 1.0 with period 0.5, run at 1.2, is next due at 1.5.
            s.due += s.period;
            // With period 0.001 and a 5-second frame, the 1000th run moves the due time past now
            // and the remaining periods are dropped.
            if (++s.catchUpCount >= kMaxCatchUp && s.due <= now) s.due = now + s.period;
            // Queued before the call, so the method can cancel its own repetition.
            Push(slot);
        } else {
            Free(slot);
        }
        method->call(*target, arg);
    }
    for (const Node& n : notYet) {
        // Re-insert under the same key so the slot's sequence still matches.
        std::size_t i = heap_.size();
        heap_.push_back(n);
        while (i > 0) {
            std::size_t parent = (i - 1) / 4;
            if (!(n < heap_[parent])) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = n;
    }
}

// Slots and nodes go together, since a leftover node would index a slot that no longer exists.
void DelayedCallScheduler::Clear() {
    slots_.clear();
    free_.clear();
    heap_.clear();
    live_ = 0;
}

} // namespace engine
