/*
 * Creates, controls and kills tweens, and builds sequences out of them, in records found by index
 * and generation. Create puts each record on the root list; Insert and Kill only mark that list
 * dirty, so it can hold nested or dead entries for a while. Elapsed time is the shared clock minus
 * a record's origin, which Pause and Play rely on. A sequence takes parts only until it is sealed
 * or nested. During a step, killed records and additive channels are kept from reuse, as code up
 * the stack may still refer to them.
 */
#include "tween_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/assert.h"

namespace engine {

using tween_detail::Element;
using tween_detail::Kind;
using tween_detail::kNone;
using tween_detail::Record;

TweenSystem::TweenSystem(Runtime& runtime) : runtime_(runtime), clock_(runtime.time().time) {
    runtime_.AddSystem(FramePhase::Tweens, *this);
}

TweenSystem::~TweenSystem() {
    runtime_.RemoveSystem(*this);
}

uint32_t TweenSystem::Allocate() {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = slotCount_++;
        // Growing adds a whole chunk and moves only the pointers to the chunks, so a Record's
        // address stays valid for the raw pointers kept in roots_ and in Element::record.
        if ((id >> kChunkBits) >= chunks_.size())
            chunks_.push_back(std::make_unique<Record[]>(std::size_t{1} << kChunkBits));
        versions_.push_back(0);
    }
    Touch(id);
    Record& r = Get(id);
    // The generation outlives the reset: if it went back to 0, a handle to an earlier tween in
    // this slot could match the new one.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.live = true;
    return id;
}

void TweenSystem::Release(uint32_t index) {
    Record& r = Get(index);
    r.cold.reset();
    r.token.reset();
    r.life = nullptr;
    r.transform = nullptr;
    free_.push_back(index);
}

uint32_t TweenSystem::Create(Kind kind, std::shared_ptr<const LifeToken> token, double seconds) {
    NB_ASSERT(token && token->alive, "a tween needs a live owner");
    NB_ASSERT(std::isfinite(seconds) && seconds >= 0,
              "a tween lasts a finite number of seconds, 0 or more");
    const uint32_t id = Allocate();
    Record& r = Get(id);
    r.kind = kind;
    r.ease = kind == Kind::PunchScale ? Ease::Linear : kDefaultEase;
    r.duration = seconds;
    r.invDuration = seconds > 0 ? 1.0 / seconds : 0.0;
    r.token = std::move(token);
    r.life = r.token.get();
    r.UpdateTotal();
    r.playing = true;
    r.origin = clock_;
    if (kind == Kind::Sequence) r.EnsureCold();
    // Every record starts as a root, even one that is about to become part of a sequence; Insert
    // turns it into a nested one later.
    roots_.push_back({&r, id, r.generation});
    return id;
}

Record* TweenSystem::Find(uint32_t index, uint32_t generation) {
    if (index >= slotCount_) return nullptr;
    Record& r = Get(index);
    return r.live && r.generation == generation ? &r : nullptr;
}

const Record* TweenSystem::Find(uint32_t index, uint32_t generation) const {
    return const_cast<TweenSystem*>(this)->Find(index, generation);
}

std::size_t TweenSystem::ActiveCount() const {
    std::size_t n = 0;
    for (const RootEntry& e : roots_) {
        const Record& r = Get(e.index);
        // An entry can outlast its tween. If slot 5 is killed at generation 0 and reused at
        // generation 1, the list may hold both entries, and the generation test counts only the
        // second.
        if (r.live && r.generation == e.generation && !r.nested) ++n;
    }
    return n;
}

void TweenSystem::AssertTopLevel(const Record& r, const char* what) const {
    if (r.nested) std::fprintf(stderr, "tween: %s on a part of a sequence\n", what);
    NB_ASSERT(!r.nested, "control the sequence, not its parts");
}

void TweenSystem::SetLoops(uint32_t index, int loops) {
    Record& r = Get(index);
    AssertTopLevel(r, "SetLoops");
    Touch(index);
    NB_ASSERT(loops >= 1 || loops == -1, "loops is a count of 1 or more, or -1 for endless");
    // Endless is stored as the largest 32-bit count, so the total stays finite: loops of 0.5 s
    // give about 1.07e9 s.
    r.loops = loops == -1 ? 2147483647 : loops;
    r.UpdateTotal();
    r.loopEnd = -1; // the next advance works out the loop again
    // A sequence still being built is checked when it starts (its length is not known yet).
    if (r.kind != Kind::Sequence || r.sealed || r.duration > 0)
        NB_ASSERT(r.loops == 1 || r.duration > 0,
                  "a zero-length tween cannot loop: it would never finish a frame");
}

void TweenSystem::SetDelay(uint32_t index, double seconds) {
    Record& r = Get(index);
    AssertTopLevel(r, "SetDelay");
    Touch(index);
    NB_ASSERT(std::isfinite(seconds) && seconds >= 0, "a delay is a finite number of seconds >= 0");
    r.delay = seconds;
    r.UpdateTotal();
    r.loopEnd = -1;
}

void TweenSystem::Pause(uint32_t index) {
    Record& r = Get(index);
    AssertTopLevel(r, "Pause");
    if (!r.playing) return;
    Touch(index);
    // With the clock at 10 and an origin of 7 this keeps 3 s. If Play comes at clock 25 it sets
    // the origin to 22, so the tween goes on from 3 s and the pause is not counted.
    r.pausedElapsed = clock_ - r.origin;
    r.playing = false;
    ++r.epoch;
}

