#pragma once
// Components: the behaviours attached to scene objects.
//
// Lifecycle, all on the main thread:
//   OnCreate       creation step; runs when the object is built (or first activated, for an
//                  object built inactive); a template's or scene's creation steps run after all
//                  its objects are built and their fields set, priority types first.
//   OnEnabled      after OnCreate, and each time the component or its object is switched on.
//   OnStart        before its first frame: at the start of the first frame that begins after
//                  the creation step, once, if the component is then enabled and active.
//   OnUpdate       every frame while enabled and active.
//   OnLateUpdate   every frame after all OnUpdate steps.
//   OnDisabled     when switched off, and before destruction if it was on.
//   OnDestroyed    when its destruction takes effect (end of frame); only if it was created.
// A type declares itself with NB_COMPONENT inside the class and NB_DEFINE_COMPONENT in its .cpp.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/method_table.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
class Scene;
struct Time;

/// What the engine knows of a component type: its name, its method table, its factory and
/// which lifecycle steps it overrides (so the frame loop visits only those).
struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr; // nearest registered base type, if any
    int creationPriority = 0;            // lower runs first among one load's creation steps
    std::vector<MethodEntry> methods;
    Component* (*create)() = nullptr; // null for abstract types
    bool hasStart = false, hasUpdate = false, hasLateUpdate = false;

    /// The entry named `name` in this type's table or a base type's, or null.
    const MethodEntry* FindMethod(std::string_view name) const;
    /// True if this type is `other` or derives from it (a walk up the base records; inline,
    /// since every lookup of a component by type asks it).
    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
};

