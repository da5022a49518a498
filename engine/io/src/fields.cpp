/*
 * Turns the members of a parsed JSON object into typed setters, and writes an object's fields back
 * to JSON. Reading has two stages: ReadFieldSetters checks names and values against the field
 * tables and yields setters, which later run on an object together with a BuildContext. Object
 * paths are only recorded in the ReadContext during the read; a BuildContext turns them into
 * objects afterwards. Event bindings go the same way: ReadEventBindings checks component type,
 * method and argument, ResolveBindingTarget finds the component and InvokeBinding calls it. The
 * first error ends a read and is returned in its Result.
 */
#include "engine/io/fields.h"

#include "engine/core/transform.h"
#include "engine/io/type_registry.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// Joins names for error messages: three names come out as A, B or C, two as A or B, and an empty
// list as an empty string.
std::string JoinQuoted(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += Quoted(names[i]);
    }
    return out;
}

// Accepts only an array of exactly N numbers. The count is checked before any element is read, so
// a wrong length is reported as such and not as a bad element; after that the first element that
// fails gives the error.
template <int N> Result<std::array<float, N>> ReadFloats(const JsonReader& r, const char* what) {
    auto count = r.ElementCount();
    if (!count) return count.error();
    if (const std::size_t n = count.value(); n != N)
        return r.Error("expected " + std::string(what) + " (an array of " + std::to_string(N) +
                       " numbers), found " + std::to_string(n) +
                       (n == 1 ? " element" : " elements"));
    std::array<float, N> out{};
    for (int i = 0; i < N; ++i) {
        auto f = r.Index(static_cast<std::size_t>(i)).Float();
        if (!f) return f.error();
        out[static_cast<std::size_t>(i)] = f.value();
    }
    return out;
}

// The value of one hexadecimal digit in either case, or -1 for any other character; ReadColor
// tests for the negative value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Nothing is resolved here. The reader is stored along with the path so that a later check still
// knows the place in the document the path came from.
void ReadContext::CheckPathLater(std::string path, const ComponentType* component,
                                 const JsonReader& at) {
    pathChecks.push_back({std::move(path), component, at});
}

