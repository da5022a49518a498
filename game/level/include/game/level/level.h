#pragma once
// The level component and the test-level holder.
//
// A level is authored as a template whose root carries a Level. On creation the level counts its
// waves and builds its spawner from `levelSpawner` as a new root object of the scene. The wave
// labels ("Sub Level: 1", "Ship: 3") are kept right at edit time by the level formatter
// (`navalbattle assets format`), never during play.

#include "engine/core/component.h"
#include "engine/core/template.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"
#include "game/data/level_data.h"

#include <cstdint>
#include <string>
#include <vector>

class Level : public engine::Component {
    NB_COMPONENT(Level, engine::Component)
    NB_FIELDS_FRIEND(Level)
    friend class LevelFormatter;

public:
    /// Template of the level's spawner, built as a new root object on creation.
    engine::TemplatePtr levelSpawner;
    PlayerShipSettings playerShipSettings;
    /// The waves, first to last; the spawner removes them as they end.
    std::vector<SubLevel> subLevels;
    /// Number of waves when the level was created; later removals do not change it.
    std::int32_t subLevelsCount = 0;

    /// The rules a playable level keeps: a spawner, at least one wave, a ship in every wave,
    /// ships only in lanes whose player gun takes part, and positive ship speeds (the lane
    /// marker and the distance ship's turn divide by the speed).
    static engine::Result<void> ValidateData(const Level& level, const engine::JsonReader& fields);

protected:
    void OnCreate() override;

private:
    /// Edit-time labels: "Sub Level: i" for each wave, then RenameShips on its three lanes.
    void OnValidate();
    /// "Ship: j" for each entry of `ships`, counting from 1.
    void RenameShips(std::vector<ShipSettings>& ships);

    std::string subLevelName = "Sub Level";
    std::string shipName = "Ship";
};

/// Holder of hand-placed test levels: every frame its first child is active and the others are
/// not, so the level under test is whichever is placed first.
class TestLevel : public engine::Component {
    NB_COMPONENT(TestLevel, engine::Component)

protected:
    void OnUpdate() override;
};

NB_DECLARE_FIELDS(Level)
NB_DECLARE_FIELDS(TestLevel)
