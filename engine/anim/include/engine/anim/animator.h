#pragma once
// The animator: plays an AnimatorController on its object.
//
// Each step (once per frame in the animators phase, scaled time) first takes at most one
// transition — any-state transitions before those of the playing state, each list in authored
// order — using the parameter values as they are at that moment, so a parameter set during a
// frame takes effect at the animator's next step; the transition consumes the triggers in its
// conditions. Then the playing state advances by deltaTime * speed * multiplier, fires the
// animation events whose time it passed and writes the clip's pose into the local transforms
// of the object and its children.
//
// Normalized time is kept unwrapped in double (2.25 = a quarter into the third pass), and every
// event fires exactly once per pass of its time, in time order, however many events or whole
// loops one step covers: a step covers the normalized interval (previous, new], and the first
// step of a state also covers 0 itself. A step never covers more than kMaxPassesPerStep passes
// (an absurd speed multiplier logs one warning and is held to that).
//
// Rotation keys write the node's base rotation, so additive rotate-by tweens on the same node
// still add on top. A curve whose node was destroyed is skipped.
//
// The controller is checked when it is set (ValidateAnimatorController) and bound to the object
// in the creation step (or at once when set later): child paths must exist, and every event's
// method must be in the method table of a component of this object (the event then calls it on
// each such component). A controller that fails either check is refused, and the error logged.
// Parameters work from the moment the controller is set, also before the creation step.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class Animator : public Component {
    NB_COMPONENT(Animator, Component)
public:
    /// Upper bound on the clip passes one step may cover.
    static constexpr double kMaxPassesPerStep = 1000;

    /// Plays `controller` (shared, read-only) from its default state with default parameters.
    /// Returns the first content problem (and logs it) and then keeps no controller.
    Result<void> SetController(std::shared_ptr<const AnimatorController> controller);
    /// The controller being played, or null.
    const AnimatorController* controller() const { return controller_.get(); }
    /// True once the controller is bound to the object and steps play it.
    bool IsBound() const { return bound_; }

    // Parameters. A name the controller lacks, or of another kind, logs one warning per name
    // and is ignored (false / 0 returned).
    /// Sets a float parameter.
    bool SetFloat(std::string_view name, float value);
    /// Sets a bool parameter.
    bool SetBool(std::string_view name, bool value);
    /// Sets a trigger; it stays set until a transition consumes it or ResetTrigger.
    bool SetTrigger(std::string_view name);
    /// Clears a trigger.
    bool ResetTrigger(std::string_view name);
    /// A float parameter's value.
    float GetFloat(std::string_view name) const;
    /// A bool parameter's value, or whether a trigger is set.
    bool GetBool(std::string_view name) const;

    /// Switches to `state` at once, from normalized time 0 (its events at 0 fire on the next
    /// step). Returns false and logs a warning for an unknown state.
    bool Play(std::string_view state);
    /// Name of the playing state ("" without a controller).
    const std::string& CurrentStateName() const;
    /// Unwrapped normalized time of the playing state (passes of its clip so far).
    double NormalizedTime() const { return elapsed_; }

    /// Advances by `deltaTime` seconds; the animators phase calls this every frame.
    void Step(float deltaTime);

protected:
    void OnCreate() override;

private:
    struct ParameterValue {
        AnimatorParameterKind kind;
        float number = 0;
        bool flag = false;
    };
    struct StateData {
        int clip = -1;           // index into controller clips, -1 for none
        int speedParameter = -1; // index into parameters, -1 for none
        bool loop = false;
    };
    struct ConditionData {
        ConditionKind kind;
        int parameter;
        float threshold;
        bool value;
    };
    struct TransitionData {
        int from = -1; // -1: any state
        int to = 0;
        std::vector<ConditionData> conditions;
        bool hasExitTime = false;
        double exitTime = 1;
        bool canTransitionToSelf = false;
    };
    struct EventData {
        double at = 0;     // normalized time in [0, 1]
        std::size_t index; // into the clip's events
        std::vector<Ref<Component>> receivers;
    };
    struct ClipData {
        std::vector<Ref<Transform>> targets; // one per curve
        std::vector<EventData> events;       // by time, then authored order
    };

    int FindParameter(std::string_view name, AnimatorParameterKind kind, bool report) const;
    Result<void> Bind();
    void Enter(int state);
    bool TryTransition();
    bool ConditionsHold(const TransitionData& t) const;
    void FireEvents(const ClipData& clip, double from, bool includeFrom, double to, bool loop);
    void ApplyPose(int clip, double clipTime);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<ParameterValue> parameters_;
    std::vector<StateData> states_;
    std::vector<TransitionData> transitions_;
    std::vector<ClipData> clips_;
    bool created_ = false;
    bool bound_ = false;
    int current_ = -1;
    double elapsed_ = 0;
    bool entering_ = false;   // the next step is the state's first: it covers time 0
    unsigned generation_ = 0; // bumped by every state change, to notice one made by an event
    bool warnedSpeed_ = false;
    mutable std::set<std::string, std::less<>> warnedNames_;
};

/// Steps every animator of a runtime once per frame in the animators phase, in creation order.
/// Animators register themselves in their creation step; inactive or disabled ones are skipped.
class AnimatorSystem : public RuntimeService, public FrameSystem {
public:
    explicit AnimatorSystem(Runtime& runtime);
    ~AnimatorSystem() override;

    /// Adds an animator to the frame (it is dropped again once destroyed).
    void Add(Animator& animator);
    /// Number of animators currently registered (live ones).
    std::size_t Count() const;
    /// Steps every live, active and enabled animator by the frame's scaled delta time.
    void Step(Runtime& runtime) override;

private:
    Runtime& runtime_;
    std::vector<Ref<Animator>> animators_;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::Animator)
