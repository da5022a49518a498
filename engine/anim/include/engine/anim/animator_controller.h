#pragma once
// Animator controllers as data: parameters, clips, states and the transitions between them.
//
// These are plain aggregates so the asset loader can fill them from a document field by field
// and tests can write them inline. One controller is shared (read-only) by every animator that
// plays it; the per-object state lives in the Animator. Names are matched exactly. Times are in
// seconds of clip time; normalized time is clip time over the clip's duration, counting passes
// (1.5 = halfway through the second pass of a looping clip).
//
// Clips animate local transforms of the animator's object and its children by keyframes,
// linearly interpolated, holding the first and last key outside their range; a curve with one
// key is a constant. Animation events call a named method (see engine/core/method_table.h) on
// the components of the animator's object at a clip time.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/method_table.h"
#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

namespace engine {

enum class AnimatorParameterKind { Float, Bool, Trigger };

/// "float", "bool" or "trigger", for messages.
const char* ParameterKindName(AnimatorParameterKind kind);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    float defaultFloat = 0;   ///< initial value of a float parameter
    bool defaultBool = false; ///< initial value of a bool parameter (triggers start unset)
};

/// Which local transform property a curve drives.
enum class ClipChannel {
    Position,      ///< local position, vectorKeys
    Rotation,      ///< local rotation as quaternions, rotationKeys (interpolated on the short arc)
    EulerRotation, ///< local rotation as Euler degrees, vectorKeys (interpolated per angle, so
                   ///< 0 -> 720 spins twice)
    Scale,         ///< local scale, vectorKeys
};

struct VectorKey {
    float time = 0; ///< seconds of clip time
    Vec3 value{0.0f};
};

struct RotationKey {
    float time = 0; ///< seconds of clip time
    Quat value{1, 0, 0, 0};
};

struct ClipCurve {
    /// Child path relative to the animator's object ("Barrel/Muzzle"); "" is the object itself.
    std::string path;
    ClipChannel channel = ClipChannel::Position;
    std::vector<VectorKey> vectorKeys;     ///< for Position, EulerRotation and Scale; time order
    std::vector<RotationKey> rotationKeys; ///< for Rotation; time order
};

struct AnimationEvent {
    float time = 0;       ///< seconds of clip time, 0 to the clip's duration inclusive
    std::string function; ///< named method of a component on the animator's object
    MethodArg argument;   ///< passed to the method; its kind must match the method's
};

struct AnimationClip {
    std::string name;
    float duration = 1; ///< seconds, > 0
    bool loop = false;  ///< a state playing it starts over at the end (unless the state says)
    std::vector<ClipCurve> curves;
    std::vector<AnimationEvent> events;
};

/// Whether a state repeats its clip.
enum class StateLoop { FromClip, Loop, Once };

struct AnimatorState {
    std::string name;
    /// Name of a clip of the controller; "" for a state that holds the pose and counts as
    /// finished (normalized time 1) after its first step.
    std::string clip;
    float speed = 1; ///< playback rate, >= 0
    /// Name of a float parameter that multiplies `speed`, or "" for none. A negative or
    /// non-numeric product holds the clip still.
    std::string speedParameter;
    StateLoop loop = StateLoop::FromClip;
};

enum class ConditionKind {
    BoolEquals,   ///< bool parameter == `value`
    FloatGreater, ///< float parameter > `threshold`
    FloatLess,    ///< float parameter < `threshold`
    TriggerSet,   ///< trigger parameter is set; the transition that fires consumes it
};

struct AnimatorCondition {
    ConditionKind kind = ConditionKind::TriggerSet;
    std::string parameter;
    float threshold = 0; ///< for FloatGreater / FloatLess
    bool value = true;   ///< for BoolEquals
};

struct AnimatorTransition {
    std::string from;          ///< source state; ignored when `fromAnyState`
    bool fromAnyState = false; ///< leaves whatever state is playing (checked before the others)
    std::string to;            ///< destination state
    /// All must hold. A transition without conditions and without exit time fires at once.
    std::vector<AnimatorCondition> conditions;
    /// True: also waits until the source state's normalized time reaches `exitTime`.
    bool hasExitTime = false;
    float exitTime = 1; ///< 1 = the end of the clip's first pass
    /// For any-state transitions: may restart the state that is already playing.
    bool canTransitionToSelf = false;
};

/// A data asset ({"kind": "asset", "type": "AnimatorController", "fields": {...}}) as well as
/// a value tests and code fill in directly.
struct AnimatorController : DataAsset {
    std::string source; ///< where it came from, for messages; SourceName() falls back on the
                        ///< asset path it was loaded from
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; ///< state entered first; "" = the first state

    /// `source`, or the asset path when it is empty: the name messages give the controller.
    const std::string& SourceName() const { return source.empty() ? assetPath() : source; }
    /// Runs ValidateAnimatorController on a loaded controller; the error points at `fields`.
    static Result<void> ValidateData(const AnimatorController& controller,
                                     const JsonReader& fields);
};

/// Checks the controller on its own (names, references between its parts, kinds, key order,
/// durations); the first problem comes back with the field's path, e.g. "transitions[2].to".
/// Binding to an object (child paths, method names) is checked by the Animator.
Result<void> ValidateAnimatorController(const AnimatorController& controller);

} // namespace engine

NB_ENUM(engine::AnimatorParameterKind, Float, Bool, Trigger)
NB_ENUM(engine::ClipChannel, Position, Rotation, EulerRotation, Scale)
NB_ENUM(engine::StateLoop, FromClip, Loop, Once)
NB_ENUM(engine::ConditionKind, BoolEquals, FloatGreater, FloatLess, TriggerSet)
NB_DECLARE_FIELDS(engine::AnimatorParameter)
NB_DECLARE_FIELDS(engine::VectorKey)
NB_DECLARE_FIELDS(engine::RotationKey)
NB_DECLARE_FIELDS(engine::ClipCurve)
NB_DECLARE_FIELDS(engine::AnimationEvent)
NB_DECLARE_FIELDS(engine::AnimationClip)
NB_DECLARE_FIELDS(engine::AnimatorState)
NB_DECLARE_FIELDS(engine::AnimatorCondition)
NB_DECLARE_FIELDS(engine::AnimatorTransition)
NB_DECLARE_FIELDS(engine::AnimatorController)
