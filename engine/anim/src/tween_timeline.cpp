// Advancing tweens and sequences along their timelines: the frame step, loops, catch-up,
// callbacks and rewinds.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/assert.h"
#include "tween_system.h"

namespace engine {

using tween_detail::Element;
using tween_detail::Kind;
using tween_detail::kNone;
using tween_detail::Record;
using tween_detail::SequenceData;

namespace {

// Elapsed times are differences of the runtime's summed frame times: a loop that ends "exactly
// now" must not slip to the next frame because of rounding.
constexpr double kTimeEpsilon = 1e-7;

// Loop ends reached at active time `a` (time past the delay, >= 0), at most the loop count.
int64_t LoopsEnded(const Record& r, double a) {
    if (r.duration <= 0) return r.loops;
    const double n = std::floor((a + kTimeEpsilon) / r.duration);
    return n >= static_cast<double>(r.loops) ? r.loops : static_cast<int64_t>(n);
}

// Float and colour tweens call the game's accessors, which may do anything to the tweens.
bool CallsOut(Kind kind) {
    return kind == Kind::Float || kind == Kind::Color;
}

// Notes the span of the loop the record is in, for the per-frame checks.
void EnterLoop(Record& r) {
    if (r.loopsDone >= r.loops) {
        r.loopEnd = -1;
        return;
    }
    r.loopStart = r.delay + static_cast<double>(r.loopsDone) * r.duration;
    r.loopEnd = r.loopStart + r.duration;
}

} // namespace

// ---- the per-frame cases: no start, no loop end, no part beginning or ending ----

// Inline: it runs for every playing leaf every frame, and the eases tweens use most are inline.
inline bool TweenSystem::QuickLeaf(Record& r, double to) {
    if (to < r.loopStart || to + kTimeEpsilon >= r.loopEnd || r.kind == Kind::Sequence ||
        !r.Alive())
        return false;
    const float p = Evaluate(r.ease, static_cast<float>((to - r.loopStart) * r.invDuration));
    if (r.kind == Kind::RotateBy) { // the rocking of every ship: no detour through Apply
        if (r.additive.channel) additive_.SetProgress(r.additive, p);
    } else {
        Apply(r, p);
    }
    return true;
}

bool TweenSystem::QuickSequence(uint32_t index, Record& r, double to, bool& laneable) {
    SequenceData& d = r.cold->sequence;
    const double local = to - r.loopStart;
    if (d.loopPos < 0 || local + kTimeEpsilon >= d.nextBreak) return false;
    if (local <= d.loopPos) return true;
    if (Record* solo = d.solo) {
        // A rotate-by inside its loop (every frame of a rocking sequence): written here, as
        // QuickLeaf would, without the call.
        // Its target is usually the sequence's owner, just found alive by Step.
        const double t = local - d.soloStart;
        if (solo->kind == Kind::RotateBy && t >= solo->loopStart &&
            t + kTimeEpsilon < solo->loopEnd && (solo->life == r.life || solo->Alive())) {
            if (solo->additive.channel) {
                additive_.SetProgress(
                    solo->additive, Evaluate(solo->ease, static_cast<float>((t - solo->loopStart) *
                                                                            solo->invDuration)));
                laneable = solo->life == r.life && solo->additive.member <= 0xFFFFu;
            }
            d.loopPos = local;
            return true;
        }
    }
    const Guard g{index, r.generation, r.epoch};
    if (Record* solo = d.solo; solo && QuickLeaf(*solo, local - d.soloStart)) {
        if (CallsOut(solo->kind) && !Holds(g)) return true;
    } else if (!UpdateActive(index, local, g)) {
        return true;
    }
    d.loopPos = local;
    return true;
}

void TweenSystem::MakeLane(RootEntry& e) {
    const Record& r = *e.record;
    const SequenceData& d = r.cold->sequence;
    const Record& part = *d.solo;
    Lane& lane = e.lane;
    lane.life = r.life;
    lane.channel = part.additive.channel;
    lane.origin = r.origin;
    lane.loopStart = r.loopStart;
    lane.loopEnd = r.loopEnd;
    lane.nextBreak = d.nextBreak;
    lane.partStart = d.soloStart;
    lane.partLoopStart = part.loopStart;
    lane.partLoopEnd = part.loopEnd;
    lane.partInvDuration = part.invDuration;
    lane.version = versions_[e.index];
    lane.easeEdits = partEaseEdits_;
    lane.member = static_cast<uint16_t>(part.additive.member);
    lane.ease = part.ease;
}

// Inline: it runs for every rocking sequence every frame. The same tests and arithmetic as
// Step and QuickSequence make on the records, on the lane's copies of their values.
inline bool TweenSystem::StepLane(const RootEntry& e) {
    const Lane& lane = e.lane;
    if (!lane.life || lane.version != versions_[e.index] || lane.easeEdits != partEaseEdits_ ||
        !lane.life->alive)
        return false;
    const double elapsed = clock_ - lane.origin;
    if (!(elapsed >= lane.loopStart && elapsed + kTimeEpsilon < lane.loopEnd)) return false;
    const double local = elapsed - lane.loopStart;
    if (local + kTimeEpsilon >= lane.nextBreak) return false;
    const double t = local - lane.partStart;
    if (!(t >= lane.partLoopStart && t + kTimeEpsilon < lane.partLoopEnd)) return false;
    additive_.SetProgress(
        {lane.channel, lane.member},
        Evaluate(lane.ease, static_cast<float>((t - lane.partLoopStart) * lane.partInvDuration)));
    return true;
}

void TweenSystem::Step(Runtime& runtime) {
    clock_ = runtime.time().time;
    inStep_ = true;
    // Tweens made by callbacks during this step wait for the next frame.
    const std::size_t n = roots_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // No software prefetch: the lanes stream from this list, and what they point at (the
        // owner's token, the channel, its node and the node's pose) comes from the block pool in
        // the order the entries were made, which the memory system streams by itself; asking
        // for it through the pointers costs more than it saves.
        if (StepLane(roots_[i])) continue;
        // A copy: callbacks may make tweens, which grows the list. Entry i stays entry i.
        const RootEntry entry = roots_[i];
        Touch(entry.index); // a frame that does not take the lane drops it
        Record& r = *entry.record;
        if (r.generation != entry.generation || !r.live || r.nested) continue;
        // Its owner is gone: drop it without a word, paused or kept complete as well, or
        // every scene load would leave its tweens behind in this list.
        if (!r.Alive()) {
            Kill(entry.index);
            continue;
        }
        if (!r.playing) continue;
        if (!r.sealed) Seal(entry.index);
        // Inside the current loop (the quick paths' test) the elapsed time is below the total.
        const double elapsed = clock_ - r.origin;
        if (elapsed >= r.loopStart && elapsed + kTimeEpsilon < r.loopEnd) {
            bool laneable = false;
            if (r.kind == Kind::Sequence ? QuickSequence(entry.index, r, elapsed, laneable)
                                         : QuickLeaf(r, elapsed)) {
                if (laneable) MakeLane(roots_[i]); // no callback ran: nothing was made
                continue;
            }
        }
        const Guard g{entry.index, r.generation, r.epoch};
        if (!Advance(entry.index, std::min(elapsed, r.total), g)) continue;
        if (r.complete) {
            r.playing = false;
            if (r.autoKill) Kill(entry.index);
        }
    }
    additive_.Flush();
    inStep_ = false;
    for (uint32_t id : pendingFree_)
        Release(id);
    pendingFree_.clear();
    additive_.ReleaseRemoved();
    if (rootsDirty_) {
        std::erase_if(roots_, [this](const RootEntry& e) {
            const Record& r = Get(e.index);
            return r.generation != e.generation || !r.live || r.nested;
        });
        rootsDirty_ = false;
    }
}

