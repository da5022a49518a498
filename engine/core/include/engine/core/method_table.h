#pragma once
// Callable methods of a component type, by name.
//
// Delayed calls, routines started by name, animation events and event bindings in scene data
// all reach game code through this table; a name that is not in the table is an error (when
// the data loads, or an assertion when code calls it), never a silent no-op.
//
// In a component's .cpp:
//   NB_DEFINE_COMPONENT(StageManager,
//       NB_METHOD(StageManager, WinGameDelayed),
//       NB_METHOD(Gun, DoShooting))
// One macro serves plain methods and routines: the member's return type tells them apart.
// Supported signatures: void(), void(int), void(float), void(bool), void(std::string),
// Routine() and Routine(<one of those argument types>).
//
// Each entry also carries the identity of its member (`key`), so code can name a method by its
// member pointer (Component::CallLater<&Player::SetIsHolding>) and reach the same entry.

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;

/// The optional argument of a call made by name.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind : uint8_t { None, Bool, Int, Float, String };

/// Name of an argument kind, for error messages ("int", "float", ...).
const char* ArgKindName(ArgKind kind);

struct MethodEntry {
    std::string_view name;
    const void* key = nullptr; // the member's identity: &detail::kMethodKey<member pointer>
    ArgKind arg = ArgKind::None;
    void (*call)(Component&, const MethodArg&) = nullptr;       // plain method
    Routine (*routine)(Component&, const MethodArg&) = nullptr; // routine method
    bool IsRoutine() const { return routine != nullptr; }
};

namespace detail {
/// One object per member pointer; its address names the member in every translation unit (an
/// inline variable has one address in the program), without a string.
template <auto M> inline constexpr char kMethodKey = 0;

// The shape of a member function: its class, return type and argument (void for none). Empty
// for anything else, so the concepts below refuse it.
template <class T> struct MemberFn {};
template <class C, class R> struct MemberFn<R (C::*)()> {
    using Class = C;
    using Ret = R;
    using Arg = void;
};
template <class C, class R, class A> struct MemberFn<R (C::*)(A)> {
    using Class = C;
    using Ret = R;
    using Arg = std::remove_cvref_t<A>;
};

template <class A> constexpr ArgKind KindOf() {
    if constexpr (std::is_void_v<A>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<A, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>)
        return ArgKind::String;
    else
        static_assert(sizeof(A) == 0, "unsupported argument type for a named method");
}

template <class A>
inline constexpr bool kSupportedArg =
    std::is_void_v<A> || std::is_same_v<A, bool> || std::is_same_v<A, int> ||
    std::is_same_v<A, float> || std::is_same_v<A, std::string>;

/// True for a pointer to a member function that a method table can hold: of a component type,
/// returning void or Routine, with no argument or one of a supported type.
template <class F> constexpr bool IsTableMethod() {
    if constexpr (requires { typename MemberFn<F>::Class; }) {
        using Fn = MemberFn<F>;
        return std::is_base_of_v<Component, typename Fn::Class> &&
               kSupportedArg<typename Fn::Arg> &&
               (std::is_void_v<typename Fn::Ret> || std::is_same_v<typename Fn::Ret, Routine>);
    } else {
        return false;
    }
}

// Constraints of the calls by member pointer (Component::CallLater<&T::M> and the rest), on
// the member pointer's type.
template <class F>
concept TableMethod = IsTableMethod<F>();
/// A plain method (returns void): called now or as a delayed call.
template <class F>
concept PlainMethod = TableMethod<F> && std::is_void_v<typename MemberFn<F>::Ret>;
/// A routine method (returns Routine): started and stopped as a routine.
template <class F>
concept RoutineMethod = TableMethod<F> && std::is_same_v<typename MemberFn<F>::Ret, Routine>;
template <class F>
concept PlainNoArg = PlainMethod<F> && std::is_void_v<typename MemberFn<F>::Arg>;
template <class F>
concept PlainOneArg = PlainMethod<F> && !std::is_void_v<typename MemberFn<F>::Arg>;
template <class F>
concept RoutineNoArg = RoutineMethod<F> && std::is_void_v<typename MemberFn<F>::Arg>;
template <class F>
concept RoutineOneArg = RoutineMethod<F> && !std::is_void_v<typename MemberFn<F>::Arg>;
/// The argument type of a method (void for none).
template <auto M> using MethodArgOf = typename MemberFn<decltype(M)>::Arg;

/// Text naming the member `M` in diagnostics (the compiler's spelling of this function, which
/// includes the member pointer; see TypedMethodName).
template <auto M> constexpr const char* MemberText() {
    return __PRETTY_FUNCTION__;
}

template <class A> A ArgAs(const MethodArg& arg) {
    if constexpr (std::is_same_v<A, float>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    }
    if (auto* v = std::get_if<A>(&arg)) return *v;
    return A{};
}

template <auto M, class Owner> MethodEntry MakeMethod(std::string_view name) {
    using F = MemberFn<decltype(M)>;
    using C = typename F::Class;
    using A = typename F::Arg;
    MethodEntry e;
    e.name = name;
    e.key = &kMethodKey<M>;
    e.arg = KindOf<A>();
    if constexpr (std::is_same_v<typename F::Ret, Routine>) {
        e.routine = [](Component& c, const MethodArg& a) -> Routine {
            auto& self = static_cast<C&>(static_cast<Owner&>(c));
            if constexpr (std::is_void_v<A>) {
                (void)a;
                return (self.*M)();
            } else {
                return (self.*M)(ArgAs<A>(a));
            }
        };
    } else {
        static_assert(std::is_void_v<typename F::Ret>, "named methods return void or Routine");
        e.call = [](Component& c, const MethodArg& a) {
            auto& self = static_cast<C&>(static_cast<Owner&>(c));
            if constexpr (std::is_void_v<A>) {
                (void)a;
                (self.*M)();
            } else {
                (self.*M)(ArgAs<A>(a));
            }
        };
    }
    return e;
}
} // namespace detail

} // namespace engine

/// An entry of a component's method table: a method called by name, or a routine (a member
/// returning Routine) started by name.
#define NB_METHOD(Type, Name) ::engine::detail::MakeMethod<&Type::Name, Type>(#Name)
