#pragma once
// The tween manager of one runtime (runtime.Service<TweenSystem>()), stepped in the tween phase.
//
// It owns every tween and sequence record. Each frame it advances the top-level ones in the
// order they were made, to the time elapsed since they started (held in double and derived from
// the runtime's clock, never summed from fractions), so loop ends and callbacks land on the
// frame they belong to whatever the frame length. A frame that crosses several loop ends writes
// each loop's end value and fires each callback in time order, at most kMaxCatchUp loop ends per
// tween per frame (older ones beyond that are skipped). Callbacks may kill, restart or pause any
// tween, make new ones or destroy objects: an advance in progress stops as soon as its tween was
// touched, killed records stay in place until the frame's step is over, and tweens made during
// the step start advancing in the next frame. The additive rotation offset of a node is rebuilt
// during the step, once the step has moved on from its tweens to another node's (and again if a
// later tween writes to it), and before any callback or accessor runs: a callback sees this
// frame's rotations of the nodes whose tweens came before its own, the last frame's of the
// others. At the end of the step every offset is built from its tweens' progress of this frame.
//
// Game code uses the handles and factories of engine/anim/tween.h; the functions below the
// "handle layer" line serve them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/runtime.h"
#include "tween_additive.h"
#include "tween_record.h"

namespace engine {

class TweenSystem final : public RuntimeService, public FrameSystem {
public:
    /// Loop ends processed per tween and frame at most (a stalled frame cannot run away).
    static constexpr int kMaxCatchUp = 1000;

    /// Plugs itself into the runtime's tween phase.
    explicit TweenSystem(Runtime& runtime);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// Advances every playing top-level tween to the runtime's current time.
    void Step(Runtime& runtime) override;

    /// Number of live top-level tweens and sequences (kept complete ones included).
    std::size_t ActiveCount() const;
    /// Number of nodes carrying additive rotations.
    std::size_t AdditiveNodeCount() const { return additive_.NodeCount(); }

    // ---- handle layer (engine/anim/tween.h) ----

    /// Makes a playing top-level record of `kind` lasting `seconds`, owned through `token`.
    uint32_t Create(tween_detail::Kind kind, std::shared_ptr<const LifeToken> token,
                    double seconds);
    /// The record at `index` if it is live and of `generation`, else null.
    tween_detail::Record* Find(uint32_t index, uint32_t generation);
    const tween_detail::Record* Find(uint32_t index, uint32_t generation) const;
    /// The record at `index` (any state).
    tween_detail::Record& Get(uint32_t index) {
        return chunks_[index >> kChunkBits][index & kChunkMask];
    }
    const tween_detail::Record& Get(uint32_t index) const {
        return chunks_[index >> kChunkBits][index & kChunkMask];
    }

    /// Notes that the ease of a part of a sequence changed (lanes keep copies of it).
    void NotePartEased() { ++partEaseEdits_; }
    /// Sets the loop count (-1: endless); asserts that a zero-length tween does not loop.
    void SetLoops(uint32_t index, int loops);
    /// Sets the delay before the first loop, seconds.
    void SetDelay(uint32_t index, double seconds);
    /// Stops a top-level record advancing.
    void Pause(uint32_t index);
    /// Lets a paused top-level record advance again.
    void Play(uint32_t index);
    /// Rewinds a top-level record to its beginning (start values written back) and plays it.
    void Restart(uint32_t index);
    /// Kills a top-level record and its parts; additive rotations stay on their nodes.
    void Kill(uint32_t index);
    /// Lays `part` into sequence `seq` at `at` seconds (negative: after everything; `join`: with
    /// the part laid last).
    void Insert(uint32_t seq, double at, uint32_t part, bool join);
    /// Adds a pause of `seconds` at the end of sequence `seq`.
    void AppendInterval(uint32_t seq, double seconds);
    /// Adds a call of `fn` at `at` seconds into sequence `seq` (negative: at its end).
    void InsertCallback(uint32_t seq, double at, std::function<void()> fn);

private:
    static constexpr uint32_t kChunkBits = 10;
    static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;

