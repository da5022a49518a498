// Inputs the document loader's fuzzer found (tests/engine/io/fixtures/loader/fuzz/), replayed
// with the fuzzer's own assets folder: each is refused with its place and problem, or loads,
// builds in a runtime and formats to a document that loads again.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "game/level/level_format.h"
#include "game/registration/game_registration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The documents lie directly in this folder; the assets they refer to lie in its "assets"
// subfolder, which becomes the database root.
const std::filesystem::path kFindings =
    std::filesystem::path(NB_SOURCE_DIR) / "tests/engine/io/fixtures/loader/fuzz";

struct Finding {
    const char* file;
    const char* words; // expected fragment of the error; null: the document loads
};

// A null fragment, not the "loads_" prefix of the file name, is what selects the loading path in
// the test.
const Finding kFindingCases[] = {
    {"name_with_slash.json", "object names cannot contain '/'"},
    {"empty_position.json", "objects[0].position: expected a vector [x, y, z] (an array of 3 "
                            "numbers), found 0 elements"},
    {"position_of_154_numbers.json", "found 154 elements"},
    {"reference_to_folder.json", "objects[0].children[0].template: asset \"levels\": is a folder"},
    {"asset_of_another_type.json", "\"_ShipData.json\" is a ShipData, not a LevelContainer"},
    {"reference_too_long.json", "cannot be resolved (File name too long)"},
    {"override_of_a_missing_component.json",
     "the root of \"templates/spawners/spawner.json\" has no Level component"},
    {"loads_scene_with_overrides.json", nullptr},
    {"loads_control_characters_in_names.json", nullptr},
    {"loads_partial_config.json", nullptr},
};

TEST(LoaderFuzzFindings, EachIsRefusedWithItsPlaceOrLoadsBuildsAndFormats) {
    RegisterGameTypes();
    engine::AssetDatabase db(kFindings / "assets");
    for (const Finding& f : kFindingCases) {
        SCOPED_TRACE(f.file);
        std::ifstream in(kFindings / f.file, std::ios::binary);
        ASSERT_TRUE(in) << "missing fixture";
        std::stringstream text;
        text << in.rdbuf();
        // Reports which kind of document the text is, or the error. It does not hand over the
        // content, so templates and scenes are parsed again below.
        auto kind = db.ParseAny(text.str(), f.file);
        if (f.words) {
            ASSERT_FALSE(kind.ok());
            EXPECT_EQ(kind.error().file, f.file);
            EXPECT_GE(kind.error().line, 1);
            EXPECT_GE(kind.error().column, 1);
            // Searches the full error text and not just the message, because some fragments begin
            // with the JSON path, such as "objects[0].position:".
            EXPECT_NE(kind.error().ToString().find(f.words), std::string::npos)
                << kind.error().ToString();
            continue;
        }
        ASSERT_TRUE(kind.ok()) << kind.error().ToString();
        // A fresh runtime for each document keeps objects of one finding out of the next.
        engine::Runtime rt;
        if (kind.value() == engine::DocumentKind::Template) {
            rt.scene().Instantiate(*db.ParseTemplate(text.str(), f.file).value());
        } else if (kind.value() == engine::DocumentKind::Scene) {
            auto scene = db.ParseScene(text.str(), f.file).value();
            // The scene is captured by value because the local variable ends with this block,
            // before the runtime runs.
            rt.RegisterScene("S", [scene](std::string&) { return scene; });
            ASSERT_TRUE(rt.LoadSceneNow("S"));
        }
        rt.Run(3);
        // Assets are not formatted here; for them, loading and running an empty runtime is the
        // whole check.
        if (kind.value() != engine::DocumentKind::Asset) {
            auto formatted = LevelFormatter::FormatDocument(text.str(), f.file, db);
            ASSERT_TRUE(formatted.ok()) << formatted.error().ToString();
            // The formatter's output must itself be a document the loader accepts.
            EXPECT_TRUE(db.ParseAny(formatted.value(), f.file).ok());
        }
    }
}

} // namespace
