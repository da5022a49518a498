#pragma once
// Field-table helpers for components whose fields are not plain members, shared by the
// render-state, audio, UI, particle, physics and animation tables.
//
// Most engine fields are plain members and use NB_FIELD. Some are not: a RectNode keeps its
// anchored position in the object's Transform and must be moved through SetAnchoredPosition,
// a mesh renderer's materials must never be empty, a particle seed is unsigned. Accessor fields
// cover those: the document's value is read with a codec into a fresh value of its kind (a
// record read this way starts from its defaults) and handed to a setter function, which may
// merge it into the owner; writers call the getter. A check function, when given, sees the
// document's value applied to a default value while the document is read, so bad values are
// errors that point at the document instead of surprises at run time.
//
//   namespace { Vec2 GetPos(const RectNode& n); void SetPos(RectNode&, const Vec2&,
//                                                             const BuildContext&); }
//   NB_FIELDS(engine::RectNode,
//       NB_ACCESSOR_FIELD("anchoredPosition", engine::Vec2, &GetPos, &SetPos),
//       NB_ACCESSOR_STATE("size", engine::Vec2, &GetSize))

#include <string_view>

#include "engine/io/fields.h"

namespace engine {

/// Reads a getter's value: `V (*)(const Owner&)`.
template <class Owner, class V> using FieldGetter = V (*)(const Owner&);
/// Applies a value read from a document: `void (*)(Owner&, const V&, const BuildContext&)`.
template <class Owner, class V>
using FieldSetterFn = void (*)(Owner&, const V&, const BuildContext&);
/// Checks a value read from a document; the error should come from `at` (or a reader below it).
template <class V> using FieldCheck = Result<void> (*)(const V&, const JsonReader& at);

/// True for a BuildContext that builds no tree (inspection of a detached component): setters
/// that need the component's object must not run then.
inline bool IsDetached(const BuildContext& context) {
    return dynamic_cast<const DetachedBuildContext*>(&context) != nullptr;
}

/// A field read and written through functions of its owner. `Codec` reads and writes V (the
/// value kind's own codec by default); `Set` null makes it a derived (NB_STATE) field.
template <class Owner, class V, FieldGetter<Owner, V> Get, FieldSetterFn<Owner, V> Set,
          FieldCheck<V> Check = nullptr, class Codec = FieldCodec<V>>
FieldInfo AccessorField(std::string_view name) {
    FieldInfo f;
    f.name = name;
    f.role = Set != nullptr ? FieldRole::Data : FieldRole::State;
    f.read = [](const JsonReader& r, ReadContext& ctx) -> Result<ErasedSetter> {
        auto s = Codec::Read(r, ctx);
        if (!s) return s.error();
        if constexpr (Check != nullptr) {
            V probe{};
            s.value()(probe, DetachedBuildContext());
            if (auto ok = Check(probe, r); !ok) return ok.error();
        }
        return ErasedSetter([set = std::move(s).value()](void* o, const BuildContext& b) {
            V value{};
            set(value, b);
            if constexpr (Set != nullptr) Set(*detail::OwnerOf<Owner>(o), value, b);
        });
    };
    f.write = [](const void* o, const WriteContext& ctx) {
        return Codec::Write(Get(*detail::OwnerOf<Owner>(o)), ctx);
    };
    return f;
}

/// A data field of a member that needs a check when read (see AccessorField).
template <class Owner, auto Member,
          FieldCheck<typename detail::MemberPointer<decltype(Member)>::Value> Check>
FieldInfo CheckedField(std::string_view name) {
    using V = typename detail::MemberPointer<decltype(Member)>::Value;
    FieldInfo f = detail::MakeField<Owner, Member>(name, FieldRole::Data);
    f.read = [](const JsonReader& r, ReadContext& ctx) -> Result<ErasedSetter> {
        auto s = FieldCodec<V>::Read(r, ctx);
        if (!s) return s.error();
        V probe{};
        s.value()(probe, DetachedBuildContext());
        if (auto ok = Check(probe, r); !ok) return ok.error();
        return ErasedSetter([set = std::move(s).value()](void* o, const BuildContext& b) {
            set(detail::OwnerOf<Owner>(o)->*Member, b);
        });
    };
    return f;
}

/// A data field of a member after whose setting `After` runs (a layout refresh, say).
template <class Owner, auto Member, void (*After)(Owner&, const BuildContext&)>
FieldInfo NotifyingField(std::string_view name) {
    using V = typename detail::MemberPointer<decltype(Member)>::Value;
    FieldInfo f = detail::MakeField<Owner, Member>(name, FieldRole::Data);
    f.read = [](const JsonReader& r, ReadContext& ctx) -> Result<ErasedSetter> {
        auto s = FieldCodec<V>::Read(r, ctx);
        if (!s) return s.error();
        return ErasedSetter([set = std::move(s).value()](void* o, const BuildContext& b) {
            Owner& owner = *detail::OwnerOf<Owner>(o);
            set(owner.*Member, b);
            After(owner, b);
        });
    };
    return f;
}

/// Reads and writes integers that may not be negative, for unsigned fields (seeds, masks).
/// Documents hold 0..2147483647; the writer gives the exact value.
template <class U> struct UnsignedCodec {
    static Result<Setter<U>> Read(const JsonReader& r, ReadContext&) {
        auto v = r.Int();
        if (!v) return v.error();
        if (v.value() < 0)
            return r.Error("expected 0 or a positive integer, found " + std::to_string(v.value()));
        return Setter<U>([u = static_cast<U>(v.value())](U& out, const BuildContext&) { out = u; });
    }
    static JsonOut Write(U v, const WriteContext&) {
        return JsonOut::Int(static_cast<std::int64_t>(v));
    }
};

} // namespace engine

/// An accessor field (inside NB_FIELDS): `key` in documents, value kind V, getter and setter.
#define NB_ACCESSOR_FIELD(key, V, get, set) ::engine::AccessorField<NbFieldOwner, V, get, set>(key)
/// An accessor field whose document value must pass `check` when read.
#define NB_ACCESSOR_FIELD_CHECKED(key, V, get, set, check)                                         \
    ::engine::AccessorField<NbFieldOwner, V, get, set, check>(key)
/// A derived field written from a getter (the state dump shows it; documents may not set it).
#define NB_ACCESSOR_STATE(key, V, get) ::engine::AccessorField<NbFieldOwner, V, get, nullptr>(key)
/// A member field written under `key`, after whose setting `after(owner, context)` runs.
#define NB_FIELD_AS_THEN(member, key, after)                                                       \
    ::engine::NotifyingField<NbFieldOwner, &NbFieldOwner::member, after>(key)
/// A member field whose document value must pass `check` when read.
#define NB_FIELD_CHECKED(name, check)                                                              \
    ::engine::CheckedField<NbFieldOwner, &NbFieldOwner::name, check>(#name)
