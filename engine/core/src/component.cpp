/*
 * Finds component methods by name in per-type tables chained to their base types, and forwards
 * delayed calls and routines to the runtime's two schedulers. Starting something by method name
 * goes through RequireMethod first, then checks whether the entry is a plain method or a routine,
 * since each kind has its own scheduler. Cancelling and querying pass the name on unresolved, so
 * an unknown name simply matches nothing. GameObject::Attach sets the object and runtime pointers
 * after construction, so a constructor cannot reach the scene or schedule anything.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace engine {

// Searches the type itself before its bases, so a derived entry hides a base entry of the same
// name.
const MethodEntry* ComponentType::FindMethod(std::string_view name) const {
    for (const ComponentType* t = this; t; t = t->base)
        for (const MethodEntry& m : t->methods)
            if (m.name == name) return &m;
    return nullptr;
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "none";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "string";
    }
    return "?";
}

const ComponentType& Component::StaticType() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = "Component";
        return t;
    }();
    return type;
}

Component::Component() : token_(MakeLifeToken()) {}

Component::~Component() {
    token_->alive = false;
}

Scene& Component::scene() const {
    return object_->scene();
}
Runtime& Component::runtime() const {
    return *runtime_;
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && created_ && object_->activeInHierarchy();
}

// A component that is not yet created, is already destroyed or sits on an inactive object only
// records the new value. The flag is stored before the hook runs, so a nested call with the same
// value returns at once.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!created_ || !object_->activeInHierarchy() || destroyed_) return;
    if (on)
        OnEnabled();
    else
        OnDisabled();
}

namespace {
const MethodEntry& RequireMethod(const Component& c, std::string_view method) {
    const MethodEntry* m = c.GetType().FindMethod(method);
    if (!m) {
        std::fprintf(stderr, "%s has no method named '%.*s'\n", c.GetType().name.c_str(),
                     static_cast<int>(method.size()), method.data());
    }
    NB_ASSERT(m, "unknown method name");
    return *m;
}

// The member pointer in MemberText's spelling ("... [with auto M = &Player::SetIsHolding]" or
// "... [M = &Player::SetIsHolding]"), or the whole text if it has another shape.
std::string_view MemberPointerText(std::string_view text) {
    const std::size_t at = text.find("M = ");
    if (at == std::string_view::npos) return text;
    std::string_view rest = text.substr(at + 4);
    // For "[with auto M = &Player::SetIsHolding]" this cuts at the bracket and leaves
    // "&Player::SetIsHolding". With no terminator, the search gives npos and the rest is kept
    // whole.
    return rest.substr(0, rest.find_first_of(";]"));
}
} // namespace

namespace detail {
// Matches by key, from the type up through its bases, to get the name the string-based calls take.
// The member text serves only the error message.
std::string_view TypedMethodName(const ComponentType& type, const void* key, const char* member) {
    for (const ComponentType* t = &type; t; t = t->base)
        for (const MethodEntry& m : t->methods)
            if (m.key == key) return m.name;
    const std::string_view text = MemberPointerText(member);
    std::fprintf(stderr, "%s has no method table entry for %.*s\n", type.name.c_str(),
                 static_cast<int>(text.size()), text.data());
    NB_ASSERT(false, "member not in the method table");
    return {};
}
} // namespace detail

// The final 0 is the period, which makes this a one-shot call. Even with no delay it runs in the
// next frame at the earliest.
void Component::CallLater(std::string_view method, double delay, MethodArg arg) {
    const MethodEntry& m = RequireMethod(*this, method);
    NB_ASSERT(!m.IsRoutine(), "a routine cannot be a delayed call");
    runtime_->calls().Schedule(*this, m, std::move(arg), runtime_->time().time,
                               runtime_->time().frameCount, delay, 0);
}

// The period must be positive because the scheduler reads 0 as one-shot. Due times advance from
// the previous due time, not from when the call ran: delay 1 and period 0.5 give 1, 1.5 and 2
// seconds from now, unless the catch-up limit steps in.
void Component::CallRepeating(std::string_view method, double delay, double period, MethodArg arg) {
    NB_ASSERT(period > 0, "a repeating call needs a positive period");
    const MethodEntry& m = RequireMethod(*this, method);
    NB_ASSERT(!m.IsRoutine(), "a routine cannot be a delayed call");
    runtime_->calls().Schedule(*this, m, std::move(arg), runtime_->time().time,
                               runtime_->time().frameCount, delay, period);
}

bool Component::IsCallPending(std::string_view method) const {
    return runtime_->calls().IsPending(*this, method);
}
bool Component::IsAnyCallPending() const {
    // An empty name matches every method of this component.
    return runtime_->calls().IsPending(*this, {});
}
void Component::CancelAllCalls() {
    runtime_->calls().Cancel(*this, {});
}
void Component::CancelCalls(std::string_view method) {
    runtime_->calls().Cancel(*this, method);
}

void Component::StartRoutine(std::string_view method, MethodArg arg) {
    const MethodEntry& m = RequireMethod(*this, method);
    NB_ASSERT(m.IsRoutine(), "StartRoutine needs a routine method");
    // The method name doubles as the routine's name, so StopRoutine and IsRoutineRunning can find
    // it later.
    runtime_->routines().Start(*this, m.routine(*this, arg), method);
}

void Component::StartRoutine(Routine routine, std::string_view name) {
    runtime_->routines().Start(*this, std::move(routine), name);
}

void Component::StopRoutine(std::string_view name) {
    // The scheduler takes an empty name as "all routines of this owner", which is what
    // StopAllRoutines passes.
    NB_ASSERT(!name.empty(), "StopRoutine needs a name");
    runtime_->routines().Stop(*this, name);
}
void Component::StopAllRoutines() {
    runtime_->routines().Stop(*this, {});
}
bool Component::IsRoutineRunning(std::string_view name) const {
    return runtime_->routines().IsRunning(*this, name);
}

void Component::CallMethod(std::string_view method, const MethodArg& arg) {
    const MethodEntry& m = RequireMethod(*this, method);
    if (m.IsRoutine())
        runtime_->routines().Start(*this, m.routine(*this, arg), method);
    else
        m.call(*this, arg);
}

} // namespace engine