// Walks up the parents and puts each name in front, so an object Gun under Hull gives "Hull/Gun"
// and a root object gives just its name.
std::string ScenePath(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// A callback in the context takes precedence; without one, paths start at the root of the object's
// parent chain.
std::string WriteContext::PathOf(const GameObject& object) const {
    return objectPath ? objectPath(object) : ScenePath(object);
}

Scene& DetachedBuildContext::scene() const {
    NB_ASSERT(false, "a detached object belongs to no scene");
    // There is no Scene to return a reference to, so the program must end here even if the
    // assertion lets execution continue.
    std::abort();
}

// Puts the prefix in front of a path before the inner context sees it. With prefix "Ship", "Gun"
// becomes "Ship/Gun" and the empty path becomes "Ship" itself. An empty prefix passes the path on
// unchanged, which avoids a leading slash.
GameObject* PrefixedBuildContext::Resolve(std::string_view path) const {
    if (path.empty()) return inner_.Resolve(prefix_);
    if (prefix_.empty()) return inner_.Resolve(path);
    std::string full;
    full.reserve(prefix_.size() + 1 + path.size());
    full.append(prefix_).append("/").append(path);
    return inner_.Resolve(full);
}

namespace detail {

std::string DisplayTypeName(std::string_view cppName) {
    // Namespaces are lower case by house style and are left out ("engine::MeshRenderer" is
    // "MeshRenderer", as its component type name); nested types keep their class
    // ("ShipData::Ships" is "ShipData.Ships").
    std::string out;
    std::size_t start = 0;
    // The comparison includes equality so that an empty name, or one ending in "::", still gets a
    // final, empty part and leaves the loop through the break.
    while (start <= cppName.size()) {
        std::size_t end = cppName.find("::", start);
        // For the last part, end is npos and the length is far too large; substr cuts it to what
        // remains.
        std::string_view part = cppName.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        const bool last = end == std::string_view::npos;
        // The last part is exempt from the lower case rule, so a type whose own name starts in
        // lower case still gets a name: "engine::foo" gives "foo".
        const bool isNamespace =
            !last && !part.empty() && part.front() >= 'a' && part.front() <= 'z';
        if (!part.empty() && !isNamespace) {
            if (!out.empty()) out += '.';
            out += part;
        }
        if (last) break;
        start = end + 2;
    }
    return out;
}

// Checks only the form of the path and queues it through CheckPathLater; whether such an object
// exists is not decided here. The component type goes into the queue with it.
Result<std::string> ReadObjectPath(const JsonReader& r, ReadContext& ctx,
                                   const ComponentType* component) {
    auto path = r.String();
    if (!path) {
        if (r.IsPresent() && !r.Value()->IsString())
            return r.Error("expected the path of an object of this document (a string such as "
                           "\"Hull/Gun\") or null, found " +
                           std::string(JsonKindName(r.Value()->Kind())));
        return path.error();
    }
    // Where the context forbids object references, even a well-formed path is an error, and
    // nothing is queued.
    if (!ctx.allowObjectRefs)
        return r.Error("object references are only possible in templates and scenes");
    ctx.CheckPathLater(path.value(), component, r);
    return path;
}

} // namespace detail

// Flattens the entry list: an entry without a read function is a group header, which is dropped
// after handing its group to the next real field. A header "Aim" followed by fields a and b leaves
// a with group "Aim" and b with none, so the group marks where a section starts.
FieldTable::FieldTable(std::string_view typeName, std::vector<FieldInfo> entries)
    : name_(detail::DisplayTypeName(typeName)) {
    fields_.reserve(entries.size());
    std::string_view pendingGroup;
    for (FieldInfo& f : entries) {
        if (!f.read) {
            pendingGroup = f.group;
            continue;
        }
        // Find sees only the fields added so far, so the second of two equal names trips this.
        NB_ASSERT(!Find(f.name), "a field table lists the same field twice");
        f.group = pendingGroup;
        pendingGroup = {};
        fields_.push_back(f);
    }
    NB_ASSERT(pendingGroup.empty(), "a field group header without a field after it");
}

// Exact, case-sensitive search in table order. The pointer leads into the table's own storage, so
// it is valid only as long as the table is.
const FieldInfo* FieldTable::Find(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

namespace {

// The entry for `key` and its table (a later table of the chain wins), or null.
std::pair<const FieldInfo*, const FieldTable*> FindField(std::span<const FieldTable* const> tables,
                                                         std::string_view key) {
    // The table is returned next to the entry so that an error can name the type that owns the
    // field. The loop does not stop at a hit, because a later table may replace it.
    std::pair<const FieldInfo*, const FieldTable*> found{nullptr, nullptr};
    for (const FieldTable* t : tables)
        if (const FieldInfo* f = t->Find(key)) found = {f, t};
    return found;
}

} // namespace

// Reads in two passes, first all keys, then all values, and returns the setters in document order.
// No object is touched, and a failure returns the error without a partial list.
Result<FieldSetters> ReadFieldSetters(std::span<const FieldTable* const> tables,
                                      const JsonReader& fields, ReadContext& context) {
    // Callers check the enclosing object first, so a reader that is not present is a missing
    // "fields" member, which reads as empty.
    if (!fields.IsPresent()) return FieldSetters{};
    if (auto k = fields.Expect(JsonKind::Object); !k) return k.error();
    const std::vector<JsonMember>& members = fields.Value()->Members();
    // Every key must be known before any value is read; the list of known names is only
    // needed for the message. The entries found are kept for the reads (of the usual sizes).
    constexpr std::size_t kKept = 32;
    std::array<std::pair<const FieldInfo*, const FieldTable*>, kKept> kept;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto found = FindField(tables, members[i].key);
        // Members from index 32 on are not kept; the second pass looks them up again.
        if (i < kKept) kept[i] = found;
        if (found.first) continue;
        std::vector<std::string_view> known;
        for (const FieldTable* t : tables)
            for (const FieldInfo& f : t->Fields())
                known.push_back(f.name);
        auto only = fields.ExpectOnly(known);
        // The key was just found in none of the tables, so ExpectOnly, given the same names, has
        // to fail and supply the error.
        NB_ASSERT(!only, "ExpectOnly accepts a key that no table has");
        return only.error();
    }

    FieldSetters setters;
    setters.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        // The first pass returned on any unknown key, so info and owner are not null here.
        const auto [info, owner] = i < kKept ? kept[i] : FindField(tables, members[i].key);
        const JsonReader m = fields.MemberAt(i);
        // State fields count as known names in the first pass, so setting one gets this specific
        // message and not the one for an unknown key.
        if (info->role == FieldRole::State)
            return m.KeyError("field " + Quoted(info->name) + " of " + owner->Name() +
                              " is derived at run time and cannot be set in data");
        auto s = info->read(m, context);
        if (!s) return s.error();
        setters.push_back(std::move(s).value());
    }
    return setters;
}

