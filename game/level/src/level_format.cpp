/*
 * Rewrites the JSON of a level template or scene with fresh wave and ship labels. FormatDocument
 * parses the text and makes an output copy of it, then FormatObject walks the source and the copy
 * in step, down through the children. For each Level component it builds a temporary Level from
 * the fields, validates it and lets WriteLabels put the resulting names into the copy. The first
 * error ends the run and no text is returned.
 */
#include "game/level/level_format.h"

#include "engine/io/json_out.h"
#include "engine/io/type_registry.h"

namespace {

using engine::JsonOut;
using engine::JsonReader;

// The order must match LaneShips: index 0 is left, 1 center and 2 right. A mismatch would write
// one lane's names onto another lane's ships.
constexpr const char* kLanes[] = {"lineLeft", "lineCenter", "lineRight"};

const std::vector<ShipSettings>& LaneShips(const SubLevel& wave, int lane) {
    return lane == 0   ? wave.lineLeft.ships
           : lane == 1 ? wave.lineCenter.ships
                       : wave.lineRight.ships;
}

// Writes the labels of a validated level into the JSON of its "fields".
void WriteLabels(const Level& level, JsonOut& fields) {
    JsonOut* waves = fields.Find("subLevels");
    if (!waves || !waves->IsArray()) return;
    // The JSON array and the level's waves are paired by index, and the loop stops at the shorter
    // of the two, so neither is read past its end. The ships below are paired the same way.
    for (std::size_t i = 0; i < waves->Elements().size() && i < level.subLevels.size(); ++i) {
        JsonOut& wave = waves->Elements()[i];
        const SubLevel& data = level.subLevels[i];
        wave.Insert(0, "name", JsonOut::String(data.name));
        for (int lane = 0; lane < 3; ++lane) {
            JsonOut* line = wave.Find(kLanes[lane]);
            JsonOut* ships = line && line->IsObject() ? line->Find("ships") : nullptr;
            // A lane that is absent from the document, or has no ships array, is passed over
            // rather than created.
            if (!ships || !ships->IsArray()) continue;
            const auto& entries = LaneShips(data, lane);
            for (std::size_t j = 0; j < ships->Elements().size() && j < entries.size(); ++j)
                ships->Elements()[j].Insert(0, "name", JsonOut::String(entries[j].name));
        }
    }
}

engine::Result<void> FormatObject(const JsonReader& r, JsonOut& out, engine::AssetDatabase& db) {
    if (r.Field("template").IsPresent()) return {}; // an instance: its levels live in its file
    auto components = r.Field("components").ElementsOrEmpty();
    if (!components) return components.error();
    // This pointer is used only inside the loop, which has no turns when the source lists no
    // components. The copy has the same layout as the source, so index c names the same component
    // in both. The children below rely on the same match.
    JsonOut* componentsOut = out.Find("components");
    for (std::size_t c = 0; c < components.value().size(); ++c) {
        const JsonReader& component = components.value()[c];
        auto type = component.Field("type").StringOr("");
        // The type must equal Level's own name, so a TestLevel component is left as it is.
        if (!type || type.value() != Level::StaticType().name) continue;
        engine::ReadContext ctx;
        ctx.assets = &db;
        ctx.allowObjectRefs = true;
        auto set = engine::ReadFields(engine::TypeRegistry::FieldChain(Level::StaticType()),
                                      component.Field("fields"), ctx);
        if (!set) return set.error();
        Level level;
        // The level is a local object outside any scene; the setter returned by ReadFields fills
        // it. Validate has to follow, since WriteLabels copies the names from this object.
        set.value()(static_cast<engine::Component*>(&level), engine::DetachedBuildContext());
        LevelFormatter::Validate(level);
        JsonOut& componentOut = componentsOut->Elements()[c];
        if (JsonOut* fields = componentOut.Find("fields")) WriteLabels(level, *fields);
    }
    auto children = r.Field("children").ElementsOrEmpty();
    if (!children) return children.error();
    JsonOut* childrenOut = out.Find("children");
    for (std::size_t i = 0; i < children.value().size(); ++i)
        if (auto f = FormatObject(children.value()[i], childrenOut->Elements()[i], db); !f)
            return f;
    return {};
}

} // namespace

engine::Result<std::string> LevelFormatter::FormatDocument(std::string_view text,
                                                           const std::string& displayName,
                                                           engine::AssetDatabase& db) {
    // The kind decides where the objects are: a template is itself one object, a scene keeps a
    // list under "objects". A data asset has neither and is refused.
    auto kind = db.ParseAny(text, displayName);
    if (!kind) return kind.error();
    if (kind.value() == engine::DocumentKind::Asset)
        return engine::ContentError{displayName, 0, 0, "",
                                    "is a data asset; format takes a level template or a scene"};
    auto doc = engine::ParseJson(text, displayName);
    if (!doc) return doc.error();
    JsonReader root(doc.value());
    // Copied from the same parsed document that root reads, which is what keeps the indices of
    // both sides equal.
    JsonOut out = JsonOut::From(doc.value().Root());
    if (kind.value() == engine::DocumentKind::Template) {
        if (auto f = FormatObject(root, out, db); !f) return f.error();
    } else {
        auto objects = root.Field("objects").ElementsOrEmpty();
        if (!objects) return objects.error();
        JsonOut* objectsOut = out.Find("objects");
        for (std::size_t i = 0; i < objects.value().size(); ++i)
            if (auto f = FormatObject(objects.value()[i], objectsOut->Elements()[i], db); !f)
                return f.error();
    }
    return engine::ToJsonText(out);
}
