#pragma once
// Field tables: how the fields of a component, a record or a data asset are read from documents
// and written back (new assets, rewritten levels, the headless state dump).
//
// In the type's .cpp, after its header declared the table with NB_DECLARE_FIELDS(Level) (from
// engine/io/field_table_fwd.h, which headers include instead of this file):
//   NB_FIELDS(Level,
//       NB_FIELD(levelSpawner),
//       NB_FIELD(playerShipSettings),
//       NB_FIELD(subLevels),
//       NB_STATE(subLevelsCount))
// NB_FIELD fields are set from data and written; NB_STATE fields are derived at run time: they
// are written (the state dump shows them) but a document that sets one is refused.
// NB_FIELD_AS(member_, "key") / NB_STATE_AS(member_, "key") use another name in documents.
// NB_GROUP("Main properties:") placed before a field opens an editor group there: tools list the
// fields in table order and the group header is kept with the first field of its group. A class
// whose table names private members adds NB_FIELDS_FRIEND(Type) inside its body.
// NB_DECLARE_FIELDS and NB_FIELDS go at global scope (outside any namespace).
//
// Value kinds and their JSON:
//   bool, int32 (a number without fraction), float (any number), std::string;
//   Vec2 / Vec3 / Vec4 as [x, y, ...]; Quat as Euler degrees [x, y, z]; Color as [r, g, b] or
//   [r, g, b, a] with components 0..1, or "#rrggbb" / "#rrggbbaa";
//   enumerations (NB_ENUM) by member name only: a number is refused, because member names are
//   what authors read and a number silently changes meaning when members are reordered;
//   Ref<GameObject> / Ref<Transform> / Ref<SomeComponent>: the path of an object of the same
//   document ("Hull/Gun"; "" is a template's root; a scene's paths start with a root's name),
//   null for none; the object must exist and, for a component, carry one of that type;
//   TemplatePtr: an asset path of a template ("templates/ships/ship_1.json"), or null;
//   std::shared_ptr<const T> for a data asset type T: an asset path of a T, or null;
//   AssetFile: an asset path of any existing file (meshes, sounds);
//   records (a struct with its own NB_FIELDS) as objects: fields left out keep their values;
//   std::vector<T> of any of these as arrays: an array replaces the whole list;
//   ListenerEvent<...> as a list of bindings {"target": path, "component": type, "method":
//   name, "arg": value}: raising the event calls the named method of the target's component
//   through its method table, with "arg" or, when it is left out and the method takes the
//   event's argument kind, with the event's argument.
// Reading yields setters, not values: a template keeps its setters and applies them to every
// copy it builds, once the copy's objects exist (references to objects resolve then).

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/template.h"
#include "engine/io/content_error.h"
#include "engine/io/data_asset.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/inline_function.h"
#include "engine/io/json_document.h"
#include "engine/io/json_out.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class AssetDatabase;

/// Which documents may set a field.
enum class FieldRole : std::uint8_t {
    Data, ///< set from documents, written by tools and the dump
    State ///< derived at run time: written by the dump only; documents may not set it
};

/// Applies a value read from a document to a field of type T. Codecs' setters keep their value
/// inside (40 bytes: a string, a list, a shared pointer, a path) and allocate nothing more.
template <class T> using Setter = InlineFunction<void(T& field, const BuildContext& context), 40>;
/// Applies a value read from a document to an object of the table's type. The object pointer is
/// a `Component*` for component tables, a `DataAsset*` for data assets and the record itself
/// otherwise (so base-class tables work on derived objects). Holds a field's Setter inside.
using ErasedSetter = InlineFunction<void(void* object, const BuildContext& context), 48>;
/// The setters of the fields a document's object sets, in document order.
using FieldSetters = std::vector<ErasedSetter>;

/// What a document being read may refer to, and the object paths to verify once its whole tree
/// is known. One per document.
struct ReadContext {
    /// Where asset references are loaded from; null refuses them.
    AssetDatabase* assets = nullptr;
    /// True in templates and scenes; data assets have no objects to refer to.
    bool allowObjectRefs = false;

