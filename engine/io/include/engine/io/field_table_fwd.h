#pragma once
// What a header needs to declare a type's field table and name an enumeration's members,
// without the codecs: component and record headers include this, the .cpp that defines the
// table with NB_FIELDS includes engine/io/fields.h.
//
//   class Level : public engine::Component {
//       NB_COMPONENT(Level, engine::Component)
//       NB_FIELDS_FRIEND(Level) // only when the table names private members
//       ...
//   };
//   NB_DECLARE_FIELDS(Level)
//   NB_ENUM(GunPlacement, left, center, right)
// NB_DECLARE_FIELDS and NB_ENUM go at global scope (outside any namespace).

#include <string_view>

namespace engine {

class FieldTable;

/// The table of type T, defined by NB_FIELDS(T, ...) in T's .cpp.
template <class T> const FieldTable& FieldsOf();

/// Member name and value of an enumeration, for NB_ENUM.
template <class E> struct EnumMember {
    std::string_view name;
    E value;
};
/// Specialized by NB_ENUM(E, ...): kName and kMembers.
template <class E> struct EnumTraits;

} // namespace engine

/// Declares the field table of `Type` (in its header, at global scope).
#define NB_DECLARE_FIELDS(Type) template <> const ::engine::FieldTable& engine::FieldsOf<Type>();
/// Lets the field table of `Type` name its private members (inside the class body).
#define NB_FIELDS_FRIEND(Type) friend const ::engine::FieldTable& ::engine::FieldsOf<Type>();

// NB_FOR_EACH(m, fixed, a, b, c) -> m(fixed, a), m(fixed, b), m(fixed, c)
#define NB_PARENS ()
#define NB_EXPAND(...) NB_EXPAND3(NB_EXPAND3(NB_EXPAND3(NB_EXPAND3(__VA_ARGS__))))
#define NB_EXPAND3(...) NB_EXPAND2(NB_EXPAND2(NB_EXPAND2(NB_EXPAND2(__VA_ARGS__))))
#define NB_EXPAND2(...) NB_EXPAND1(NB_EXPAND1(NB_EXPAND1(NB_EXPAND1(__VA_ARGS__))))
#define NB_EXPAND1(...) __VA_ARGS__
#define NB_FOR_EACH(macro, fixed, ...)                                                             \
    __VA_OPT__(NB_EXPAND(NB_FOR_EACH_HELPER(macro, fixed, __VA_ARGS__)))
#define NB_FOR_EACH_HELPER(macro, fixed, a1, ...)                                                  \
    macro(fixed, a1) __VA_OPT__(, NB_FOR_EACH_AGAIN NB_PARENS(macro, fixed, __VA_ARGS__))
#define NB_FOR_EACH_AGAIN() NB_FOR_EACH_HELPER
#define NB_ENUM_MEMBER(Type, member)                                                               \
    ::engine::EnumMember<Type> {                                                                   \
#member, Type::member                                                                      \
    }

/// Names the members of enumeration `Type` for documents (in its header, at global scope):
///   NB_ENUM(GunPlacement, left, center, right)
#define NB_ENUM(Type, ...)                                                                         \
    template <> struct engine::EnumTraits<Type> {                                                  \
        static constexpr std::string_view kName = #Type;                                           \
        static constexpr ::engine::EnumMember<Type> kMembers[] = {                                 \
            NB_FOR_EACH(NB_ENUM_MEMBER, Type, __VA_ARGS__)};                                       \
    };