    // Identifies the top-level record an advance works for; it stops when that record changes.
    struct Guard {
        uint32_t root;
        uint32_t generation;
        uint32_t epoch;
    };
    bool Holds(const Guard& g) const {
        const tween_detail::Record& r = Get(g.root);
        return r.generation == g.generation && r.epoch == g.epoch;
    }

    uint32_t Allocate();
    void Release(uint32_t index);
    void KillTree(uint32_t index);
    void AssertTopLevel(const tween_detail::Record& r, const char* what) const;

    // Timeline (tween_timeline.cpp).
    void Seal(uint32_t root);
    void SealTree(uint32_t index, uint32_t root, double absStart,
                  std::vector<std::pair<double, uint32_t>>& rotateBy);
    bool Advance(uint32_t index, double to, const Guard& g);
    // The per-frame cases, without loop ends or sequence breaks. QuickLeaf: true if `to` was
    // reached. QuickSequence (for a sequence inside its current loop): true if nothing is left
    // to do for this frame (`to` reached, or the advance stopped because its tween was touched);
    // false if the general case must run.
    // `laneable` is set when the frame was the one a lane can take over (see RootEntry).
    bool QuickLeaf(tween_detail::Record& r, double to);
    bool QuickSequence(uint32_t index, tween_detail::Record& r, double to, bool& laneable);
    bool RunTimeline(uint32_t seq, double to, const Guard& g);
    bool UpdateParts(uint32_t seq, double t, const Guard& g);
    bool UpdateActive(uint32_t seq, double t, const Guard& g);
    void Rewind(uint32_t index);
    void RewindParts(uint32_t seq);
    bool Fire(const std::function<void()>& fn, const Guard& g);

    // Values (tween_values.cpp).
    void Capture(tween_detail::Record& r);
    void Apply(tween_detail::Record& r, float progress);

    Runtime& runtime_;
    std::vector<std::unique_ptr<tween_detail::Record[]>> chunks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingFree_; // killed during a step, released after it
    // Bumped by every change of a record's state or timing: a lane made before is stale.
    std::vector<uint32_t> versions_;
    void Touch(uint32_t index) { ++versions_[index]; }

    // What the usual frame of a rocking sequence reads, copied from the sequence, its part in
    // progress and its owner when a frame takes that path through the records. `life` is null
    // when there is no lane. The checks are the record path's, on the same values.
    struct Lane {
        const LifeToken* life = nullptr; // the owner's, and the part's target's
        tween_detail::AdditiveRotations::Channel* channel = nullptr;
        double origin = 0;        // the sequence's
        double loopStart = 0;     // the sequence's current loop, in its elapsed time
        double loopEnd = 0;       //
        double nextBreak = 0;     // the sequence's next part boundary, loop-local
        double partStart = 0;     // the part's start in the sequence
        double partLoopStart = 0; // the part's current loop, in its own time
        double partLoopEnd = 0;   //
        double partInvDuration = 0;
        uint32_t version = 0;   // versions_[index] when copied
        uint32_t easeEdits = 0; // partEaseEdits_ when copied
        uint16_t member = 0;
        Ease ease = Ease::Linear;
    };
    struct RootEntry {
        tween_detail::Record* record; // records never move
        uint32_t index;
        uint32_t generation;
        Lane lane;
    };
    /// Runs the frame of `e` from its lane; false if the lane is missing, stale or out of reach.
    bool StepLane(const RootEntry& e);
    /// Copies the lane of the sequence at `e` (its frame just took the lane's path).
    void MakeLane(RootEntry& e);
    // Top-level records in creation order. Thousands of rocking objects make it tens of
    // megabytes that every frame walks: a large block, on huge pages.
    std::vector<RootEntry, LargeBlockAllocator<RootEntry>> roots_;
    bool rootsDirty_ = false;
    bool inStep_ = false;
    double clock_ = 0;           // the runtime's scaled time at the last step
    uint32_t partEaseEdits_ = 0; // SetEase calls on parts of sequences so far
    tween_detail::AdditiveRotations additive_;
};

} // namespace engine