    struct PathCheck {
        std::string path;
        const ComponentType* component = nullptr; ///< required component type, or null
        JsonReader where; ///< the reference, for the error (the document outlives the checks)
    };
    std::vector<PathCheck> pathChecks;

    /// Records that `path` must name exactly one object (carrying `component`, if given).
    void CheckPathLater(std::string path, const ComponentType* component, const JsonReader& at);
};

/// How writers name what fields point at.
struct WriteContext {
    /// Write NB_STATE fields too (the dump does; tools writing data do not).
    bool includeState = true;
    /// The path written for a referenced object; ScenePath when empty.
    std::function<std::string(const GameObject&)> objectPath;

    /// The path written for `object` (objectPath, or ScenePath).
    std::string PathOf(const GameObject& object) const;
};

/// The object's path from its scene root ("Main/StageManager").
std::string ScenePath(const GameObject& object);

/// A BuildContext with no tree: every path resolves to nothing. Used to apply setters to a
/// detached object for inspection (checking a level's data without building it).
class DetachedBuildContext final : public BuildContext {
public:
    /// Always null.
    GameObject* Resolve(std::string_view) const override { return nullptr; }
    /// Asserts: a detached object belongs to no scene.
    Scene& scene() const override;
};

/// A BuildContext that resolves paths below `prefix` of another context: objects of a nested
/// template keep their own relative paths inside a larger tree.
class PrefixedBuildContext final : public BuildContext {
public:
    PrefixedBuildContext(const BuildContext& inner, std::string_view prefix)
        : inner_(inner), prefix_(prefix) {}
    /// The inner context's object at `prefix`/`path` ("" is the prefix itself).
    GameObject* Resolve(std::string_view path) const override;
    /// The inner context's scene.
    Scene& scene() const override { return inner_.scene(); }

private:
    const BuildContext& inner_;
    std::string_view prefix_;
};

/// One entry of a field table.
struct FieldInfo {
    std::string_view name;
    FieldRole role = FieldRole::Data;
    /// The editor group header this field opens, or empty.
    std::string_view group;
    /// Reads the field's JSON value into a setter for the owning object.
    Result<ErasedSetter> (*read)(const JsonReader& value, ReadContext& context) = nullptr;
    /// Writes the field of the owning object.
    JsonOut (*write)(const void* object, const WriteContext& context) = nullptr;
};

/// The fields of one type, in declaration order.
class FieldTable {
public:
    /// `entries` may hold group markers (NB_GROUP), which attach to the next field.
    FieldTable(std::string_view typeName, std::vector<FieldInfo> entries);

    /// The type's name as documents write it ("Level", "ShipData.ShipContainer").
    const std::string& Name() const { return name_; }
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    /// The field named `name`, or null.
    const FieldInfo* Find(std::string_view name) const;

private:
    std::string name_;
    std::vector<FieldInfo> fields_;
};

/// Reads a JSON object of fields against `tables` (a type's table after its base types'
/// tables). Unknown keys, NB_STATE fields and bad values are errors; a missing object reads as
/// empty. The setter applies the fields present, in document order.
Result<ErasedSetter> ReadFields(std::span<const FieldTable* const> tables, const JsonReader& fields,
                                ReadContext& context);
/// As ReadFields, but the setters one by one (a record's codec applies them itself).
Result<FieldSetters> ReadFieldSetters(std::span<const FieldTable* const> tables,
                                      const JsonReader& fields, ReadContext& context);
/// Writes every field of `object` in table order (NB_STATE ones only if asked).
JsonOut WriteFields(std::span<const FieldTable* const> tables, const void* object,
                    const WriteContext& context);

// Plain value readers shared by the codecs and the document loader.
/// [x, y] as numbers.
Result<Vec2> ReadVec2(const JsonReader& r);
/// [x, y, z] as numbers.
Result<Vec3> ReadVec3(const JsonReader& r);
/// [x, y, z, w] as numbers.
Result<Vec4> ReadVec4(const JsonReader& r);
/// [r, g, b] / [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
Result<Color> ReadColor(const JsonReader& r);
/// `count` floats as a JSON array of numbers.
JsonOut WriteVec(const float* values, int count);

