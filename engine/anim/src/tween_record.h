#pragma once
// Internal to the tween module: the stored form of one tween or sequence.
//
// Records live in stable storage (TweenSystem) and are addressed by index; a handle carries the
// index and the record's generation, which changes when the record is killed, so stale handles
// fail their check. The hot fields sit in the record; callbacks, accessors and the timeline of
// a sequence sit in `cold`, allocated only when needed.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "tween_additive.h"

namespace engine {
class Transform;
}

namespace engine::tween_detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

/// What a record animates. Sequence records hold a timeline of other records.
enum class Kind : uint8_t {
    Sequence,
    Float,
    Color,
    MoveY,
    Scale,
    ScaleAxis,
    PunchScale,
    RotateWorld,
    RotateLocal,
    RotateBy,
};

/// One entry of a sequence's timeline: a nested record, or a callback when `child` is kNone.
/// `end` is `start` plus the part's total length, computed once so that comparisons with the
/// timeline's break times are exact.
struct Record;

struct Element {
    double start = 0;
    double end = 0;
    double total = 0; // the part's total
    uint32_t child = kNone;
    uint32_t callback = 0;    // index into SequenceData::callbacks
    Record* record = nullptr; // the child's record (records never move)
};

struct SequenceData {
    // Read every frame, so kept together in the first cache line.
    double loopPos = -1;    // loop-local time reached; -1: the current loop is not entered
    double nextBreak = 0;   // breaks[cursor], or infinity once every break is reached
    Record* solo = nullptr; // the only part in progress until the next break, if a leaf
    double soloStart = 0;   // its start in the sequence

    uint32_t cursor = 0;          // first break not yet reached in the current loop
    std::vector<uint32_t> active; // parts in progress between the last break reached and the next

    std::vector<Element> elements; // in the order they were added
    std::vector<std::function<void()>> callbacks;
    std::vector<double> breaks; // sorted distinct start and end times, built when sealed
    double lastStart = 0;       // start of the part appended or inserted last (Join)

    /// Moves the cursor to break `i` (the first one not yet reached).
    void SetCursor(uint32_t i) {
        cursor = i;
        nextBreak = i < breaks.size() ? breaks[i] : std::numeric_limits<double>::infinity();
    }
};

struct Cold {
    SequenceData sequence; // first: the hot part of a sequence shares a cache line with nothing
    std::function<void()> onComplete;
    std::function<void()> onLoop;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(const Color&)> setColor;
    std::vector<AdditiveRotations::Channel*> channels; // a root's additive rotation channels
};

// Aligned to cache lines, with what the per-frame paths read in the first line and what top
// levels and rotate-bys add in the second: thousands of records are visited every frame.
struct alignas(64) Record {
    uint32_t generation = 0;
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    bool live = false;
    bool playing = false;
    bool nested = false;   // part of a sequence
    bool sealed = false;   // built: its timeline is fixed
    bool started = false;  // start value captured
    bool complete = false; // last loop ended
    bool autoKill = true;
    int8_t axis = 0;                 // ScaleAxis
    const LifeToken* life = nullptr; // token.get()
    double loopStart = 0;            // span of the current loop in its own timeline, once
    double loopEnd = -1;             // started; -1 when there is none (complete, or changed)
    double origin = 0;               // top level: elapsed = clock - origin while playing
    double invDuration = 0;          // 1 / duration (0 for a zero-length tween)
    std::unique_ptr<Cold> cold;

    AdditiveRotations::Slot additive; // RotateBy: where its progress goes (no channel: none)
    Transform* transform = nullptr;
    uint32_t epoch = 0; // changes on restart, pause and kill: an advance in progress stops
    int32_t loops = 1;
    int32_t loopsDone = 0;
    int32_t vibrato = 10;
    double position = -1; // time reached in its own timeline (not kept up by the per-frame
                          // paths, which only run between breaks); -1: not entered
    double total = 0;     // delay + loops * duration: the length of its timeline
    float elasticity = 1;

    double duration = 0; // one loop
    double delay = 0;
    double pausedElapsed = 0;               // top level: elapsed when paused
    std::shared_ptr<const LifeToken> token; // the target's (top level: the owner's) lifetime
    Vec4 from{0.0f};                        // start value (floats, colours, vectors)
    Vec4 to{0.0f}; // end value, punch, relative Euler angles, or a rotate-to's arc (axis, angle)
    Quat qFrom{1, 0, 0, 0};
    Quat qTo{1, 0, 0, 0};

    /// True while the target (top level: the owner) exists.
    bool Alive() const { return life->alive; }
    /// Recomputes `total` after the delay, the loops or the duration changed.
    void UpdateTotal() { total = delay + static_cast<double>(loops) * duration; }
    Cold& EnsureCold() {
        if (!cold) cold = std::make_unique<Cold>();
        return *cold;
    }
};

} // namespace engine::tween_detail