// Wraps the setters in a single one that applies them in document order. It takes a void pointer,
// so the caller must pass an object of the type the tables describe.
Result<ErasedSetter> ReadFields(std::span<const FieldTable* const> tables, const JsonReader& fields,
                                ReadContext& context) {
    auto setters = ReadFieldSetters(tables, fields, context);
    if (!setters) return setters.error();
    // With nothing to set, a setter that does nothing spares the shared list.
    if (setters.value().empty()) return ErasedSetter([](void*, const BuildContext&) {});
    // Shared: copies of a template's recipes (one per placed instance) keep one list.
    return ErasedSetter([s = std::make_shared<const FieldSetters>(std::move(setters).value())](
                            void* o, const BuildContext& b) {
        for (const ErasedSetter& field : *s)
            field(o, b);
    });
}

// Writes the tables in the given order. State fields appear only when the context asks for them,
// and such output cannot be read back unchanged, since ReadFieldSetters refuses those fields.
JsonOut WriteFields(std::span<const FieldTable* const> tables, const void* object,
                    const WriteContext& context) {
    JsonOut out = JsonOut::Object();
    for (const FieldTable* t : tables)
        for (const FieldInfo& f : t->Fields())
            if (f.role == FieldRole::Data || context.includeState)
                out.Set(f.name, f.write(object, context));
    return out;
}

// The description passed down ends up in the error: [1, 2, 3] here is reported as expecting a 2D
// vector, an array of 2 numbers, and finding 3 elements.
Result<Vec2> ReadVec2(const JsonReader& r) {
    auto v = ReadFloats<2>(r, "a 2D vector [x, y]");
    if (!v) return v.error();
    return Vec2(v.value()[0], v.value()[1]);
}

Result<Vec3> ReadVec3(const JsonReader& r) {
    auto v = ReadFloats<3>(r, "a vector [x, y, z]");
    if (!v) return v.error();
    return Vec3(v.value()[0], v.value()[1], v.value()[2]);
}

Result<Vec4> ReadVec4(const JsonReader& r) {
    auto v = ReadFloats<4>(r, "a 4D vector [x, y, z, w]");
    if (!v) return v.error();
    return Vec4(v.value()[0], v.value()[1], v.value()[2], v.value()[3]);
}