/// A reference to a file under the assets folder that no loader reads (a mesh, a sound).
struct AssetFile {
    std::string path; ///< relative to the assets folder; empty for none
    friend bool operator==(const AssetFile&, const AssetFile&) = default;
};

// Asset references of fields; defined with the asset database. The errors point at `r`.
/// Loads the template named by the string at `r`.
Result<TemplatePtr> LoadTemplateForField(const JsonReader& r, ReadContext& context);
/// Loads the data asset named by the string at `r`, which must be of type `typeName`.
Result<std::shared_ptr<const DataAsset>>
LoadAssetForField(const JsonReader& r, ReadContext& context, std::string_view typeName);
/// Checks that the string at `r` names an existing file under the assets folder.
Result<void> CheckFileForField(const JsonReader& r, ReadContext& context, const std::string& path);

/// One binding of an event to a named method, as read from data.
struct EventBinding {
    std::string target;                  ///< path of the target object
    const ComponentType* type = nullptr; ///< component type on the target
    const MethodEntry* method = nullptr;
    MethodArg arg;                  ///< the fixed argument ("arg"), when not passed through
    bool passEventArgument = false; ///< call with the event's own argument
};
/// Reads a list of bindings; `eventArg` is the kind of argument the event carries (None when it
/// has none or one that cannot be passed to a named method).
Result<std::vector<EventBinding>> ReadEventBindings(const JsonReader& r, ReadContext& context,
                                                    ArgKind eventArg);
/// The component a binding calls in a built tree, or null when missing.
Component* ResolveBindingTarget(const EventBinding& binding, const BuildContext& context);
/// Calls the bound method (or starts the bound routine) of `target` with `arg`.
void InvokeBinding(Component& target, const EventBinding& binding, const MethodArg& arg);

/// The name of enumeration value `value`, or empty when it has none.
template <class E> std::string_view EnumName(E value) {
    for (const auto& m : EnumTraits<E>::kMembers)
        if (m.value == value) return m.name;
    return {};
}

/// Reads a member name; numbers are refused. Returns the index in `names`.
Result<int> ReadEnumName(const JsonReader& r, std::span<const std::string_view> names);

namespace detail {
std::string DisplayTypeName(std::string_view cppName);
Result<std::string> ReadObjectPath(const JsonReader& r, ReadContext& context,
                                   const ComponentType* component);
template <class A> constexpr ArgKind EventArgKind() {
    if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<A, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_enum_v<A>)
        return ArgKind::Int;
    else
        return ArgKind::None;
}
template <class A> MethodArg ToMethodArg(const A& a) {
    if constexpr (std::is_enum_v<A>)
        return MethodArg(static_cast<int>(a));
    else if constexpr (EventArgKind<A>() != ArgKind::None)
        return MethodArg(a);
    else
        return MethodArg();
}
} // namespace detail

// ---- Codecs: one per value kind. ----
// FieldCodec<V>::Read(reader, context) checks the document's value and returns a setter that
// applies it (or the error, at the value's place); FieldCodec<V>::Write(value, context) gives
// the value's JSON. Another module can add a kind by specializing FieldCodec for its type.

/// Records: any class with its own field table.
template <class T> struct FieldCodec {
    static_assert(std::is_class_v<T>, "no field codec for this type");
    static Result<Setter<T>> Read(const JsonReader& r, ReadContext& ctx) {
        if (auto k = r.Expect(JsonKind::Object); !k) return k.error();
        const FieldTable* table = &FieldsOf<T>();
        auto set = ReadFieldSetters({&table, 1}, r, ctx);
        if (!set) return set.error();
        return Setter<T>([s = std::move(set).value()](T& v, const BuildContext& b) {
            for (const ErasedSetter& field : s)
                field(&v, b);
        });
    }
    static JsonOut Write(const T& v, const WriteContext& ctx) {
        const FieldTable* table = &FieldsOf<T>();
        return WriteFields({&table, 1}, &v, ctx);
    }
};

