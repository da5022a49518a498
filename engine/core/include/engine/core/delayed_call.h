#pragma once
// Delayed calls of named component methods, once or repeating, on scaled time.
//
// A call is never run in the frame in which it was scheduled: a 0-second call runs in the next
// frame, after that frame's before-first-frame steps. Due calls run in order of due time, then
// of scheduling. A repeating call comes first after its delay, then every period; a long frame
// that spans several periods runs it once per period, in order (at most kMaxCatchUp times a
// frame). Calls run whether or not the component's per-frame step is on, and are dropped when
// the component dies or cancels them, also from inside a call.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/method_table.h"
#include "engine/core/ref.h"

namespace engine {

class Component;

class DelayedCallScheduler {
public:
    static constexpr int kMaxCatchUp = 1000;

    /// Schedules `method` of `target`; `period` 0 means once.
    void Schedule(Component& target, const MethodEntry& method, MethodArg arg, double now,
                  uint64_t frame, double delay, double period);
    /// True if a live call of `method` (any method if empty) is pending on `target`.
    bool IsPending(const Component& target, std::string_view method) const;
    /// Cancels the calls of `target` (of `method` only, if not empty).
    void Cancel(const Component& target, std::string_view method);
    /// Runs every call due at `now` that was not scheduled in `frame`.
    void RunDue(double now, uint64_t frame);
    /// Number of scheduled calls not yet run or cancelled.
    std::size_t PendingCount() const { return live_; }
    /// Drops everything (runtime shutdown).
    void Clear();

private:
    // Kept small: a frame with thousands of due calls walks these slots and the heap.
    struct Slot {
        Ref<Component> target;
        const MethodEntry* method = nullptr;
        std::unique_ptr<MethodArg> arg; // null for calls without an argument
        double due = 0;
        double period = 0;
        uint64_t seq = 0;          // sequence number of the slot's live heap node
        uint32_t frame = 0;        // frame in which it was scheduled
        uint32_t catchUpFrame = 0; // frame of the runs counted in catchUpCount
        int catchUpCount = 0;
        bool live = false;
    };
    // Heap node: due time, then scheduling order (sequence in the high bits, slot in the low).
    struct Node {
        double due;
        uint64_t key;
        bool operator<(const Node& o) const { return due != o.due ? due < o.due : key < o.key; }
    };
    static constexpr int kSlotBits = 24;
    uint32_t Allocate();
    void Free(uint32_t slot);
    /// Gives the slot a new sequence number and queues it at its due time.
    void Push(uint32_t slot);
    /// Queues `node` (the run queue if it does not come before its last entry, else the heap).
    void Insert(const Node& node);
    void HeapPush(const Node& node);
    void HeapPop();
    /// The first node due (of the run queue's front and the heap's top), or null.
    const Node* Front() const;
    /// Removes the node Front returned.
    void PopFront();

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    // The pending calls in two parts that together pop in (due, scheduling) order: a run queue
    // sorted by construction, which takes every call that is not due before the one queued last
    // (a repeating call re-queued with its period usually is not, so thousands of them cost a
    // walk down a list instead of a heap operation each), and a 4-ary min-heap for the rest.
    std::vector<Node> queue_; // sorted; entries before queueHead_ are spent
    std::size_t queueHead_ = 0;
    std::vector<Node> heap_; // 4-ary min-heap
    uint64_t seq_ = 0;
    std::size_t live_ = 0;
};

} // namespace engine
