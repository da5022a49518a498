/*
 * Turns shader property names into small ids and keeps a material's values in fixed-size arrays
 * searched by id. Ids come from one registry shared by the whole program, so the same name gives
 * the same id wherever it is asked for. The setters overwrite an existing entry or append a new
 * one, and the getters return the caller's fallback when nothing was set.
 */
#include "engine/render/draw_material.h"

#include "engine/core/assert.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {

struct PropertyRegistry {
    std::deque<std::string> names; // a deque keeps references to names stable as it grows
    std::unordered_map<std::string_view, PropertyId> ids;
};

PropertyRegistry& Registry() {
    static PropertyRegistry registry;
    return registry;
}

} // namespace

PropertyId ShaderPropertyId(std::string_view name) {
    PropertyRegistry& r = Registry();
    if (auto it = r.ids.find(name); it != r.ids.end()) return it->second;
    // The id is the name's index in `names`: the first name gets 0, the third gets 2.
    // ShaderPropertyName relies on this, so names must not be removed or reordered.
    const auto id = static_cast<PropertyId>(r.names.size());
    const std::string& stored = r.names.emplace_back(name);
    // The key is a view, so it has to point at the stored string; the caller's `name` may be gone
    // after this call.
    r.ids.emplace(stored, id);
    return id;
}

const std::string& ShaderPropertyName(PropertyId id) {
    PropertyRegistry& r = Registry();
    NB_ASSERT(id < r.names.size(), "unknown shader property id");
    return r.names[id];
}

DrawMaterial& DrawMaterial::SetFloat(PropertyId id, float value) {
    for (int i = 0; i < floatCount; ++i) {
        if (floats[static_cast<std::size_t>(i)].id == id) {
            floats[static_cast<std::size_t>(i)].value = value;
            return *this;
        }
    }
    NB_ASSERT(floatCount < kMaxFloats, "too many float properties on one material");
    floats[static_cast<std::size_t>(floatCount++)] = {id, value};
    return *this;
}

DrawMaterial& DrawMaterial::SetColor(PropertyId id, const glm::vec4& value) {
    // The base colour lives in `color`, takes no slot in `colors`, and its alpha decides whether
    // DrawMesh blends the mesh.
    if (id == ShaderPropertyId(kBaseColorProperty)) {
        color = value;
        return *this;
    }
    for (int i = 0; i < colorCount; ++i) {
        if (colors[static_cast<std::size_t>(i)].id == id) {
            colors[static_cast<std::size_t>(i)].value = value;
            return *this;
        }
    }
    NB_ASSERT(colorCount < kMaxColors, "too many colour properties on one material");
    colors[static_cast<std::size_t>(colorCount++)] = {id, value};
    return *this;
}

DrawMaterial& DrawMaterial::SetColor(std::string_view name, const glm::vec4& value) {
    return SetColor(ShaderPropertyId(name), value);
}

glm::vec4 DrawMaterial::GetColor(PropertyId id, const glm::vec4& fallback) const {
    if (id == ShaderPropertyId(kBaseColorProperty)) return color;
    for (int i = 0; i < colorCount; ++i)
        if (colors[static_cast<std::size_t>(i)].id == id)
            return colors[static_cast<std::size_t>(i)].value;
    return fallback;
}

float DrawMaterial::GetFloat(PropertyId id, float fallback) const {
    for (int i = 0; i < floatCount; ++i)
        if (floats[static_cast<std::size_t>(i)].id == id)
            return floats[static_cast<std::size_t>(i)].value;
    return fallback;
}

} // namespace engine
