// Fuzzes the document loader on arbitrary bytes (templates, scenes, levels, the configuration),
// with all the game's types registered and a small assets folder the documents can refer to.
// Besides the sanitizers, these oracles abort on a wrong answer:
//  - every refused document yields an error naming the fuzzed file with a real position;
//  - a template that loads builds in a headless runtime and runs a few frames; a scene that loads
//    builds through the runtime's scene loading;
//  - a data asset that loads, written through its field table and read back, writes the same;
//  - a template or scene that loads can be formatted, the result loads, and formatting it again
//    changes nothing.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "engine/io/json_out.h"
#include "engine/io/log.h"
#include "engine/io/type_registry.h"
#include "game/level/level_format.h"
#include "game/registration/game_registration.h"
#include "oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr const char* kFileName = "fuzz.json";

using nb_fuzz::Fail;

std::unique_ptr<engine::AssetDatabase> gDb;

// Problems are reported in the fuzzed file, or in a referenced asset (mesh.bin is no JSON).
void CheckError(const engine::ContentError& e) {
    const bool inAsset = e.file.rfind("assets/", 0) == 0;
    if ((e.file != kFileName && !inAsset) || e.line < 1 || e.column < 1 || e.message.empty())
        Fail("error without a place", e.ToString());
}

void BuildTemplate(const engine::Template& t) {
    engine::Runtime rt;
    rt.scene().Instantiate(t);
    rt.Run(3);
}

void BuildScene(const engine::ScenePtr& scene) {
    engine::Runtime rt;
    rt.RegisterScene("Fuzz", [scene](std::string&) { return scene; });
    std::string error;
    if (!rt.LoadSceneNow("Fuzz", &error)) Fail("a loaded scene did not build", error);
    rt.Run(3);
}

void RoundTripAsset(const engine::DataAsset& asset) {
    const engine::DataAssetTypeInfo* info = engine::TypeRegistry::FindDataAsset(asset.assetType());
    if (!info) Fail("loaded asset of an unregistered type", asset.assetType());
    const engine::FieldTable* table = info->fields;
    engine::JsonOut fields = engine::WriteFields({&table, 1}, &asset, {});
    engine::JsonOut doc = engine::JsonOut::Object();
    doc.Set("kind", engine::JsonOut::String("asset"));
    doc.Set("type", engine::JsonOut::String(asset.assetType()));
    doc.Set("fields", fields);
    std::string text = engine::ToJsonText(doc);
    auto again = gDb->ParseAsset(text, kFileName);
    if (!again) Fail("a written asset does not load", again.error().ToString() + "\n" + text);
    engine::JsonOut rewritten = engine::WriteFields({&table, 1}, again.value().get(), {});
    if (!(rewritten == fields)) Fail("a written asset reads back differently", text);
}

void CheckFormat(std::string_view text) {
    auto once = LevelFormatter::FormatDocument(text, kFileName, *gDb);
    if (!once) Fail("a loaded document cannot be formatted", once.error().ToString());
    auto loads = gDb->ParseAny(once.value(), kFileName);
    if (!loads) Fail("a formatted document does not load", loads.error().ToString());
    auto twice = LevelFormatter::FormatDocument(once.value(), kFileName, *gDb);
    if (!twice || twice.value() != once.value()) Fail("formatting is not idempotent", once.value());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every type the game registers, so documents may use any component the game has.
    RegisterGameTypes();
    // The documents the fuzzed ones may refer to: the folder the regression test of the
    // fuzzer's findings uses too (tests/engine/io/fixtures/loader/fuzz/assets).
    gDb = std::make_unique<engine::AssetDatabase>(NB_FUZZ_ASSETS_DIR);
    for (const char* ref :
         {"templates/ships/ship.json", "templates/spawners/spawner.json", "templates/fleet.json",
          "levels/level.json", "_ShipData.json", "_Levels.json"})
        if (auto loaded = gDb->LoadAny(ref); !loaded)
            Fail("a seed asset does not load", loaded.error().ToString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::LogCapture quiet; // GetShip and the runtime may log; keep the fuzzer's output clean
    auto kind = gDb->ParseAny(text, kFileName);
    if (!kind) {
        // A document that is not even JSON fails in the parser, which has its own fuzzer.
        CheckError(kind.error());
        return 0;
    }
    switch (kind.value()) {
    case engine::DocumentKind::Template: {
        auto t = gDb->ParseTemplate(text, kFileName);
        if (!t) Fail("ParseAny and ParseTemplate disagree", t.error().ToString());
        BuildTemplate(*t.value());
        CheckFormat(text);
        break;
    }
    case engine::DocumentKind::Scene: {
        auto s = gDb->ParseScene(text, kFileName);
        if (!s) Fail("ParseAny and ParseScene disagree", s.error().ToString());
        BuildScene(s.value());
        CheckFormat(text);
        break;
    }
    case engine::DocumentKind::Asset: {
        auto a = gDb->ParseAsset(text, kFileName);
        if (!a) Fail("ParseAny and ParseAsset disagree", a.error().ToString());
        RoundTripAsset(*a.value());
        break;
    }
    }
    return 0;
}
