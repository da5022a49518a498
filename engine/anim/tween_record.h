#pragma once
// Internal to the tween module: the stored form of one tween or sequence.
//
// Records live in stable storage (TweenSystem) and are addressed by index; a handle carries the
// index and the record's generation, which changes when the record is killed, so stale handles
// fail their check. The hot fields sit in the record; callbacks, accessors and the timeline of
// a sequence sit in `cold`, allocated only when needed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/easing.h"
#include "engine/anim/tween_additive.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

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
struct Element {
    double start = 0;
    double end = 0;
    double total = 0; // the part's Total()
    uint32_t child = kNone;
    uint32_t callback = 0;           // index into SequenceData::callbacks
    struct Record* record = nullptr; // the child's record (records never move)
};

struct SequenceData {
    std::vector<Element> elements; // in the order they were added
    std::vector<std::function<void()>> callbacks;
    std::vector<double> breaks;   // sorted distinct start and end times, built when sealed
    std::vector<uint32_t> active; // parts in progress between the last break reached and the next
    double lastStart = 0;         // start of the part appended or inserted last (Join)
    double loopPos = -1;          // loop-local time reached; -1: the current loop is not entered
    uint32_t cursor = 0;          // first break not yet reached in the current loop
};

struct Cold {
    std::function<void()> onComplete;
    std::function<void()> onLoop;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(const Color&)> setColor;
    SequenceData sequence;
    std::vector<AdditiveRotations::Channel*> channels; // a root's additive rotation channels
};

struct Record {
    uint32_t generation = 0;
    uint32_t epoch = 0; // changes on restart, pause and kill: an advance in progress stops
    Kind kind = Kind::Float;
    Ease ease = kDefaultEase;
    bool live = false;
    bool playing = false;
    bool autoKill = true;
    bool started = false;  // start value captured
    bool complete = false; // last loop ended
    bool nested = false;   // part of a sequence
    bool sealed = false;   // built: its timeline is fixed
    int8_t axis = 0;       // ScaleAxis
    int32_t loops = 1;
    int32_t loopsDone = 0;
    int32_t vibrato = 10;
    float elasticity = 1;
    AdditiveRotations::Slot additive; // RotateBy: where its progress goes (no channel: none)
    double duration = 0;              // one loop
    double invDuration = 0;           // 1 / duration (0 for a zero-length tween)
    double delay = 0;
    double origin = 0;        // top level: elapsed = clock - origin while playing
    double pausedElapsed = 0; // top level: elapsed when paused
    double position = -1;     // time reached in its own timeline; -1: not entered
    double loopStart = 0;     // span of the current loop in its own timeline, once started;
    double loopEnd = -1;      // -1 when there is none (not started, complete, or changed)
    Transform* transform = nullptr;
    std::shared_ptr<const LifeToken> token; // the target's (top level: the owner's) lifetime
    Vec4 from{0.0f};                        // start value (floats, colours, vectors)
    Vec4 to{0.0f}; // end value, punch, relative Euler angles, or a rotate-to's arc (axis, angle)
    Quat qFrom{1, 0, 0, 0};
    Quat qTo{1, 0, 0, 0};
    std::unique_ptr<Cold> cold;

    /// Delay plus every loop: the length of its own timeline.
    double Total() const { return delay + static_cast<double>(loops) * duration; }
    Cold& EnsureCold() {
        if (!cold) cold = std::make_unique<Cold>();
        return *cold;
    }
};

} // namespace engine::tween_detail
