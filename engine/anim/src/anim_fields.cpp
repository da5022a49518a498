// Field tables of paths, animators and animator controllers (a data asset type with its
// parameters, clips, curves, events, states and transitions).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/path_component.h"
#include "engine/io/accessor_fields.h"

namespace engine {
namespace {

/// An animation event's argument: absent or null for none, else a boolean, a number (an
/// integer stays an int, which also reaches float methods) or a string.
struct MethodArgCodec {
    // Parsing and storing are separate steps: the value is captured by copy in the returned
    // setter, which writes it to the event when it is run with a build context. Bad input has to
    // be reported here, because the setter itself has no way to fail.
    static Result<Setter<MethodArg>> Read(const JsonReader& r, ReadContext&) {
        MethodArg arg;
        const JsonValue* v = r.Value();
        if (!v) return r.Error("expected an event argument");
        switch (v->Kind()) {
        // Leaves arg default-constructed, so null reads the same as an argument that was never
        // set.
        case JsonKind::Null:
            break;
        case JsonKind::Bool:
            arg = v->AsBool();
            break;
        case JsonKind::Int:
            arg = static_cast<int>(v->AsInt());
            break;
        case JsonKind::Float: {
            auto f = r.Float();
            if (!f) return f.error();
            arg = f.value();
            break;
        }
        case JsonKind::String:
            arg = v->AsString();
            break;
        default:
            return r.Error("an event argument is a boolean, a number, a string or null, found " +
                           std::string(JsonKindName(v->Kind())));
        }
        return Setter<MethodArg>([arg](MethodArg& out, const BuildContext&) { out = arg; });
    }
    // get_if matches the exact alternative held, so a value keeps its JSON type on a round trip:
    // an int 2 is written as the integer 2, not as a float. An argument holding none of the four
    // types falls through to an empty JsonOut.
    static JsonOut Write(const MethodArg& arg, const WriteContext&) {
        if (auto* b = std::get_if<bool>(&arg)) return JsonOut::Bool(*b);
        if (auto* i = std::get_if<int>(&arg)) return JsonOut::Int(*i);
        if (auto* f = std::get_if<float>(&arg)) return JsonOut::Float(*f);
        if (auto* s = std::get_if<std::string>(&arg)) return JsonOut::String(*s);
        return JsonOut();
    }
};

MethodArg EventArgument(const AnimationEvent& e) {
    return e.argument;
}
void SetEventArgument(AnimationEvent& e, const MethodArg& arg, const BuildContext&) {
    e.argument = arg;
}

using ControllerPtr = std::shared_ptr<const AnimatorController>;
// The aliasing constructor with an empty owner yields a pointer that takes no share in the
// lifetime. It is valid only while the animator keeps this controller, so use it at once and don't
// store it.
ControllerPtr Controller(const Animator& animator) {
    // A non-owning view of the animator's controller, for writing its asset path.
    return ControllerPtr(ControllerPtr(), animator.controller());
}
void SetController(Animator& animator, const ControllerPtr& controller, const BuildContext&) {
    // A controller that does not fit the object is logged by the animator and left unset.
    (void)animator.SetController(controller);
}
std::string CurrentState(const Animator& animator) {
    return animator.CurrentStateName();
}
float NormalizedTime(const Animator& animator) {
    // The animator counts in double; the dump narrows the value to float.
    return static_cast<float>(animator.NormalizedTime());
}
bool Bound(const Animator& animator) {
    return animator.IsBound();
}

bool PathValid(const PathComponent& path) {
    return path.Valid();
}
float PathLength(const PathComponent& path) {
    // An invalid path warns when its length is asked for; the dump shows it as 0 quietly.
    return path.Valid() ? path.Length() : 0.0f;
}

/// The reader at `path` ("transitions[2].conditions[0].parameter") below `fields`.
JsonReader ReaderAt(const JsonReader& fields, std::string_view path) {
    // Consumes the path from the front, one key or index per round. For
    // "transitions[2].conditions[0].parameter" it takes Field("transitions"), Index(2),
    // Field("conditions"), Index(0) and Field("parameter"), where no separator is left and the
    // loop ends.
    JsonReader r = fields;
    while (!path.empty()) {
        std::size_t end = path.find_first_of(".[");
        std::string_view key = path.substr(0, end);
        // The key is empty when the rest starts with a bracket, as in "[0][1]" after the first
        // index; there is no field to enter then.
        if (!key.empty()) r = r.Field(key);
        if (end == std::string_view::npos) break;
        if (path[end] == '[') {
            std::size_t close = path.find(']', end);
            // An unclosed bracket ends the walk, and the reader reached so far is returned.
            if (close == std::string_view::npos) break;
            // std::stoul throws on text that does not start with a number, so the brackets must
            // hold a decimal index, as the validator writes with std::to_string.
            r = r.Index(std::stoul(std::string(path.substr(end + 1, close - end - 1))));
            path.remove_prefix(close + 1);
            // The dot after a closing bracket is dropped here, so that the next round starts on
            // the key itself.
            if (!path.empty() && path.front() == '.') path.remove_prefix(1);
        } else {
            path.remove_prefix(end + 1);
        }
    }
    return r;
}

} // namespace

// Runs the same check as Animator::SetController, but raises the error through the reader found at
// the validator's jsonPath, so it is reported against the offending value in the data. That makes
// the path format a contract between the validator and ReaderAt.
Result<void> AnimatorController::ValidateData(const AnimatorController& controller,
                                              const JsonReader& fields) {
    auto ok = ValidateAnimatorController(controller);
    if (ok) return {};
    return ReaderAt(fields, ok.error().jsonPath).Error(ok.error().message);
}

} // namespace engine

