#pragma once
// The enumerations that analytics events carry. Member names are sent to the analytics backend
// exactly as written here (lower case with underscores), so they are the C++ names too; every
// enumeration is a signed 32-bit integer counting up from 0. EnumInfo<E> lists each one's type
// name and member names in value order; MemberName, ParseMember and ToEnumValue work from it.

#include "engine/core/assert.h"
#include "sdk/analytics/event_parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quelbo::Analytics {

enum class LevelDifficult : int32_t { standard = 0, easy = 1, hard = 2 };
enum class LevelType : int32_t { normal = 0, bonus = 1, boss = 2 };
enum class LevelResult : int32_t { win = 0, lose = 1, leave = 2 };
enum class AdType : int32_t { interstitial = 0, rewarded = 1 };
enum class AdResult : int32_t { success = 0, not_available = 1 };
enum class StartAdResult : int32_t { start = 0, cancel = 1 };
enum class AdWatchResult : int32_t { watched = 0, clicked = 1, canceled = 2 };
enum class SkinType : int32_t { fullbody = 0, head = 1 };
enum class UnlockType : int32_t { random_ads = 0, coins = 1, random_coins = 2 };
enum class RateUsReason : int32_t { new_version = 0, new_player = 1 };

/// Type name and member names (index = value) of each analytics enumeration.
template <class E> struct EnumInfo;

#define QUELBO_ANALYTICS_ENUM_INFO(Type, ...)                                                      \
    template <> struct EnumInfo<Type> {                                                            \
        static constexpr std::string_view typeName = #Type;                                        \
        static constexpr std::array names{__VA_ARGS__};                                            \
    };

QUELBO_ANALYTICS_ENUM_INFO(LevelDifficult, std::string_view("standard"), std::string_view("easy"),
                           std::string_view("hard"))
QUELBO_ANALYTICS_ENUM_INFO(LevelType, std::string_view("normal"), std::string_view("bonus"),
                           std::string_view("boss"))
QUELBO_ANALYTICS_ENUM_INFO(LevelResult, std::string_view("win"), std::string_view("lose"),
                           std::string_view("leave"))
QUELBO_ANALYTICS_ENUM_INFO(AdType, std::string_view("interstitial"), std::string_view("rewarded"))
QUELBO_ANALYTICS_ENUM_INFO(AdResult, std::string_view("success"), std::string_view("not_available"))
QUELBO_ANALYTICS_ENUM_INFO(StartAdResult, std::string_view("start"), std::string_view("cancel"))
QUELBO_ANALYTICS_ENUM_INFO(AdWatchResult, std::string_view("watched"), std::string_view("clicked"),
                           std::string_view("canceled"))
QUELBO_ANALYTICS_ENUM_INFO(SkinType, std::string_view("fullbody"), std::string_view("head"))
QUELBO_ANALYTICS_ENUM_INFO(UnlockType, std::string_view("random_ads"), std::string_view("coins"),
                           std::string_view("random_coins"))
QUELBO_ANALYTICS_ENUM_INFO(RateUsReason, std::string_view("new_version"),
                           std::string_view("new_player"))

#undef QUELBO_ANALYTICS_ENUM_INFO

/// The member's name, e.g. "standard". A value outside the enumeration is a programmer error.
template <class E> constexpr std::string_view MemberName(E value) {
    const auto index = static_cast<std::size_t>(static_cast<int32_t>(value));
    NB_ASSERT(index < EnumInfo<E>::names.size(), "value outside its analytics enumeration");
    return EnumInfo<E>::names[index];
}

/// The member named `name`, or nothing when no member has that name (exact, case-sensitive).
template <class E> constexpr std::optional<E> ParseMember(std::string_view name) {
    for (std::size_t i = 0; i < EnumInfo<E>::names.size(); ++i)
        if (EnumInfo<E>::names[i] == name) return static_cast<E>(static_cast<int32_t>(i));
    return std::nullopt;
}

/// The value as the analytics SDK takes it: type name, member name and integer.
template <class E> sdk::analytics::EnumValue ToEnumValue(E value) {
    return {std::string(EnumInfo<E>::typeName), std::string(MemberName(value)),
            static_cast<int32_t>(value)};
}

} // namespace Quelbo::Analytics