void TweenSystem::Play(uint32_t index) {
    Record& r = Get(index);
    AssertTopLevel(r, "Play");
    if (r.playing || r.complete) return;
    Touch(index);
    r.origin = clock_ - r.pausedElapsed;
    r.playing = true;
}

void TweenSystem::Restart(uint32_t index) {
    Record& r = Get(index);
    AssertTopLevel(r, "Restart");
    Touch(index);
    ++r.epoch;
    Rewind(index);
    r.playing = true;
    r.origin = clock_;
    r.pausedElapsed = 0;
    // During a step the offset may stay pending, as later writes can still change it; outside one
    // it is rebuilt here.
    if (!inStep_) additive_.Flush();
}

void TweenSystem::Kill(uint32_t index) {
    Record& r = Get(index);
    AssertTopLevel(r, "Kill");
    if (!r.live) return;
    if (r.cold && !r.cold->channels.empty()) {
        // This has to come before KillTree, which outside a step releases the record and with it
        // the channel list. During a step the removed channels stay reserved, so a slot still held
        // by a killed part finds a dead channel and not one reused by another tween.
        additive_.RemoveChannels(r.cold->channels);
        r.cold->channels.clear();
        if (!inStep_) additive_.ReleaseRemoved();
    }
    KillTree(index);
    rootsDirty_ = true;
}

void TweenSystem::KillTree(uint32_t index) {
    Record& r = Get(index);
    if (!r.live) return;
    Touch(index);
    if (r.kind == Kind::Sequence && r.cold)
        for (const Element& e : r.cold->sequence.elements)
            if (e.child != kNone) KillTree(e.child);
    r.live = false;
    r.playing = false;
    // From here on Find rejects every handle to this tween, even while the record itself waits in
    // pendingFree_.
    ++r.generation;
    ++r.epoch;
    // Callbacks up the stack may still run from this record: release it after the step.
    if (inStep_)
        pendingFree_.push_back(index);
    else
        Release(index);
}

void TweenSystem::Insert(uint32_t seq, double at, uint32_t part, bool join) {
    Record& s = Get(seq);
    NB_ASSERT(s.kind == Kind::Sequence, "parts go into sequences");
    NB_ASSERT(!s.sealed, "a sequence is built before it first advances");
    NB_ASSERT(!s.nested, "add parts to a sequence before nesting it");
    NB_ASSERT(part != seq, "a sequence cannot contain itself");
    Record& p = Get(part);
    NB_ASSERT(p.live, "the part was killed");
    NB_ASSERT(!p.nested, "a tween can be part of one sequence only");
    NB_ASSERT(!p.sealed, "a tween that has started cannot become part of a sequence");
    NB_ASSERT(std::isfinite(at), "a part's time must be finite");
    Touch(seq);
    Touch(part);
    tween_detail::SequenceData& d = s.cold->sequence;
    // A join starts with the part added last, and a negative time appends. In a sequence 2 s long
    // whose last part started at 1.5, a 1 s part joins at 1.5 and ends at 2.5, or is appended at 2
    // and ends at 3.
    const double start = join ? d.lastStart : at < 0 ? s.duration : at;
    // The length, delay and loops included, is copied into the timeline. It cannot go stale,
    // because SetLoops and SetDelay refuse nested records.
    const double total = p.total;
    p.nested = true;
    p.playing = false;
    rootsDirty_ = true;
    d.elements.push_back({start, start + total, total, part, 0, &p});
    d.lastStart = start;
    s.duration = std::max(s.duration, start + total);
    s.UpdateTotal();
}

void TweenSystem::AppendInterval(uint32_t seq, double seconds) {
    Record& s = Get(seq);
    NB_ASSERT(s.kind == Kind::Sequence && !s.sealed && !s.nested,
              "intervals go into sequences being built");
    NB_ASSERT(std::isfinite(seconds) && seconds >= 0, "an interval lasts 0 seconds or more");
    // An interval adds no element, only length, but it counts as the last part: a join after it
    // starts where the gap starts, not where it ends.
    s.cold->sequence.lastStart = s.duration;
    s.duration += seconds;
    s.UpdateTotal();
}

void TweenSystem::InsertCallback(uint32_t seq, double at, std::function<void()> fn) {
    Record& s = Get(seq);
    NB_ASSERT(s.kind == Kind::Sequence && !s.sealed && !s.nested,
              "callbacks go into sequences being built");
    NB_ASSERT(std::isfinite(at), "a callback's time must be finite");
    tween_detail::SequenceData& d = s.cold->sequence;
    const double start = at < 0 ? s.duration : at;
    d.callbacks.push_back(std::move(fn));
    // A callback is an element of zero length. lastStart is left alone, so a later join still
    // lines up with the part or interval before the callback.
    d.elements.push_back({start, start, 0, kNone, static_cast<uint32_t>(d.callbacks.size() - 1)});
    // A callback placed past the end lengthens the sequence: at 5 s in a 3 s sequence, the
    // duration becomes 5.
    s.duration = std::max(s.duration, start);
    s.UpdateTotal();
}

} // namespace engine