// The two state entries are given a getter and no setter: they are derived from the path and are
// not input.
NB_FIELDS(engine::PathComponent, NB_FIELD(points), NB_FIELD(localSpace), NB_FIELD(closed),
          NB_ACCESSOR_STATE("valid", bool, &engine::PathValid),
          NB_ACCESSOR_STATE("length", float, &engine::PathLength))

NB_FIELDS(engine::Animator,
          NB_ACCESSOR_FIELD("controller", engine::ControllerPtr, &engine::Controller,
                            &engine::SetController),
          NB_ACCESSOR_STATE("currentState", std::string, &engine::CurrentState),
          NB_ACCESSOR_STATE("normalizedTime", float, &engine::NormalizedTime),
          NB_ACCESSOR_STATE("bound", bool, &engine::Bound))

NB_FIELDS(engine::AnimatorParameter, NB_FIELD(name), NB_FIELD(kind), NB_FIELD(defaultFloat),
          NB_FIELD(defaultBool))
NB_FIELDS(engine::VectorKey, NB_FIELD(time), NB_FIELD(value))
NB_FIELDS(engine::RotationKey, NB_FIELD(time), NB_FIELD(value))
NB_FIELDS(engine::ClipCurve, NB_FIELD(path), NB_FIELD(channel), NB_FIELD(vectorKeys),
          NB_FIELD(rotationKeys))
NB_FIELDS(
    engine::AnimationEvent, NB_FIELD(time), NB_FIELD(function),
    ::engine::AccessorField<engine::AnimationEvent, engine::MethodArg, &engine::EventArgument,
                            &engine::SetEventArgument, nullptr, engine::MethodArgCodec>("argument"))
NB_FIELDS(engine::AnimationClip, NB_FIELD(name), NB_FIELD(duration), NB_FIELD(loop),
          NB_FIELD(curves), NB_FIELD(events))
NB_FIELDS(engine::AnimatorState, NB_FIELD(name), NB_FIELD(clip), NB_FIELD(speed),
          NB_FIELD(speedParameter), NB_FIELD(loop))
NB_FIELDS(engine::AnimatorCondition, NB_FIELD(kind), NB_FIELD(parameter), NB_FIELD(threshold),
          NB_FIELD(value))
NB_FIELDS(engine::AnimatorTransition, NB_FIELD(from), NB_FIELD(fromAnyState), NB_FIELD(to),
          NB_FIELD(conditions), NB_FIELD(hasExitTime), NB_FIELD(exitTime),
          NB_FIELD(canTransitionToSelf))
NB_FIELDS(engine::AnimatorController, NB_FIELD(parameters), NB_FIELD(clips), NB_FIELD(states),
          NB_FIELD(transitions), NB_FIELD(defaultState))