// ---- building ----

void TweenSystem::Seal(uint32_t root) {
    std::vector<std::pair<double, uint32_t>> rotateBy;
    SealTree(root, root, 0, rotateBy);
    if (rotateBy.empty()) return;
    // Members of a channel compose in timeline order.
    std::stable_sort(rotateBy.begin(), rotateBy.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& channels = Get(root).EnsureCold().channels;
    for (const auto& [start, index] : rotateBy) {
        Record& leaf = Get(index);
        if (leaf.Alive())
            leaf.additive =
                additive_.AddMember(channels, *leaf.transform, leaf.token, Vec3(leaf.to));
    }
}

void TweenSystem::SealTree(uint32_t index, uint32_t root, double absStart,
                           std::vector<std::pair<double, uint32_t>>& rotateBy) {
    Record& r = Get(index);
    r.sealed = true;
    r.UpdateTotal();
    r.invDuration = r.duration > 0 ? 1.0 / r.duration : 0.0;
    if (r.loops != 1 && r.duration <= 0)
        std::fprintf(stderr, "tween: a zero-length %s is set to loop %d times\n",
                     r.kind == Kind::Sequence ? "sequence" : "tween", r.loops);
    NB_ASSERT(r.loops == 1 || r.duration > 0,
              "a zero-length tween cannot loop: it would never finish a frame");
    if (r.kind == Kind::RotateBy) {
        rotateBy.emplace_back(absStart + r.delay, index);
        return;
    }
    if (r.kind != Kind::Sequence) return;
    SequenceData& d = r.cold->sequence;
    d.breaks.clear();
    for (const Element& e : d.elements) {
        d.breaks.push_back(e.start);
        d.breaks.push_back(e.end);
    }
    std::sort(d.breaks.begin(), d.breaks.end());
    d.breaks.erase(std::unique(d.breaks.begin(), d.breaks.end()), d.breaks.end());
    d.SetCursor(0);
    for (const Element& e : d.elements)
        if (e.child != kNone) SealTree(e.child, root, absStart + r.delay + e.start, rotateBy);
}

// ---- the general case ----

bool TweenSystem::Fire(const std::function<void()>& fn, const Guard& g) {
    // A copy: the callback may replace or release the one stored in its tween.
    std::function<void()> call = fn;
    additive_.Flush(); // it sees every rotation written so far in the step
    call();
    return Holds(g);
}

bool TweenSystem::Advance(uint32_t index, double to, const Guard& g) {
    Record& r = Get(index);
    r.position = to;
    if (!r.Alive()) return true; // its target is gone: nothing to write, nothing to call
    const double a = to - r.delay;
    if (a < 0) return true;
    const bool sequence = r.kind == Kind::Sequence;
    if (!r.started) {
        r.started = true;
        if (!sequence) Capture(r);
        if (CallsOut(r.kind) && !Holds(g)) return false;
    }
    // Already complete (it may finish a hair before its break): its end value stays.
    if (r.loopsDone >= r.loops) return true;
    const int64_t ended = LoopsEnded(r, a);
    r.loopEnd = -1; // until this advance is over
    if (ended - r.loopsDone > kMaxCatchUp) {
        // A stall of thousands of loops: skip the oldest loop ends, start a fresh loop.
        r.loopsDone = static_cast<int32_t>(ended - kMaxCatchUp);
        if (sequence) RewindParts(index);
    }
    while (r.loopsDone < ended) {
        // Finish the current loop: its end value, then its callbacks, in order.
        if (sequence) {
            if (!RunTimeline(index, r.duration, g)) return false;
        } else {
            Apply(r, 1.0f);
            if (CallsOut(r.kind) && !Holds(g)) return false;
        }
        ++r.loopsDone;
        if (r.cold && r.cold->onLoop && !Fire(r.cold->onLoop, g)) return false;
        if (r.loopsDone == r.loops) {
            r.complete = true;
            if (r.cold && r.cold->onComplete && !Fire(r.cold->onComplete, g)) return false;
            return true;
        }
        if (sequence) RewindParts(index); // restart: the next loop starts over
    }
    const double local = std::max(0.0, a - static_cast<double>(r.loopsDone) * r.duration);
    EnterLoop(r);
    if (sequence) return RunTimeline(index, local, g);
    Apply(r, Evaluate(r.ease, static_cast<float>(local * r.invDuration)));
    return true;
}

bool TweenSystem::RunTimeline(uint32_t seq, double to, const Guard& g) {
    SequenceData& d = Get(seq).cold->sequence;
    // Stop at every start, end and callback time on the way, so that parts finish, begin and
    // call back in time order even within one long frame.
    bool crossed = false;
    while (d.cursor < d.breaks.size() && d.breaks[d.cursor] <= to + kTimeEpsilon) {
        const double b = d.breaks[d.cursor];
        if (!UpdateParts(seq, b, g)) return false;
        d.loopPos = b;
        d.SetCursor(d.cursor + 1);
        crossed = true;
    }
    if (crossed) {
        // The parts in progress until the next break.
        const double b = d.loopPos;
        d.active.clear();
        for (uint32_t i = 0; i < d.elements.size(); ++i) {
            const Element& e = d.elements[i];
            if (e.child != kNone && e.start <= b && b < e.end) d.active.push_back(i);
        }
        d.solo = nullptr;
        if (d.active.size() == 1) {
            const Element& e = d.elements[d.active[0]];
            if (e.record->kind != Kind::Sequence) {
                d.solo = e.record;
                d.soloStart = e.start;
            }
        }
    }
    if (to > d.loopPos) {
        if (!UpdateActive(seq, to, g)) return false;
        d.loopPos = to;
    }
    return true;
}

bool TweenSystem::UpdateParts(uint32_t seq, double t, const Guard& g) {
    SequenceData& d = Get(seq).cold->sequence;
    // Everything that starts, runs or ends at the break `t`, in the order it was added.
    const std::size_t n = d.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Element& e = d.elements[i];
        if (t < e.start) continue;
        if (e.child == kNone) {
            if (e.start == t && !Fire(d.callbacks[e.callback], g)) return false;
            continue;
        }
        const double local = t >= e.end ? e.total : t - e.start;
        Record& c = *e.record;
        if (c.position >= 0 && local <= c.position) continue; // finished, or already there
        if (!QuickLeaf(c, local) && !Advance(e.child, local, g)) return false;
        if (CallsOut(c.kind) && !Holds(g)) return false;
    }
    return true;
}

