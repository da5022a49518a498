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
        NB_ASSERT(slot < (1u << kSlotBits), "too many pending delayed calls");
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
    s.target.Reset();
    s.arg.reset();
    free_.push_back(slot);
    --live_;
}

void DelayedCallScheduler::Push(uint32_t slot) {
    Slot& s = slots_[slot];
    s.seq = seq_++;
    Insert(Node{s.due, (s.seq << kSlotBits) | slot});
}

void DelayedCallScheduler::Insert(const Node& node) {
    if (queueHead_ == queue_.size()) { // spent: start over at the front (no allocation)
        queue_.clear();
        queueHead_ = 0;
    }
    if (!queue_.empty() && node < queue_.back()) {
        HeapPush(node);
        return;
    }
    if (queueHead_ >= 1024 && queueHead_ * 2 >= queue_.size()) {
        // Drop the spent half in place; the capacity stays for the next entries.
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
        queueHead_ = 0;
    }
    queue_.push_back(node);
}

void DelayedCallScheduler::HeapPush(const Node& node) {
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

void DelayedCallScheduler::HeapPop() {
    Node last = heap_.back();
    heap_.pop_back();
    const std::size_t n = heap_.size();
    if (n == 0) return;
    std::size_t i = 0;
    while (true) {
        std::size_t first = 4 * i + 1;
        if (first >= n) break;
        std::size_t best = first;
        std::size_t end = first + 4 < n ? first + 4 : n;
        for (std::size_t c = first + 1; c < end; ++c)
            if (heap_[c] < heap_[best]) best = c;
        if (!(heap_[best] < last)) break;
        heap_[i] = heap_[best];
        i = best;
    }
    heap_[i] = last;
}

const DelayedCallScheduler::Node* DelayedCallScheduler::Front() const {
    const Node* q = queueHead_ < queue_.size() ? &queue_[queueHead_] : nullptr;
    const Node* h = heap_.empty() ? nullptr : &heap_.front();
    if (!q) return h;
    if (!h) return q;
    return *h < *q ? h : q;
}

void DelayedCallScheduler::PopFront() {
    const Node* f = Front();
    if (!heap_.empty() && f == &heap_.front())
        HeapPop();
    else
        ++queueHead_;
}

void DelayedCallScheduler::Schedule(Component& target, const MethodEntry& method, MethodArg arg,
                                    double now, uint64_t frame, double delay, double period) {
    uint32_t slot = Allocate();
    Slot& s = slots_[slot];
    s.target = Ref<Component>(&target);
    s.method = &method;
    if (!std::holds_alternative<std::monostate>(arg))
        s.arg = std::make_unique<MethodArg>(std::move(arg));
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
    while (const Node* front = Front()) {
        const Node n = *front;
        if (n.due > now + kTimeEpsilon) break;
        PopFront();
        // The slots of the calls a few entries down the run queue, then their targets' tokens:
        // a frame of thousands of due calls would otherwise wait on memory for each of them.
        constexpr uint64_t kSlotMask = (1u << kSlotBits) - 1;
        if (queueHead_ + 8 < queue_.size())
            __builtin_prefetch(&slots_[queue_[queueHead_ + 8].key & kSlotMask]);
        if (queueHead_ + 4 < queue_.size())
            __builtin_prefetch(slots_[queue_[queueHead_ + 4].key & kSlotMask].target.Token().get());
        const auto slot = static_cast<uint32_t>(n.key & ((1u << kSlotBits) - 1));
        Slot& s = slots_[slot];
        if (!s.live || s.seq != (n.key >> kSlotBits)) continue; // cancelled or rescheduled
        if (s.frame == frame) { // scheduled this frame: next frame at the earliest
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
        const bool hasArg = s.arg != nullptr;
        MethodArg arg;
        if (hasArg) arg = *s.arg;
        if (s.period > 0) {
            if (s.catchUpFrame != frame) {
                s.catchUpFrame = frame;
                s.catchUpCount = 0;
            }
            s.due += s.period;
            if (++s.catchUpCount >= kMaxCatchUp && s.due <= now) s.due = now + s.period;
            Push(slot);
        } else {
            Free(slot);
        }
        method->call(*target, hasArg ? arg : kNoArg);
    }
    // Re-insert under the same key so the slot's sequence still matches.
    for (const Node& n : notYet)
        HeapPush(n);
}

void DelayedCallScheduler::Clear() {
    slots_.clear();
    free_.clear();
    queue_.clear();
    queueHead_ = 0;
    heap_.clear();
    live_ = 0;
}

} // namespace engine