namespace detail {
/// The name of the entry whose member is `key` in the table of `type` or of a base type;
/// stops the program, naming the type and `member`, when there is none.
std::string_view TypedMethodName(const ComponentType& type, const void* key, const char* member);

/// The table name of the member `M`, looked up during static initialisation, before `main`,
/// in every program that makes a call by this member (which also makes the call a plain read).
/// Nothing may call by member pointer from a static initialiser.
template <auto M> struct TypedMethod {
    static inline const std::string_view name = TypedMethodName(
        MemberFn<decltype(M)>::Class::StaticType(), &kMethodKey<M>, MemberText<M>());
};

/// The argument of a typed call, held as the method's own type.
template <auto M> MethodArg MakeArg(MethodArgOf<M> arg) {
    return MethodArg(std::in_place_type<MethodArgOf<M>>, std::move(arg));
}
} // namespace detail

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Components come from the block pool: those of one size sit side by side in the order
    // they were made, which is the order the frame loop steps them. A type aligned beyond a
    // cache line goes to the general heap.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return static_cast<std::size_t>(align) <= 64 ? BlockPool::Allocate(size)
                                                     : ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        if (static_cast<std::size_t>(align) <= 64)
            BlockPool::Free(p, size);
        else
            ::operator delete(p, align);
    }

    /// The component's type record (name, methods).
    virtual const ComponentType& GetType() const = 0;
    static const ComponentType& StaticType();

    GameObject& gameObject() const { return *object_; }
    /// The node of its object (inline: per-frame steps use it all the time).
    Transform& transform() const { return *transform_; }
    Scene& scene() const;
    Runtime& runtime() const;
    /// Frame time of the current frame (scaled and unscaled).
    const Time& time() const { return *time_; }

    /// The component's own enable flag.
    bool enabled() const { return enabled_; }
    /// Switches the component on or off; OnEnabled / OnDisabled run if its object is active.
    void SetEnabled(bool on);
    /// Enabled, created, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    /// True once its destruction has taken effect or been requested.
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Delayed calls of this component's named methods (scaled time, seconds).
    /// Calls `method` once after `delay` seconds, never in the current frame.
    void CallLater(std::string_view method, double delay, MethodArg arg = {});
    /// Calls `method` after `delay` seconds, then every `period` seconds (period > 0).
    void CallRepeating(std::string_view method, double delay, double period, MethodArg arg = {});
    /// True if a call of `method` is pending on this component.
    bool IsCallPending(std::string_view method) const;
    /// True if any call is pending on this component.
    bool IsAnyCallPending() const;
    /// Cancels every pending call of this component.
    void CancelAllCalls();
    /// Cancels the pending calls of `method`.
    void CancelCalls(std::string_view method);

    // Routines owned by this component.
    /// Starts the routine method `method` by name; its first step runs before this returns.
    void StartRoutine(std::string_view method, MethodArg arg = {});
    /// Starts a routine value (made by calling a routine method), optionally under a name.
    void StartRoutine(Routine routine, std::string_view name = {});
    /// Stops every running instance of the routine `name` on this component.
    void StopRoutine(std::string_view name);
    /// Stops every routine of this component.
    void StopAllRoutines();
    /// True if a routine named `name` runs on this component.
    bool IsRoutineRunning(std::string_view name) const;

    /// Calls a named method of this component now; asserts that the name exists.
    void CallMethod(std::string_view method, const MethodArg& arg = {});

    // The same calls with the method named by its member pointer:
    //   CallLater<&Player::SetIsHolding>(delay);   StartRoutine<&Gun::DoShooting>();
    //   IsCallPending<&Player::ProcessHolding>();  StopRoutine<&Gun::DoShooting>();
    // The compiler checks the member: a member function of a component type with a signature a
    // table can hold, a plain method (void) for calls and a routine for routines, and the
    // argument, if the method takes one, of the method's own type. Each member used this way
    // is looked up once, at program start, in the table of the class that declares it (or of a
    // base class); one that is in no table stops the program then, naming the class and the
    // member (the tables live in the types' .cpp files, out of the compiler's sight at most
    // calls). The call then goes the named way above with that entry's name: the same entry,
    // the same pending calls and routines, the same order as a call by name, at the same cost.

    /// The name of `M`'s entry in its class's method table.
    template <detail::TableMethod auto M> static std::string_view MethodName() {
        return detail::TypedMethod<M>::name;
    }

    template <detail::PlainNoArg auto M> void CallLater(double delay) {
        CallLater(MethodName<M>(), delay);
    }
    template <detail::PlainOneArg auto M> void CallLater(double delay, detail::MethodArgOf<M> arg) {
        CallLater(MethodName<M>(), delay, detail::MakeArg<M>(std::move(arg)));
    }
    template <detail::PlainNoArg auto M> void CallRepeating(double delay, double period) {
        CallRepeating(MethodName<M>(), delay, period);
    }
    template <detail::PlainOneArg auto M>
    void CallRepeating(double delay, double period, detail::MethodArgOf<M> arg) {
        CallRepeating(MethodName<M>(), delay, period, detail::MakeArg<M>(std::move(arg)));
    }
    template <detail::PlainMethod auto M> bool IsCallPending() const {
        return IsCallPending(MethodName<M>());
    }
    template <detail::PlainMethod auto M> void CancelCalls() { CancelCalls(MethodName<M>()); }
    template <detail::RoutineNoArg auto M> void StartRoutine() { StartRoutine(MethodName<M>()); }
    template <detail::RoutineOneArg auto M> void StartRoutine(detail::MethodArgOf<M> arg) {
        StartRoutine(MethodName<M>(), detail::MakeArg<M>(std::move(arg)));
    }
    template <detail::RoutineMethod auto M> void StopRoutine() { StopRoutine(MethodName<M>()); }
    template <detail::RoutineMethod auto M> bool IsRoutineRunning() const {
        return IsRoutineRunning(MethodName<M>());
    }

    const std::shared_ptr<LifeToken>& Lifetime() const { return token_; }

protected:
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;

    GameObject* object_ = nullptr;
    Transform* transform_ = nullptr; // object_'s node, for the inline transform()
    Runtime* runtime_ = nullptr;
    const Time* time_ = nullptr; // runtime_'s frame time, for the inline time()
    std::shared_ptr<LifeToken> token_;
    uint64_t createdFrame_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
};