namespace detail {
template <class T, class ReadFn> Result<Setter<T>> ValueSetter(ReadFn&& read) {
    auto v = read();
    if (!v) return v.error();
    return Setter<T>([value = std::move(v).value()](T& out, const BuildContext&) { out = value; });
}
} // namespace detail

template <> struct FieldCodec<bool> {
    static Result<Setter<bool>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<bool>([&] { return r.Bool(); });
    }
    static JsonOut Write(bool v, const WriteContext&) { return JsonOut::Bool(v); }
};
template <> struct FieldCodec<std::int32_t> {
    static Result<Setter<std::int32_t>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<std::int32_t>([&] { return r.Int(); });
    }
    static JsonOut Write(std::int32_t v, const WriteContext&) { return JsonOut::Int(v); }
};
template <> struct FieldCodec<float> {
    static Result<Setter<float>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<float>([&] { return r.Float(); });
    }
    static JsonOut Write(float v, const WriteContext&) { return JsonOut::Float(v); }
};
template <> struct FieldCodec<std::string> {
    static Result<Setter<std::string>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<std::string>([&] { return r.String(); });
    }
    static JsonOut Write(const std::string& v, const WriteContext&) { return JsonOut::String(v); }
};
template <> struct FieldCodec<Vec2> {
    static Result<Setter<Vec2>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<Vec2>([&] { return ReadVec2(r); });
    }
    static JsonOut Write(const Vec2& v, const WriteContext&) { return WriteVec(&v.x, 2); }
};
template <> struct FieldCodec<Vec3> {
    static Result<Setter<Vec3>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<Vec3>([&] { return ReadVec3(r); });
    }
    static JsonOut Write(const Vec3& v, const WriteContext&) { return WriteVec(&v.x, 3); }
};
template <> struct FieldCodec<Vec4> {
    static Result<Setter<Vec4>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<Vec4>([&] { return ReadVec4(r); });
    }
    static JsonOut Write(const Vec4& v, const WriteContext&) { return WriteVec(&v.x, 4); }
};
/// Rotations as Euler degrees.
template <> struct FieldCodec<Quat> {
    static Result<Setter<Quat>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<Quat>([&]() -> Result<Quat> {
            auto e = ReadVec3(r);
            if (!e) return e.error();
            return EulerToQuat(e.value());
        });
    }
    static JsonOut Write(const Quat& v, const WriteContext&) {
        Vec3 e = QuatToEuler(v);
        return WriteVec(&e.x, 3);
    }
};
template <> struct FieldCodec<Color> {
    static Result<Setter<Color>> Read(const JsonReader& r, ReadContext&) {
        return detail::ValueSetter<Color>([&] { return ReadColor(r); });
    }
    static JsonOut Write(const Color& c, const WriteContext&) {
        const float v[4] = {c.r, c.g, c.b, c.a};
        return WriteVec(v, 4);
    }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static constexpr auto kNames = [] {
        std::array<std::string_view, std::size(EnumTraits<E>::kMembers)> names{};
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = EnumTraits<E>::kMembers[i].name;
        return names;
    }();
    static Result<Setter<E>> Read(const JsonReader& r, ReadContext&) {
        auto index = ReadEnumName(r, kNames);
        if (!index) return index.error();
        E value = EnumTraits<E>::kMembers[static_cast<std::size_t>(index.value())].value;
        return Setter<E>([value](E& out, const BuildContext&) { out = value; });
    }
    static JsonOut Write(E v, const WriteContext&) {
        std::string_view name = EnumName(v);
        if (name.empty()) return JsonOut::Int(static_cast<std::int64_t>(v)); // not a member
        return JsonOut::String(std::string(name));
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static Result<Setter<std::vector<T>>> Read(const JsonReader& r, ReadContext& ctx) {
        auto count = r.ElementCount();
        if (!count) return count.error();
        std::vector<Setter<T>> setters;
        setters.reserve(count.value());
        for (std::size_t i = 0; i < count.value(); ++i) {
            auto s = FieldCodec<T>::Read(r.Index(i), ctx);
            if (!s) return s.error();
            setters.push_back(std::move(s).value());
        }
        return Setter<std::vector<T>>(
            [setters = std::move(setters)](std::vector<T>& out, const BuildContext& b) {
                out.clear();
                out.reserve(setters.size());
                for (const Setter<T>& s : setters) {
                    T element{};
                    s(element, b);
                    out.push_back(std::move(element));
                }
            });
    }
    static JsonOut Write(const std::vector<T>& v, const WriteContext& ctx) {
        JsonOut out = JsonOut::Array();
        for (const T& e : v)
            out.Push(FieldCodec<T>::Write(e, ctx));
        return out;
    }
};

/// References to objects, transforms and components of the same document.
template <class T> struct FieldCodec<Ref<T>> {
    static const ComponentType* RequiredComponent() {
        if constexpr (std::is_base_of_v<Component, T>)
            return &T::StaticType();
        else
            return nullptr;
    }
    static Result<Setter<Ref<T>>> Read(const JsonReader& r, ReadContext& ctx) {
        if (r.IsPresent() && r.Value()->IsNull())
            return Setter<Ref<T>>([](Ref<T>& out, const BuildContext&) { out.Reset(); });
        auto path = detail::ReadObjectPath(r, ctx, RequiredComponent());
        if (!path) return path.error();
        return Setter<Ref<T>>([p = std::move(path).value()](Ref<T>& out, const BuildContext& b) {
            GameObject* o = b.Resolve(p);
            if (!o) {
                out.Reset();
            } else if constexpr (std::is_same_v<T, GameObject>) {
                out = Ref<T>(o);
            } else if constexpr (std::is_same_v<T, Transform>) {
                out = Ref<T>(&o->transform());
            } else {
                out = Ref<T>(o->GetComponent<T>());
            }
        });
    }
    static JsonOut Write(const Ref<T>& v, const WriteContext& ctx) {
        T* target = v.Get();
        if (!target) return JsonOut();
        if constexpr (std::is_same_v<T, GameObject>)
            return JsonOut::String(ctx.PathOf(*target));
        else
            return JsonOut::String(ctx.PathOf(target->gameObject()));
    }
};

template <> struct FieldCodec<TemplatePtr> {
    static Result<Setter<TemplatePtr>> Read(const JsonReader& r, ReadContext& ctx);
    static JsonOut Write(const TemplatePtr& v, const WriteContext&);
};

template <> struct FieldCodec<AssetFile> {
    static Result<Setter<AssetFile>> Read(const JsonReader& r, ReadContext& ctx);
    static JsonOut Write(const AssetFile& v, const WriteContext&);
};

/// References to data assets of type T.
template <class T>
requires std::is_base_of_v<DataAsset, T>
struct FieldCodec<std::shared_ptr<const T>> {
    static Result<Setter<std::shared_ptr<const T>>> Read(const JsonReader& r, ReadContext& ctx) {
        using Ptr = std::shared_ptr<const T>;
        if (r.IsPresent() && r.Value()->IsNull())
            return Setter<Ptr>([](Ptr& out, const BuildContext&) { out.reset(); });
        auto asset = LoadAssetForField(r, ctx, FieldsOf<T>().Name());
        if (!asset) return asset.error();
        Ptr typed = std::dynamic_pointer_cast<const T>(std::move(asset).value());
        NB_ASSERT(typed, "LoadAssetForField checked the type name");
        return Setter<Ptr>([typed](Ptr& out, const BuildContext&) { out = typed; });
    }
    static JsonOut Write(const std::shared_ptr<const T>& v, const WriteContext&) {
        if (!v) return JsonOut();
        return JsonOut::String(v->assetPath());
    }
};

/// Event bindings. Written as the number of listeners (the dump shows how many are bound).
template <class... A> struct FieldCodec<ListenerEvent<A...>> {
    using Event = ListenerEvent<A...>;
    static constexpr ArgKind Kind() {
        if constexpr (sizeof...(A) == 0)
            return ArgKind::None;
        else
            return detail::EventArgKind<std::remove_cvref_t<A>...>();
    }
    static Result<Setter<Event>> Read(const JsonReader& r, ReadContext& ctx) {
        auto bindings = ReadEventBindings(r, ctx, Kind());
        if (!bindings) return bindings.error();
        auto shared =
            std::make_shared<const std::vector<EventBinding>>(std::move(bindings).value());
        return Setter<Event>([shared](Event& out, const BuildContext& b) {
            out = Event();
            for (const EventBinding& binding : *shared) {
                Component* target = ResolveBindingTarget(binding, b);
                if (!target) continue;
                const EventBinding* bound = &binding;
                out.AddListener(*target, [shared, bound, target](A... args) {
                    if constexpr (sizeof...(A) == 1) {
                        if (bound->passEventArgument) {
                            InvokeBinding(*target, *bound, detail::ToMethodArg(args...));
                            return;
                        }
                    }
                    InvokeBinding(*target, *bound, bound->arg);
                });
            }
        });
    }
    static JsonOut Write(const Event& v, const WriteContext&) {
        return JsonOut::Int(static_cast<std::int64_t>(v.ListenerCount()));
    }
};

namespace detail {
template <class M> struct MemberPointer;
template <class C, class V> struct MemberPointer<V C::*> { using Value = V; };

template <class Owner> Owner* OwnerOf(void* object) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<Owner*>(static_cast<Component*>(object));
    else if constexpr (std::is_base_of_v<DataAsset, Owner>)
        return static_cast<Owner*>(static_cast<DataAsset*>(object));
    else
        return static_cast<Owner*>(object);
}
template <class Owner> const Owner* OwnerOf(const void* object) {
    return OwnerOf<Owner>(const_cast<void*>(object));
}

template <class Owner, auto Member> FieldInfo MakeField(std::string_view name, FieldRole role) {
    using V = typename MemberPointer<decltype(Member)>::Value;
    FieldInfo f;
    f.name = name;
    f.role = role;
    f.read = [](const JsonReader& r, ReadContext& ctx) -> Result<ErasedSetter> {
        auto s = FieldCodec<V>::Read(r, ctx);
        if (!s) return s.error();
        return ErasedSetter([set = std::move(s).value()](void* o, const BuildContext& b) {
            set(OwnerOf<Owner>(o)->*Member, b);
        });
    };
    f.write = [](const void* o, const WriteContext& ctx) {
        return FieldCodec<V>::Write(OwnerOf<Owner>(o)->*Member, ctx);
    };
    return f;
}

inline FieldInfo MakeGroup(std::string_view header) {
    FieldInfo f;
    f.group = header;
    return f;
}
} // namespace detail

} // namespace engine

