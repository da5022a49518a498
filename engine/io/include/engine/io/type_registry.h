#pragma once
// The types documents can name: component types (by their type name, with their field table),
// data asset types, records and enumerations. Registration is explicit: each module has one
// function that registers its types (RegisterLevelTypes, ...), and the program calls them at
// start, before any document loads. (Registration objects with static storage would be dropped
// by the linker from static libraries.) Registering a type twice is harmless. Main thread only,
// before loading starts; lookups are read-only after that.
//
// A component type is registered after its base component type (when that is not Component),
// so the base's fields are known: documents set a component's own fields and its bases'.
// A component or data asset type may declare
//   static engine::Result<void> ValidateData(const T& value, const engine::JsonReader& fields);
// to check rules that span fields; it runs on a detached copy when a document is read (object
// references are unresolved then) and its error is the document's error. A type whose checks
// need types of a layer above its own (a data record checked against the components that use
// it) is registered with the check instead: Register<T, &CheckFunction>(), where the function
// has ValidateData's signature and takes the place of any T::ValidateData.

#include "engine/core/component.h"
#include "engine/io/data_asset.h"
#include "engine/io/fields.h"

#include <concepts>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

struct ComponentTypeInfo {
    const ComponentType* type = nullptr;
    const FieldTable* fields = nullptr; ///< the type's own fields (not its bases')
    /// Checks a detached, configured instance of the type (or a type derived from it).
    Result<void> (*validate)(const Component& probe, const JsonReader& fields) = nullptr;
};

struct DataAssetTypeInfo {
    std::string name;
    const FieldTable* fields = nullptr;
    std::unique_ptr<DataAsset> (*create)() = nullptr;
    Result<void> (*validate)(const DataAsset& asset, const JsonReader& fields) = nullptr;
    std::string_view menuEntry;   ///< "Data/GameConfig", or empty
    std::string_view defaultName; ///< "_GameConfig": the file name of a new asset, or empty
};

struct EnumTypeInfo {
    std::string name;
    std::vector<std::string_view> members;
};

class TypeRegistry {
public:
    /// Registers T: a component type, a data asset type (deriving from DataAsset), an
    /// enumeration (with NB_ENUM) or a record (any other class with NB_FIELDS). `Validate`,
    /// when given, is the type's content check in place of T::ValidateData.
    template <class T, auto Validate = nullptr> static void Register();

    /// The component type with this name, or null.
    static const ComponentTypeInfo* FindComponent(std::string_view name);
    /// The registration of a component type, or null.
    static const ComponentTypeInfo* FindComponent(const ComponentType& type);
    /// The data asset type with this name, or null.
    static const DataAssetTypeInfo* FindDataAsset(std::string_view name);
    /// The record type with this name, or null.
    static const FieldTable* FindRecord(std::string_view name);
    /// The enumeration with this name, or null.
    static const EnumTypeInfo* FindEnum(std::string_view name);

    /// Names of the registered component / data asset types, sorted.
    static std::vector<std::string_view> ComponentNames();
    static std::vector<std::string_view> DataAssetNames();
    /// "unknown component type "Levle" (did you mean "Level"?)".
    static std::string UnknownComponentMessage(std::string_view name);
    /// "unknown data asset type ..." with a hint.
    static std::string UnknownDataAssetMessage(std::string_view name);

    /// The field tables of a component type: its bases' first, then its own.
    static std::vector<const FieldTable*> FieldChain(const ComponentType& type);
    /// The registrations along a type's base chain, base first (those with validators included).
    static std::vector<const ComponentTypeInfo*> Chain(const ComponentType& type);
    /// FieldChain() and Chain() of a registered type without a copy, for readers that ask once
    /// per component read. Kept by the registry: a registered type's bases were registered
    /// before it, so its chains never change. Asserts that `type` is registered.
    static std::span<const FieldTable* const> RegisteredFieldChain(const ComponentType& type);
    static std::span<const ComponentTypeInfo* const> RegisteredChain(const ComponentType& type);

    /// Writes the fields of a live component (its bases' and its own), for dumps.
    static JsonOut WriteComponent(const Component& component, const WriteContext& context);

    static void AddComponent(const ComponentTypeInfo& info);
    static void AddDataAsset(DataAssetTypeInfo info);
    static void AddRecord(const FieldTable& table);
    static void AddEnum(EnumTypeInfo info);
};

namespace detail {
template <class T>
concept HasValidateData = requires(const T& t, const JsonReader& r) {
    { T::ValidateData(t, r) } -> std::same_as<Result<void>>;
};
template <class T>
concept HasMenuEntry = requires {
    { T::kMenuEntry } -> std::convertible_to<std::string_view>;
};
template <class T>
concept HasDefaultName = requires {
    { T::kDefaultName } -> std::convertible_to<std::string_view>;
};
// Whether T has a content check: one given at registration, or T::ValidateData.
template <class T, auto Validate>
constexpr bool kHasValidator =
    !std::is_same_v<decltype(Validate), std::nullptr_t> || HasValidateData<T>;

// Runs T's content check: the one given at registration, else T::ValidateData.
template <class T, auto Validate>
Result<void> RunValidator(const T& value, const JsonReader& fields) {
    if constexpr (!std::is_same_v<decltype(Validate), std::nullptr_t>) {
        static_assert(
            std::is_invocable_r_v<Result<void>, decltype(Validate), const T&, const JsonReader&>,
            "a check given at registration takes (const T&, const JsonReader&)");
        return Validate(value, fields);
    } else {
        return T::ValidateData(value, fields);
    }
}
} // namespace detail

template <class T, auto Validate> void TypeRegistry::Register() {
    if constexpr (std::is_enum_v<T>) {
        EnumTypeInfo info;
        info.name = detail::DisplayTypeName(EnumTraits<T>::kName);
        for (const auto& m : EnumTraits<T>::kMembers)
            info.members.push_back(m.name);
        AddEnum(std::move(info));
    } else if constexpr (std::is_base_of_v<Component, T>) {
        ComponentTypeInfo info;
        info.type = &T::StaticType();
        info.fields = &FieldsOf<T>();
        if constexpr (detail::kHasValidator<T, Validate>)
            info.validate = [](const Component& probe, const JsonReader& fields) {
                return detail::RunValidator<T, Validate>(static_cast<const T&>(probe), fields);
            };
        AddComponent(info);
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
        DataAssetTypeInfo info;
        info.fields = &FieldsOf<T>();
        info.name = info.fields->Name();
        info.create = []() -> std::unique_ptr<DataAsset> { return std::make_unique<T>(); };
        if constexpr (detail::kHasValidator<T, Validate>)
            info.validate = [](const DataAsset& asset, const JsonReader& fields) {
                return detail::RunValidator<T, Validate>(static_cast<const T&>(asset), fields);
            };
        if constexpr (detail::HasMenuEntry<T>) info.menuEntry = T::kMenuEntry;
        if constexpr (detail::HasDefaultName<T>) info.defaultName = T::kDefaultName;
        AddDataAsset(std::move(info));
    } else {
        AddRecord(FieldsOf<T>());
    }
}

} // namespace engine
