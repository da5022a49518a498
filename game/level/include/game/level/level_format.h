#pragma once
// Edit-time upkeep of level documents: the labels of waves ("Sub Level: 1") and ship entries
// ("Ship: 3") follow their positions. Levels are edited as text, so `navalbattle assets format`
// runs this over a level file; nothing changes during play.

#include "engine/io/asset_database.h"
#include "engine/io/content_error.h"
#include "game/level/level.h"

#include <string>
#include <string_view>

class LevelFormatter {
public:
    /// Runs the level's edit-time validation: relabels its waves and ship entries. Nothing else
    /// of the level changes (subLevelsCount included).
    static void Validate(Level& level) { level.OnValidate(); }

    /// The document `text` (a level template, or a scene holding levels) with the labels of
    /// every Level it carries rewritten, in the house JSON style. The document must load
    /// cleanly first (references resolve through `db`); otherwise its first problem is returned
    /// and nothing is produced. Only the "name" of waves and ship entries change, inserted
    /// first in their objects where they were missing.
    static engine::Result<std::string> FormatDocument(std::string_view text,
                                                      const std::string& displayName,
                                                      engine::AssetDatabase& db);
};
