/*
 * Keeps a material's colours and floats as lists of named values, searched from the front. Setting
 * a name overwrites its entry or appends a new one, so setting never duplicates a name; reading an
 * unknown name adds nothing.
 */
#include "engine/gfx/material.h"

#include <algorithm>

#include "engine/core/assert.h"

namespace engine {

namespace {
// A template so that const and mutable lists both work; gives end() when the name is missing.
template <class List> auto FindNamed(List& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.name == name; });
}
} // namespace

// Needs colors_ to start with the base colour's entry at the front.
Material::Material(MaterialShader shaderKind, Color base) : shader(shaderKind) {
    colors_.front().value = base;
}

void Material::SetColor(std::string_view name, const Color& value) {
    NB_ASSERT(!name.empty(), "material property names are not empty");
    auto it = FindNamed(colors_, name);
    if (it != colors_.end())
        it->value = value;
    else
        colors_.push_back({std::string(name), value});
}

Color Material::GetColor(std::string_view name) const {
    auto it = FindNamed(colors_, name);
    // A missing colour reads as a default Color; HasColor tells the two apart.
    return it != colors_.end() ? it->value : Color{};
}

bool Material::HasColor(std::string_view name) const {
    return FindNamed(colors_, name) != colors_.end();
}

void Material::SetFloat(std::string_view name, float value) {
    NB_ASSERT(!name.empty(), "material property names are not empty");
    auto it = FindNamed(floats_, name);
    if (it != floats_.end())
        it->value = value;
    else
        floats_.push_back({std::string(name), value});
}

float Material::GetFloat(std::string_view name, float fallback) const {
    auto it = FindNamed(floats_, name);
    return it != floats_.end() ? it->value : fallback;
}

bool Material::HasFloat(std::string_view name) const {
    return FindNamed(floats_, name) != floats_.end();
}

} // namespace engine