// Takes either a hexadecimal string or an array of 3 or 4 numbers; alpha is 1 when left out.
// "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1.
Result<Color> ReadColor(const JsonReader& r) {
    if (r.IsPresent() && r.Value()->IsString()) {
        const std::string& text = r.Value()->AsString();
        // The allowed lengths leave an even number of digits after the '#', which keeps text[i +
        // 1] inside the string in the loop below.
        bool ok = (text.size() == 7 || text.size() == 9) && text[0] == '#';
        float c[4] = {0, 0, 0, 1};
        for (std::size_t i = 1; ok && i < text.size(); i += 2) {
            int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
            ok = hi >= 0 && lo >= 0;
            // The digit pairs start at 1, 3, 5 and 7, which this maps to components 0 to 3.
            if (ok) c[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok)
            return r.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\" in hexadecimal, found " +
                           Quoted(text));
        return Color{c[0], c[1], c[2], c[3]};
    }
    auto count = r.ElementCount();
    if (!count) {
        // A present value of the wrong kind gets a message naming both accepted forms; a missing
        // one keeps the error from ElementCount.
        if (r.IsPresent())
            return r.Error("expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbbaa\"), found " +
                           std::string(JsonKindName(r.Value()->Kind())));
        return count.error();
    }
    const std::size_t n = count.value();
    if (n != 3 && n != 4)
        return r.Error("expected a colour [r, g, b] or [r, g, b, a], found " + std::to_string(n) +
                       (n == 1 ? " element" : " elements"));
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < n; ++i) {
        const JsonReader e = r.Index(i);
        auto f = e.Float();
        if (!f) return f.error();
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too.
        if (!(f.value() >= 0.0f && f.value() <= 1.0f))
            return e.Error("colour components go from 0 to 1, found " + FormatFloat(f.value()));
        c[i] = f.value();
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// The caller must make sure that values holds at least count floats.
JsonOut WriteVec(const float* values, int count) {
    JsonOut out = JsonOut::Array();
    for (int i = 0; i < count; ++i)
        out.Push(JsonOut::Float(values[i]));
    return out;
}

// Returns the position of the name in the list, so the order of names must match what the caller
// makes of the index. Matching is exact; a near miss gets a suggestion, and without one the
// message lists all the names.
Result<int> ReadEnumName(const JsonReader& r, std::span<const std::string_view> names) {
    if (r.IsPresent() && r.Value()->IsNumber())
        return r.Error("expected one of " + JoinQuoted(names) +
                       " (enumerations are written by name, not by number)");
    if (r.IsPresent() && r.Value()->IsString()) {
        const std::string& text = r.Value()->AsString();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<int>(i);
        std::string message = "unknown value " + Quoted(text);
        if (auto near = ClosestName(text, names); !near.empty())
            message += " (did you mean " + Quoted(near) + "?)";
        else
            message += " (expected one of " + JoinQuoted(names) + ")";
        return r.Error(message);
    }
    // Strings and numbers have been dealt with above, so only a missing value or one of another
    // kind gets this far.
    return r.Enum(names);
}

// The template is loaded while the document is read, so a bad reference fails the read and not a
// later build. The setter only copies the pointer. An explicit null yields a setter that clears
// the field, which differs from leaving the field out, where no setter runs.
Result<Setter<TemplatePtr>> FieldCodec<TemplatePtr>::Read(const JsonReader& r, ReadContext& ctx) {
    if (r.IsPresent() && r.Value()->IsNull())
        return Setter<TemplatePtr>([](TemplatePtr& out, const BuildContext&) { out.reset(); });
    auto t = LoadTemplateForField(r, ctx);
    if (!t) return t.error();
    return Setter<TemplatePtr>(
        [t = std::move(t).value()](TemplatePtr& out, const BuildContext&) { out = t; });
}

// Only the template's source is written, not its contents.
JsonOut FieldCodec<TemplatePtr>::Write(const TemplatePtr& v, const WriteContext&) {
    if (!v) return JsonOut();
    return JsonOut::String(v->source);
}

// The file check runs during the read, and its error fails the document. The setter then stores
// the path just as the document gives it; null resets the field to an empty AssetFile.
Result<Setter<AssetFile>> FieldCodec<AssetFile>::Read(const JsonReader& r, ReadContext& ctx) {
    if (r.IsPresent() && r.Value()->IsNull())
        return Setter<AssetFile>([](AssetFile& out, const BuildContext&) { out = {}; });
    auto path = r.String();
    if (!path) return path.error();
    if (auto ok = CheckFileForField(r, ctx, path.value()); !ok) return ok.error();
    return Setter<AssetFile>(
        [file = AssetFile{path.value()}](AssetFile& out, const BuildContext&) { out = file; });
}

JsonOut FieldCodec<AssetFile>::Write(const AssetFile& v, const WriteContext&) {
    if (v.path.empty()) return JsonOut();
    return JsonOut::String(v.path);
}

// Reads an array of bindings and checks each against the registered component types, so that a
// wrong name or argument shows up on loading and not when the event fires. One bad element fails
// the whole list. eventArg is the kind of value the event itself carries.
Result<std::vector<EventBinding>> ReadEventBindings(const JsonReader& r, ReadContext& ctx,
                                                    ArgKind eventArg) {
    auto elements = r.Elements();
    if (!elements) return elements.error();
    std::vector<EventBinding> out;
    for (const JsonReader& e : elements.value()) {
        if (auto k = e.Expect(JsonKind::Object); !k) return k.error();
        if (auto only = e.ExpectOnly({"target", "component", "method", "arg"}); !only)
            return only.error();
        EventBinding b;
        // The component is read first because both the target's path check and the method lookup
        // need its type.
        JsonReader typeReader = e.Field("component");
        auto typeName = typeReader.String();
        if (!typeName) return typeName.error();
        const ComponentTypeInfo* info = TypeRegistry::FindComponent(typeName.value());
        if (!info) return typeReader.Error(TypeRegistry::UnknownComponentMessage(typeName.value()));
        b.type = info->type;

        JsonReader target = e.Field("target");
        auto path = detail::ReadObjectPath(target, ctx, b.type);
        if (!path) return path.error();
        b.target = std::move(path).value();

        JsonReader methodReader = e.Field("method");
        auto methodName = methodReader.String();
        if (!methodName) return methodName.error();
        b.method = b.type->FindMethod(methodName.value());
        if (!b.method) {
            std::vector<std::string_view> names;
            // Collects the names along the base chain, so suggestions and the list include
            // inherited methods.
            for (const ComponentType* t = b.type; t; t = t->base)
                for (const MethodEntry& m : t->methods)
                    names.push_back(m.name);
            std::string message = b.type->name + " has no method " + Quoted(methodName.value());
            if (auto near = ClosestName(methodName.value(), names); !near.empty())
                message += " (did you mean " + Quoted(near) + "?)";
            else if (names.empty())
                message += " (it has no methods that data can call)";
            else
                message += " (its methods: " + JoinQuoted(names) + ")";
            return methodReader.Error(message);
        }

        const std::string callee = b.type->name + "." + methodName.value();
        JsonReader argReader = e.Field("arg");
        const ArgKind wanted = b.method->arg;
        // An "arg" in the data takes precedence over whatever the event carries, and it must fit
        // the kind the method takes. Each error is prefixed with the callee, such as Gun.Fire, to
        // show which method set the requirement.
        if (argReader.IsPresent()) {
            switch (wanted) {
            case ArgKind::None:
                return argReader.Error(callee + " takes no argument; remove \"arg\"");
            case ArgKind::Bool: {
                auto v = argReader.Bool();
                if (!v) return argReader.Error(callee + " takes a bool; " + v.error().message);
                b.arg = v.value();
                break;
            }
            case ArgKind::Int: {
                auto v = argReader.Int();
                if (!v) return argReader.Error(callee + " takes an int; " + v.error().message);
                b.arg = v.value();
                break;
            }
            case ArgKind::Float: {
                auto v = argReader.Float();
                if (!v) return argReader.Error(callee + " takes a float; " + v.error().message);
                b.arg = v.value();
                break;
            }
            case ArgKind::String: {
                auto v = argReader.String();
                if (!v) return argReader.Error(callee + " takes a string; " + v.error().message);
                b.arg = v.value();
                break;
            }
            }
        } else if (wanted != ArgKind::None) {
            // Without "arg" the event's own value is used if the kinds match, or if an int goes to
            // a float method. The reverse does not pass: a float event bound to an int method
            // needs an explicit "arg". A method without an argument skips this branch and accepts
            // any event.
            const bool passes =
                eventArg == wanted || (eventArg == ArgKind::Int && wanted == ArgKind::Float);
            if (!passes)
                return e.Error(callee + " takes " +
                               (wanted == ArgKind::Int ? std::string("an ") : std::string("a ")) +
                               ArgKindName(wanted) +
                               " and this event does not carry one; give the value in \"arg\"");
            b.passEventArgument = true;
        }
        out.push_back(std::move(b));
    }
    return out;
}

// Returns the first component on the target object that is of the bound type and not about to be
// destroyed, or null if the object or such a component is not found. The result is a plain pointer
// that does not keep the component alive.
Component* ResolveBindingTarget(const EventBinding& binding, const BuildContext& context) {
    GameObject* o = context.Resolve(binding.target);
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (!c->IsDestroyRequested() && c->GetType().IsA(*binding.type)) return c.get();
    return nullptr;
}

// The target must be of the binding's type, as ResolveBindingTarget ensures, and the binding's
// method must be set. Routines are started on the component by name, while other methods are
// called directly.
void InvokeBinding(Component& target, const EventBinding& binding, const MethodArg& arg) {
    if (binding.method->IsRoutine())
        target.StartRoutine(binding.method->name, arg);
    else
        binding.method->call(target, arg);
}

} // namespace engine