namespace detail {
/// True for a class that declares its own type record with NB_COMPONENT (a class that only
/// inherits one, or an interface that is no component, is not).
template <class T>
concept OwnComponentType = requires {
    typename T::ComponentSelf;
}
&&std::is_same_v<typename T::ComponentSelf, std::remove_cv_t<T>>;

template <class T>
ComponentType MakeComponentType(const char* name, std::vector<MethodEntry> methods,
                                int creationPriority) {
    ComponentType t;
    t.name = name;
    t.methods = std::move(methods);
    t.creationPriority = creationPriority;
    using Base = typename T::BaseComponent;
    // The base records form the chain that ComponentAs walks: each must be a real base class
    // with a record of its own, or a lookup by a base type would miss this one.
    static_assert(std::is_base_of_v<Base, T>, "NB_COMPONENT names a class that is not a base");
    static_assert(std::is_same_v<Base, Component> || OwnComponentType<Base>,
                  "the base named in NB_COMPONENT declares no type record of its own");
    if constexpr (!std::is_same_v<Base, Component>) {
        t.base = &Base::StaticType();
        if (creationPriority == 0) t.creationPriority = t.base->creationPriority;
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        t.create = []() -> Component* { return new T(); };
    unsigned f = T::LifecycleFlags();
    t.hasStart = f & 1u;
    t.hasUpdate = f & 2u;
    t.hasLateUpdate = f & 4u;
    return t;
}
} // namespace detail

/// `c` as a T, or null (so also for null). For a type with its own record this is a walk up
/// the chain of type records, a few pointer compares: the lookups by type run in every frame's
/// steps, and a failing dynamic_cast compares type names, which made them a quarter of a
/// headless level's time. Other targets (interfaces such as a contact listener, classes without
/// a record) go through dynamic_cast. Exact for derived types either way.
template <class T> T* ComponentAs(Component* c) {
    if constexpr (detail::OwnComponentType<T>) {
        return c && c->GetType().IsA(std::remove_cv_t<T>::StaticType()) ? static_cast<T*>(c)
                                                                        : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

} // namespace engine

/// Declares a component type inside its class body. `Base` is its direct component base class.
#define NB_COMPONENT(Type, Base)                                                                   \
public:                                                                                            \
    using BaseComponent = Base;                                                                    \
    using ComponentSelf = Type;                                                                    \
    static const ::engine::ComponentType& StaticType();                                            \
    const ::engine::ComponentType& GetType() const override {                                      \
        return StaticType();                                                                       \
    }                                                                                              \
    static unsigned LifecycleFlags() {                                                             \
        using C = ::engine::Component;                                                             \
        return (std::is_same_v<decltype(&Type::OnStart), void (C::*)()> ? 0u : 1u) |               \
               (std::is_same_v<decltype(&Type::OnUpdate), void (C::*)()> ? 0u : 2u) |              \
               (std::is_same_v<decltype(&Type::OnLateUpdate), void (C::*)()> ? 0u : 4u);           \
    }                                                                                              \
                                                                                                   \
private:

/// Defines the type record of a component in its .cpp, with its method table entries.
#define NB_DEFINE_COMPONENT(Type, ...) NB_DEFINE_COMPONENT_PRIORITY(Type, 0, __VA_ARGS__)
/// The same with a creation priority (lower runs first among one load's creation steps).
#define NB_DEFINE_COMPONENT_PRIORITY(Type, Priority, ...)                                          \
    const ::engine::ComponentType& Type::StaticType() {                                            \
        static const ::engine::ComponentType type = ::engine::detail::MakeComponentType<Type>(     \
            #Type, std::vector<::engine::MethodEntry>{__VA_ARGS__}, Priority);                     \
        return type;                                                                               \
    }