bool TweenSystem::UpdateActive(uint32_t seq, double t, const Guard& g) {
    SequenceData& d = Get(seq).cold->sequence;
    for (uint32_t i : d.active) {
        const Element& e = d.elements[i];
        const double local = t - e.start;
        if (!QuickLeaf(*e.record, local) && !Advance(e.child, local, g)) return false;
        if (CallsOut(e.record->kind) && !Holds(g)) return false;
    }
    return true;
}

void TweenSystem::Rewind(uint32_t index) {
    Record& r = Get(index);
    if (r.kind == Kind::Sequence) {
        if (r.cold) RewindParts(index);
    } else if (r.started && r.Alive()) {
        Apply(r, 0.0f);
    }
    r.position = -1;
    r.loopsDone = 0;
    r.loopEnd = -1;
    r.complete = false;
}

void TweenSystem::RewindParts(uint32_t seq) {
    SequenceData& d = Get(seq).cold->sequence;
    // Latest first, so that where parts share a property the earliest start value is left.
    for (std::size_t i = d.elements.size(); i-- > 0;) {
        const Element& e = d.elements[i];
        if (e.child != kNone && e.record->position >= 0) Rewind(e.child);
    }
    d.loopPos = -1;
    d.SetCursor(0);
    d.active.clear();
    d.solo = nullptr;
}

} // namespace engine
