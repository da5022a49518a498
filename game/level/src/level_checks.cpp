/*
 * Checks the ship table and the level list entry by entry, returning the first problem together
 * with its place in the document. Both prove a template reference non-null before they look inside
 * it.
 */
#include "level_checks.h"

#include "engine/io/asset_database.h"
#include "game/enemies/ship_template_check.h"
#include "game/level/level.h"

engine::Result<void> ValidateShipData(const ShipData& data, const engine::JsonReader& fields) {
    for (std::size_t i = 0; i < data.shipContainers.size(); ++i) {
        const ShipData::ShipContainer& container = data.shipContainers[i];
        const std::string kind(engine::EnumName(container.ship));
        engine::JsonReader entry = fields.Field("shipContainers").Index(i);
        // Must come before the template check, which dereferences shipPrefab.
        if (!container.shipPrefab)
            return entry.Error("the container for " + kind +
                               " names no shipPrefab; give it the template of that ship");
        // A result here means a problem: its text completes the sentence begun with the template's
        // source and the ship kind.
        if (auto problem = CheckShipTemplate(*container.shipPrefab))
            return entry.Field("shipPrefab")
                .Error("the template \"" + container.shipPrefab->source + "\" for " + kind + " " +
                       *problem);
    }
    return {};
}

engine::Result<void> ValidateLevelContainer(const LevelContainer& container,
                                            const engine::JsonReader& fields) {
    engine::JsonReader levels = fields.Field("levels");
    if (container.levels.empty())
        return levels.Error("the level list is empty; add at least one level template");
    for (std::size_t i = 0; i < container.levels.size(); ++i) {
        const engine::TemplatePtr& t = container.levels[i];
        if (!t) return levels.Index(i).Error("a level entry cannot be null");
        // Only the root is searched, so a Level on a child object does not count.
        if (!engine::FindComponentSpec<Level>(t->root))
            return levels.Index(i).Error("the template \"" + t->source +
                                         "\" has no Level component on its root object");
    }
    return {};
}