/// Defines the field table of `Type` (in its .cpp, at global scope).
#define NB_FIELDS(Type, ...)                                                                       \
    template <> const ::engine::FieldTable& engine::FieldsOf<Type>() {                             \
        using NbFieldOwner [[maybe_unused]] = Type;                                                \
        static const ::engine::FieldTable table(#Type, {__VA_ARGS__});                             \
        return table;                                                                              \
    }
/// A field set from data and written.
#define NB_FIELD(name)                                                                             \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::name>(#name, ::engine::FieldRole::Data)
/// A derived field: written by the dump, refused in data.
#define NB_STATE(name)                                                                             \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::name>(#name,                          \
                                                                   ::engine::FieldRole::State)
/// A field set from data and written under `key` instead of the member's name (for members
/// with a trailing underscore read through an accessor of the plain name).
#define NB_FIELD_AS(member, key)                                                                   \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::member>(key, ::engine::FieldRole::Data)
/// A derived field written by the dump under `key`.
#define NB_STATE_AS(member, key)                                                                   \
    ::engine::detail::MakeField<NbFieldOwner, &NbFieldOwner::member>(key,                          \
                                                                     ::engine::FieldRole::State)
/// Opens an editor group at the next field.
#define NB_GROUP(header) ::engine::detail::MakeGroup(header)
