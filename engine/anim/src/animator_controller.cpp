/*
 * Checks that an animator controller is consistent before it is played or accepted as data. One
 * pass goes through parameters, clips, states and transitions, testing names, number ranges and
 * the references between them. The first problem found is returned as an error with the source
 * name, a JSON path and a message. Playback relies on these rules and does not repeat them: it
 * divides by the clip duration and looks names up without expecting a miss.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>
#include <set>
#include <string_view>

namespace engine {

namespace {

// Builds one path element: At("clips", 0) gives "clips[0]", and with the field "name" it gives
// "clips[0].name". ReaderAt parses this form, so the two must change together.
std::string At(std::string_view list, std::size_t index, std::string_view field = {}) {
    std::string s(list);
    s += '[';
    s += std::to_string(index);
    s += ']';
    if (!field.empty()) {
        s += '.';
        s += field;
    }
    return s;
}

// Made for a single check: it holds the controller by reference and keeps its failure state, so it
// must not outlive the controller or be run twice.
class Checker {
public:
    explicit Checker(const AnimatorController& c) : c_(c) {}

    Result<void> Run() {
        // The order decides which problem is reported when there are several, because the first
        // one wins.
        CheckParameters();
        CheckClips();
        CheckStates();
        CheckTransitions();
        if (failed_) return error_;
        return {};
    }

private:
    // Records the first failure and ignores later ones. It does not stop the caller, so the checks
    // carry on after a failure and must still avoid using what they failed to find.
    void Fail(std::string path, std::string message) {
        if (failed_) return;
        failed_ = true;
        error_.file = c_.SourceName();
        error_.jsonPath = std::move(path);
        error_.message = std::move(message);
    }

    const AnimatorParameter* Parameter(std::string_view name) const {
        for (const auto& p : c_.parameters)
            if (p.name == name) return &p;
        return nullptr;
    }
    bool HasClip(std::string_view name) const {
        for (const auto& clip : c_.clips)
            if (clip.name == name) return true;
        return false;
    }
    bool HasState(std::string_view name) const {
        for (const auto& s : c_.states)
            if (s.name == name) return true;
        return false;
    }

    void CheckParameters() {
        // The views point into the controller's own names, which do not change during the check.
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < c_.parameters.size(); ++i) {
            const auto& p = c_.parameters[i];
            if (p.name.empty()) Fail(At("parameters", i, "name"), "a parameter needs a name");
            // insert reports false for a name already present, so the error points at the later of
            // the two entries.
            if (!seen.insert(p.name).second)
                Fail(At("parameters", i, "name"),
                     "parameter " + Quoted(p.name) + " is declared twice; rename one");
            if (!std::isfinite(p.defaultFloat))
                Fail(At("parameters", i, "defaultFloat"), "the default must be a finite number");
        }
    }

    template <class Key>
    void CheckKeys(const std::vector<Key>& keys, const std::string& path, float duration) {
        // Sampling reads the first and last key without testing for an empty list, so a curve
        // without keys has to be refused here.
        if (keys.empty()) Fail(path, "a curve needs at least one key");
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const float t = keys[k].time;
            // A time that is not a number would pass both range comparisons, hence the separate
            // finite test. Both ends of the clip are allowed.
            if (!std::isfinite(t) || t < 0 || t > duration)
                Fail(At(path, k, "time"), "key time must lie between 0 and the clip's duration");
            // Equal times are allowed and make a jump: 0, 1, 1 passes, while 0, 1, 0.5 fails at
            // index 2. Sampling searches the keys by time and needs this order.
            if (k > 0 && t < keys[k - 1].time)
                Fail(At(path, k, "time"), "keys must be in time order");
        }
    }

    void CheckClips() {
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < c_.clips.size(); ++i) {
            const auto& clip = c_.clips[i];
            if (clip.name.empty()) Fail(At("clips", i, "name"), "a clip needs a name");
            if (!seen.insert(clip.name).second)
                Fail(At("clips", i, "name"),
                     "clip " + Quoted(clip.name) + " is declared twice; rename one");
            // Zero is refused because event times and the playback advance are divided by the
            // duration.
            if (!std::isfinite(clip.duration) || clip.duration <= 0)
                Fail(At("clips", i, "duration"),
                     "the duration must be a number of seconds above 0");
            for (std::size_t j = 0; j < clip.curves.size(); ++j) {
                const auto& curve = clip.curves[j];
                const std::string path = At("clips", i) + "." + At("curves", j);
                // The channel decides which of the two key lists is used. Keys in the other list
                // are an error, since playback would ignore them without a word.
                if (curve.channel == ClipChannel::Rotation) {
                    if (!curve.vectorKeys.empty())
                        Fail(path + ".vectorKeys", "a quaternion rotation curve uses rotationKeys");
                    CheckKeys(curve.rotationKeys, path + ".rotationKeys", clip.duration);
                } else {
                    if (!curve.rotationKeys.empty())
                        Fail(path + ".rotationKeys", "only a quaternion rotation curve uses "
                                                     "rotationKeys; this one uses vectorKeys");
                    CheckKeys(curve.vectorKeys, path + ".vectorKeys", clip.duration);
                }
            }
            for (std::size_t j = 0; j < clip.events.size(); ++j) {
                const auto& ev = clip.events[j];
                const std::string path = At("clips", i) + "." + At("events", j);
                // Unlike curve keys, events may be listed in any order, because the animator sorts
                // them when it binds.
                if (!std::isfinite(ev.time) || ev.time < 0 || ev.time > clip.duration)
                    Fail(path + ".time", "event time must lie between 0 and the clip's duration");
                if (ev.function.empty())
                    Fail(path + ".function", "an event needs the name of the method it calls");
            }
        }
    }

    void CheckStates() {
        if (c_.states.empty()) Fail("states", "a controller needs at least one state");
        std::set<std::string_view> seen;
        for (std::size_t i = 0; i < c_.states.size(); ++i) {
            const auto& s = c_.states[i];
            if (s.name.empty()) Fail(At("states", i, "name"), "a state needs a name");
            if (!seen.insert(s.name).second)
                Fail(At("states", i, "name"),
                     "state " + Quoted(s.name) + " is declared twice; rename one");
            // An empty clip name is valid and gives a state that plays nothing and counts as
            // finished after one step.
            if (!s.clip.empty() && !HasClip(s.clip))
                Fail(At("states", i, "clip"), "there is no clip named " + Quoted(s.clip));
            // A speed of 0 is allowed and holds the clip still; playing backwards is not
            // supported.
            if (!std::isfinite(s.speed) || s.speed < 0)
                Fail(At("states", i, "speed"), "the speed must be a number of 0 or more");
            if (!s.speedParameter.empty()) {
                const AnimatorParameter* p = Parameter(s.speedParameter);
                if (!p)
                    Fail(At("states", i, "speedParameter"),
                         "there is no parameter named " + Quoted(s.speedParameter));
                else if (p->kind != AnimatorParameterKind::Float)
                    Fail(At("states", i, "speedParameter"),
                         "parameter " + Quoted(s.speedParameter) + " is a " +
                             ParameterKindName(p->kind) + "; a speed multiplier must be a float");
            }
        }
        // An empty name is accepted, and the animator then starts in the first state.
        if (!c_.defaultState.empty() && !HasState(c_.defaultState))
            Fail("defaultState", "there is no state named " + Quoted(c_.defaultState));
    }

    void CheckTransitions() {
        for (std::size_t i = 0; i < c_.transitions.size(); ++i) {
            const auto& t = c_.transitions[i];
            // For a transition from any state the from name is neither checked nor used.
            if (!t.fromAnyState && !HasState(t.from))
                Fail(At("transitions", i, "from"), "there is no state named " + Quoted(t.from));
            if (!HasState(t.to))
                Fail(At("transitions", i, "to"), "there is no state named " + Quoted(t.to));
            // There is no upper limit of 1, since the time counts passes: 2.5 means halfway
            // through the third.
            if (!std::isfinite(t.exitTime) || t.exitTime < 0)
                Fail(At("transitions", i, "exitTime"),
                     "the exit time must be a number of 0 or more");
            if (t.fromAnyState && t.conditions.empty())
                Fail(At("transitions", i, "conditions"),
                     "a transition from any state needs at least one condition, or it would fire "
                     "on every step");
            for (std::size_t j = 0; j < t.conditions.size(); ++j) {
                const auto& cond = t.conditions[j];
                const std::string path = At("transitions", i) + "." + At("conditions", j);
                const AnimatorParameter* p = Parameter(cond.parameter);
                if (!p) {
                    Fail(path + ".parameter",
                         "there is no parameter named " + Quoted(cond.parameter));
                    // The checks below read the parameter, so they have to be skipped when there
                    // is none; Fail alone does not leave the loop.
                    continue;
                }
                // Float stands for both comparisons, greater and less. The kind must match
                // exactly, so a BoolEquals condition on a trigger is refused, although
                // Animator::GetBool can read one.
                AnimatorParameterKind want = AnimatorParameterKind::Float;
                if (cond.kind == ConditionKind::BoolEquals) want = AnimatorParameterKind::Bool;
                if (cond.kind == ConditionKind::TriggerSet) want = AnimatorParameterKind::Trigger;
                if (p->kind != want)
                    Fail(path + ".parameter", "parameter " + Quoted(cond.parameter) + " is a " +
                                                  ParameterKindName(p->kind) +
                                                  "; this condition needs a " +
                                                  ParameterKindName(want));
                // Tested for any kind of condition, even those that do not compare with the
                // threshold.
                if (!std::isfinite(cond.threshold))
                    Fail(path + ".threshold", "the threshold must be a finite number");
            }
        }
    }

    const AnimatorController& c_;
    ContentError error_;
    bool failed_ = false;
};

} // namespace

Result<void> ValidateAnimatorController(const AnimatorController& controller) {
    return Checker(controller).Run();
}

const char* ParameterKindName(AnimatorParameterKind kind) {
    switch (kind) {
    case AnimatorParameterKind::Float:
        return "float";
    case AnimatorParameterKind::Bool:
        return "bool";
    case AnimatorParameterKind::Trigger:
        return "trigger";
    }
    // Reached only by a value outside the enumerators, so that messages still get a valid string.
    return "?";
}

} // namespace engine
