#pragma once
// The load-time check of a template field that a component cannot do without: the template
// must be given and carry the component the owner instantiates it for on its root object.

#include <string>

#include "engine/core/template.h"
#include "engine/io/asset_database.h"
#include "engine/io/json_document.h"

/// Refuses a missing `prefab` ("<owner> names no <field>; give it <what>") or one without a T on
/// its root; the error points at `fields`.<field>. For ValidateData of the owning type.
template <class T>
engine::Result<void> CheckTemplateField(const engine::TemplatePtr& prefab,
                                        const engine::JsonReader& fields, const char* field,
                                        const char* owner, const char* what) {
    if (!prefab)
        return fields.Field(field).Error(std::string(owner) + " names no " + field + "; give it " +
                                         what);
    if (!engine::FindComponentSpec<T>(prefab->root))
        return fields.Field(field).Error("the template \"" + prefab->source + "\" has no " +
                                         T::StaticType().name + " component on its root object");
    return {};
}
