/*
 * Plays an animator controller's clips on an object and its children. Setting a controller
 * validates it and turns its names into indices; binding, which waits until the component is
 * created, resolves curve targets and event receivers. In each frame the system steps the active
 * animators: a step takes at most one transition, advances the time, fires the events passed and
 * then applies the pose. Time is counted in passes of the clip, so 1.5 is halfway through the
 * second. Event calls may change the state or controller in the middle of a step, which a
 * generation counter detects.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/io/log.h"

namespace engine {

NB_DEFINE_COMPONENT(Animator)

namespace {

// The variant's alternatives are declared in ArgKind order.
ArgKind KindOfArg(const MethodArg& arg) {
    return static_cast<ArgKind>(arg.index());
}

// An int argument is accepted by a float method but not the reverse: an event giving 2 fits a
// float method, while one giving 2.5 does not fit an int method.
bool Accepts(ArgKind method, ArgKind given) {
    return method == given || (method == ArgKind::Float && given == ArgKind::Int);
}

std::string Where(std::string_view list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// Needs at least one key and keys in time order, both of which the controller check ensures.
// Outside the key range the first or last value is held.
Vec3 Sample(const std::vector<VectorKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two returns above guarantee that it exists and has a
    // predecessor, and a.time <= t < b.time keeps the divisor above zero even where keys share a
    // time. With keys at 1 and 3, t = 1.5 gives a weight of 0.5 / 2 = 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const VectorKey& k) { return time < k.time; });
    const VectorKey& a = *(next - 1);
    const VectorKey& b = *next;
    return glm::mix(a.value, b.value, (t - a.time) / (b.time - a.time));
}

Quat Sample(const std::vector<RotationKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const RotationKey& k) { return time < k.time; });
    const RotationKey& a = *(next - 1);
    const RotationKey& b = *next;
    return Slerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

} // namespace

// ---- Controller set-up ----

Result<void> Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The old controller is dropped before the new one is looked at, so after a failure the
    // animator has none. Passing null is the way to clear it, and the failure paths of binding use
    // that.
    controller_.reset();
    parameters_.clear();
    states_.clear();
    transitions_.clear();
    clips_.clear();
    bound_ = false;
    current_ = -1;
    elapsed_ = 0;
    entering_ = false;
    // Tells a Step or FireEvents that is still running further up the stack that its references
    // into the cleared vectors are no longer usable.
    ++generation_;
    if (!controller) return {};

    if (auto check = ValidateAnimatorController(*controller); !check) {
        LogContentError(check.error());
        return check;
    }
    controller_ = std::move(controller);
    const AnimatorController& c = *controller_;

    for (const auto& p : c.parameters)
        parameters_.push_back({p.kind, p.defaultFloat, p.defaultBool});

    // Returns -1 for an unknown name. The check above has made sure that the names looked up below
    // exist, so -1 in a transition's from can stand for any state.
    auto stateIndex = [&c](std::string_view name) {
        for (std::size_t i = 0; i < c.states.size(); ++i)
            if (c.states[i].name == name) return static_cast<int>(i);
        return -1;
    };
    for (const auto& s : c.states) {
        StateData d;
        for (std::size_t i = 0; i < c.clips.size(); ++i)
            if (!s.clip.empty() && c.clips[i].name == s.clip) d.clip = static_cast<int>(i);
        // Looked up without a report, since the check has already required an existing float
        // parameter.
        if (!s.speedParameter.empty())
            d.speedParameter = FindParameter(s.speedParameter, AnimatorParameterKind::Float, false);
        const bool clipLoops = d.clip >= 0 && c.clips[d.clip].loop;
        // The state's own setting wins, and the clip's flag counts only for FromClip. A state
        // without a clip therefore loops only if it says so itself.
        d.loop = s.loop == StateLoop::Loop || (s.loop == StateLoop::FromClip && clipLoops);
        states_.push_back(d);
    }
    for (const auto& t : c.transitions) {
        TransitionData d;
        d.from = t.fromAnyState ? -1 : stateIndex(t.from);
        d.to = stateIndex(t.to);
        d.hasExitTime = t.hasExitTime;
        d.exitTime = t.exitTime;
        d.canTransitionToSelf = t.canTransitionToSelf;
        for (const auto& cond : t.conditions) {
            // This search has no end test: it relies on validation having rejected conditions that
            // name an unknown parameter.
            int p = 0;
            while (c.parameters[p].name != cond.parameter)
                ++p;
            d.conditions.push_back({cond.kind, p, cond.threshold, cond.value});
        }
        transitions_.push_back(std::move(d));
    }
    // An empty default means the first state, which exists because a controller without states
    // fails validation.
    Enter(c.defaultState.empty() ? 0 : stateIndex(c.defaultState));

    // Before creation, binding is left to OnCreate; bound_ stays false until then and Step does
    // nothing. The error lives in the local result, so it survives the nested call that clears the
    // controller.
    if (created_) {
        if (auto bound = Bind(); !bound) {
            LogContentError(bound.error());
            (void)SetController(nullptr);
            return bound;
        }
    }
    return {};
}

// Resolves child paths and method names to references once, so that playback needs no lookup by
// path for its targets. The result is built in a local vector and published only at the end, so a
// failure leaves clips_ and bound_ as they were. Children or components added afterwards are not
// picked up until it runs again.
Result<void> Animator::Bind() {
    const AnimatorController& c = *controller_;
    auto fail = [&](std::string path, std::string message) {
        ContentError e;
        e.file = c.SourceName();
        e.jsonPath = std::move(path);
        e.message = std::move(message);
        return Result<void>(std::move(e));
    };
    const std::string& objectName = gameObject().name();
    std::vector<ClipData> clips(c.clips.size());
    for (std::size_t i = 0; i < c.clips.size(); ++i) {
        const AnimationClip& clip = c.clips[i];
        for (std::size_t j = 0; j < clip.curves.size(); ++j) {
            const std::string& path = clip.curves[j].path;
            // An empty path targets the animator's own transform. One target is pushed per curve,
            // which keeps targets parallel to the clip's curves for ApplyPose.
            Transform* target = path.empty() ? &transform() : transform().Find(path);
            if (!target)
                return fail(Where("clips", i) + "." + Where("curves", j) + ".path",
                            "object \"" + objectName + "\" has no child at \"" + path +
                                "\"; fix the path or the object's children");
            clips[i].targets.emplace_back(target);
        }
        for (std::size_t j = 0; j < clip.events.size(); ++j) {
            const AnimationEvent& ev = clip.events[j];
            EventData d;
            // Event times become fractions of a pass: 0.5 s in a 2 s clip gives 0.25. Validation
            // guarantees a duration above zero and a result between 0 and 1.
            d.at = static_cast<double>(ev.time) / static_cast<double>(clip.duration);
            // Sorting below moves the entries, so the position in the clip's own list is kept to
            // find the function and argument again.
            d.index = j;
            const std::string path = Where("clips", i) + "." + Where("events", j);
            // Several components may have the method, and they are then called in component order.
            // One whose argument type does not fit fails the whole binding, even if another would
            // accept it.
            for (const auto& comp : gameObject().components()) {
                if (comp->IsDestroyRequested()) continue;
                const MethodEntry* m = comp->GetType().FindMethod(ev.function);
                if (!m) continue;
                if (!Accepts(m->arg, KindOfArg(ev.argument)))
                    return fail(path + ".argument",
                                "method \"" + ev.function + "\" of " + comp->GetType().name +
                                    " takes " + ArgKindName(m->arg) + " but the event gives " +
                                    ArgKindName(KindOfArg(ev.argument)));
                d.receivers.emplace_back(comp.get());
            }
            if (d.receivers.empty())
                return fail(path + ".function", "no component on object \"" + objectName +
                                                    "\" has a method named \"" + ev.function +
                                                    "\"; add it to a method table or rename "
                                                    "the event");
            clips[i].events.push_back(std::move(d));
        }
        // FireEvents stops at the first event that lies too late, so order matters. The stable
        // sort keeps events with equal times in the order in which the clip lists them.
        std::stable_sort(clips[i].events.begin(), clips[i].events.end(),
                         [](const EventData& a, const EventData& b) { return a.at < b.at; });
    }
    clips_ = std::move(clips);
    bound_ = true;
    return {};
}

void Animator::OnCreate() {
    created_ = true;
    runtime().Service<AnimatorSystem>().Add(*this);
    if (controller_) {
        if (auto bound = Bind(); !bound) {
            LogContentError(bound.error());
            (void)SetController(nullptr);
        }
    }
}

// ---- Parameters ----

int Animator::FindParameter(std::string_view name, AnimatorParameterKind kind, bool report) const {
    // A lookup for a bool also accepts a trigger, which lets GetBool read one; SetBool turns it
    // away itself. The index is shared by the controller's parameter list and parameters_, which
    // are filled in the same order.
    if (controller_) {
        const auto& params = controller_->parameters;
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (params[i].name != name) continue;
            const bool fits =
                params[i].kind == kind || (kind == AnimatorParameterKind::Bool &&
                                           params[i].kind == AnimatorParameterKind::Trigger);
            if (fits) return static_cast<int>(i);
            // emplace reports true only for a name not yet in the set, so a call repeated in each
            // frame warns once. The set is shared with the other warnings about parameter names.
            if (report && warnedNames_.emplace(name).second)
                Log::Warning("Animator on \"" + gameObject().name() + "\": parameter \"" +
                             std::string(name) + "\" is a " + ParameterKindName(params[i].kind) +
                             ", not a " + ParameterKindName(kind) + "; the call is ignored");
            return -1;
        }
    }
    if (report && warnedNames_.emplace(name).second)
        Log::Warning("Animator on \"" + gameObject().name() + "\": " +
                     (controller_
                          ? "the controller \"" + controller_->SourceName() + "\" has no " +
                                ParameterKindName(kind) + " parameter \"" + std::string(name) + "\""
                          : "no controller is set, so parameter \"" + std::string(name) +
                                "\" does not exist") +
                     "; the call is ignored");
    return -1;
}

bool Animator::SetFloat(std::string_view name, float value) {
    const int p = FindParameter(name, AnimatorParameterKind::Float, true);
    if (p < 0) return false;
    parameters_[p].number = value;
    return true;
}

bool Animator::SetBool(std::string_view name, bool value) {
    const int p = FindParameter(name, AnimatorParameterKind::Bool, true);
    if (p < 0 || parameters_[p].kind != AnimatorParameterKind::Bool) {
        if (p >= 0 && warnedNames_.emplace(name).second)
            Log::Warning("Animator on \"" + gameObject().name() + "\": parameter \"" +
                         std::string(name) + "\" is a trigger; use SetTrigger");
        return false;
    }
    parameters_[p].flag = value;
    return true;
}

bool Animator::SetTrigger(std::string_view name) {
    const int p = FindParameter(name, AnimatorParameterKind::Trigger, true);
    if (p < 0) return false;
    // The flag stays set until a transition that tests it fires or ResetTrigger clears it, so a
    // trigger set before its transition is possible is not lost.
    parameters_[p].flag = true;
    return true;
}

bool Animator::ResetTrigger(std::string_view name) {
    const int p = FindParameter(name, AnimatorParameterKind::Trigger, true);
    if (p < 0) return false;
    parameters_[p].flag = false;
    return true;
}

float Animator::GetFloat(std::string_view name) const {
    const int p = FindParameter(name, AnimatorParameterKind::Float, true);
    return p < 0 ? 0.0f : parameters_[p].number;
}

bool Animator::GetBool(std::string_view name) const {
    const int p = FindParameter(name, AnimatorParameterKind::Bool, true);
    return p >= 0 && parameters_[p].flag;
}

// ---- States ----

bool Animator::Play(std::string_view state) {
    if (controller_)
        for (std::size_t i = 0; i < controller_->states.size(); ++i)
            if (controller_->states[i].name == state) {
                Enter(static_cast<int>(i));
                return true;
            }
    Log::Warning("Animator on \"" + gameObject().name() + "\": no state named \"" +
                 std::string(state) + "\" to play; the call is ignored");
    return false;
}

const std::string& Animator::CurrentStateName() const {
    // Static, because a reference is returned. The other branch refers into the controller, so
    // that reference lasts only as long as the controller does.
    static const std::string kNone;
    return current_ < 0 ? kNone : controller_->states[current_].name;
}

// Also restarts a state that is already current. The new generation makes a step in progress stop,
// and entering_ lets events at time 0 fire in the next step.
void Animator::Enter(int state) {
    current_ = state;
    elapsed_ = 0;
    entering_ = true;
    ++generation_;
}

// An empty list holds, which leaves the exit time, if there is one, as the only gate. The negated
// comparisons make a parameter that is not a number fail both float tests.
bool Animator::ConditionsHold(const TransitionData& t) const {
    for (const ConditionData& c : t.conditions) {
        const ParameterValue& v = parameters_[c.parameter];
        switch (c.kind) {
        case ConditionKind::BoolEquals:
            if (v.flag != c.value) return false;
            break;
        case ConditionKind::FloatGreater:
            if (!(v.number > c.threshold)) return false;
            break;
        case ConditionKind::FloatLess:
            if (!(v.number < c.threshold)) return false;
            break;
        case ConditionKind::TriggerSet:
            if (!v.flag) return false;
            break;
        }
    }
    return true;
}

bool Animator::TryTransition() {
    // Transitions from any state take priority over those of the current state; within each group
    // the first that fits, in declared order, wins.
    for (const bool anyState : {true, false}) {
        for (const TransitionData& t : transitions_) {
            if (anyState ? t.from != -1 : t.from != current_) continue;
            if (anyState && t.to == current_ && !t.canTransitionToSelf) continue;
            // Exit time is in passes since the state was entered: 0.9 opens near the end of the
            // first pass, 1.5 in the middle of the second.
            if (t.hasExitTime && elapsed_ < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            // Triggers are used up only by the transition that fires. One that fails on another
            // condition leaves them set for later steps.
            for (const ConditionData& c : t.conditions)
                if (c.kind == ConditionKind::TriggerSet) parameters_[c.parameter].flag = false;
            // Enter changes current_ and the loop compares against it, so the method has to return
            // at once. This also limits a step to one transition.
            Enter(t.to);
            return true;
        }
    }
    return false;
}

// ---- Playback ----

void Animator::Step(float deltaTime) {
    if (!bound_ || current_ < 0) return;
    TryTransition();
    const StateData& state = states_[current_];
    const bool first = entering_;
    // Cleared before events fire: a handler that calls Play sets it again, and clearing it later
    // would lose the new state's events at time 0.
    entering_ = false;
    if (state.clip < 0) {
        elapsed_ = 1; // nothing to play: finished at once
        return;
    }
    const AnimationClip& clip = controller_->clips[state.clip];
    double rate = controller_->states[current_].speed;
    if (state.speedParameter >= 0) rate *= parameters_[state.speedParameter].number;
    if (!(rate > 0)) rate = 0; // negative or not a number: hold still
    double delta = static_cast<double>(deltaTime) * rate / static_cast<double>(clip.duration);
    // Catches what is left, such as a negative frame time or infinity times zero, which is not a
    // number.
    if (!(delta >= 0)) delta = 0;
    // Also catches infinity. The cap bounds the number of passes that FireEvents has to walk. As
    // an example of the normal case, 0.5 s at rate 2 in a 4 s clip advances 0.25 passes.
    if (!(delta <= kMaxPassesPerStep)) {
        delta = kMaxPassesPerStep;
        if (!warnedSpeed_) {
            warnedSpeed_ = true;
            Log::Warning("Animator on \"" + gameObject().name() + "\": state \"" +
                         CurrentStateName() + "\" would play its clip more than " +
                         std::to_string(static_cast<int>(kMaxPassesPerStep)) +
                         " times in one frame; check its speed and speed parameter");
        }
    }
    const double from = elapsed_;
    const double to = from + delta;
    // Stored before the events fire, so that a handler's Play, which resets it to 0, is not
    // overwritten. It is not clamped for a clip that does not loop, so exit times above 1 can
    // still be reached.
    elapsed_ = to;
    const unsigned generation = generation_;
    FireEvents(clips_[state.clip], from, first, to, state.loop);
    if (generation != generation_) return; // an event changed the state; it plays next step
    // For a looping 4 s clip, 2.25 passes give 0.25, or 1 s into the clip. Without looping the
    // pose stays at the clip's end.
    const double pass = state.loop ? to - std::floor(to) : std::min(to, 1.0);
    ApplyPose(state.clip, pass * clip.duration);
}

// Fires the events after from and up to and including to. The start is excluded because the step
// that ended there has already fired it; includeFrom is set for a state's first step, so that
// events at 0 are not missed.
void Animator::FireEvents(const ClipData& clip, double from, bool includeFrom, double to,
                          bool loop) {
    if (clip.events.empty()) return;
    const double last = loop ? to : std::min(to, 1.0);
    if (last < from) return;
    // Pass k holds the event times k + at, at in [0, 1]; the end of pass k - 1 can coincide
    // with `from`, so start one pass early.
    const double firstPass = loop ? std::max(0.0, std::floor(from) - 1) : 0;
    // Going from 1.9 to 2.3 in a loop walks passes 0 to 2: an event at 0.2 is skipped at 0.2 and
    // 1.2 and fires at 2.2.
    const double lastPass = loop ? std::floor(last) : 0;
    // The clip's index is recovered by pointer difference, so the argument must be an element of
    // clips_, which runs parallel to the controller's clips.
    const std::vector<AnimationEvent>& events = controller_->clips[&clip - clips_.data()].events;
    const unsigned generation = generation_;
    for (double k = firstPass; k <= lastPass; ++k) {
        for (const EventData& ev : clip.events) {
            const double at = k + ev.at;
            if (at > last) break;
            if (at < from || (at == from && !includeFrom)) continue;
            const AnimationEvent& def = events[ev.index];
            for (std::size_t r = 0; r < ev.receivers.size(); ++r) {
                if (Component* target = ev.receivers[r].Get())
                    target->CallMethod(def.function, def.argument);
                // Must come before any further use of ev or clip: a handler that set another
                // controller has emptied clips_. The remaining receivers and events are dropped as
                // well.
                if (generation != generation_) return; // the call changed state or controller
            }
        }
    }
}

void Animator::ApplyPose(int clipIndex, double clipTime) {
    const AnimationClip& clip = controller_->clips[clipIndex];
    const ClipData& data = clips_[clipIndex];
    const float t = static_cast<float>(clipTime);
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        Transform* node = data.targets[i].Get();
        // A target that no longer exists is skipped, and the other curves still play.
        if (!node) continue;
        const ClipCurve& curve = clip.curves[i];
        switch (curve.channel) {
        case ClipChannel::Position:
            node->SetLocalPosition(Sample(curve.vectorKeys, t));
            break;
        case ClipChannel::Rotation:
            // Normalised because the keys come from data and need not have unit length.
            node->SetBaseLocalRotation(glm::normalize(Sample(curve.rotationKeys, t)));
            break;
        case ClipChannel::EulerRotation:
            node->SetBaseLocalRotation(EulerToQuat(Sample(curve.vectorKeys, t)));
            break;
        case ClipChannel::Scale:
            node->SetLocalScale(Sample(curve.vectorKeys, t));
            break;
        }
    }
}

// ---- The frame phase ----

AnimatorSystem::AnimatorSystem(Runtime& runtime) : runtime_(runtime) {
    runtime_.AddSystem(FramePhase::Animators, *this);
}

AnimatorSystem::~AnimatorSystem() {
    runtime_.RemoveSystem(*this);
}

void AnimatorSystem::Add(Animator& animator) {
    animators_.emplace_back(animator);
}

std::size_t AnimatorSystem::Count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](const Ref<Animator>& a) { return bool(a); }));
}

void AnimatorSystem::Step(Runtime& runtime) {
    const float dt = runtime.time().deltaTime;
    // Animators created during this phase (by an event) start with the next frame.
    const std::size_t count = animators_.size();
    // Loops by index because an event may create an animator, and Add can then reallocate the
    // vector. Dead references are removed only after the loop, so positions do not shift while it
    // runs.
    for (std::size_t i = 0; i < count; ++i)
        if (Animator* a = animators_[i].Get())
            if (a->IsActiveAndEnabled()) a->Step(dt);
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

} // namespace engine
