// The models the game ships: each one reads, is drawn by a template, keeps its front along +Z,
// and is what scripts/make_models.py writes.

#include "engine/mesh/gltf_loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kAssets = NB_ASSETS_DIR;

// Opened in binary so the byte comparison below sees the file unaltered. A file that cannot be
// opened comes back as an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Model file name -> every template that draws it.
std::map<std::string, std::set<std::string>> ModelsUsedByTemplates() {
    std::map<std::string, std::set<std::string>> used;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / "templates")) {
        if (entry.path().extension() != ".json") continue;
        // With exceptions turned off, malformed JSON yields a discarded value. That is neither
        // object nor array, so the walk adds nothing for it.
        const Json doc = Json::parse(ReadBytes(entry.path()), nullptr, false);
        const std::string name = entry.path().lexically_relative(kAssets).generic_string();
        // A lambda cannot name itself, so the walk receives itself as its first argument and
        // passes it on at each level.
        auto walk = [&](auto&& self, const Json& j) -> void {
            if (j.is_object()) {
                // Only a string "asset" directly inside a "mesh" object counts. The walk still
                // goes on into every value afterwards, so meshes nested at any depth are found.
                if (auto mesh = j.find("mesh"); mesh != j.end() && mesh->is_object() &&
                                                mesh->contains("asset") &&
                                                (*mesh)["asset"].is_string())
                    used[(*mesh)["asset"].get<std::string>()].insert(name);
                for (const auto& [key, value] : j.items())
                    self(self, value);
            } else if (j.is_array()) {
                for (const Json& value : j)
                    self(self, value);
            }
        };
        walk(walk, doc);
    }
    return used;
}

// The "models/" prefix gives these names the form that templates use in "asset", so the two can be
// looked up in each other directly.
std::set<std::string> ShippedModelFiles() {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(kAssets / "models"))
        files.insert("models/" + entry.path().filename().string());
    return files;
}

TEST(ShippedModels, EveryModelReadsIsPaintedSmallAndDrawnByATemplate) {
    const auto used = ModelsUsedByTemplates();
    const auto files = ShippedModelFiles();
    // Without this an empty folder would pass, as the loop would have nothing to check.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto mesh = LoadGltfFile(kAssets / file, file);
        ASSERT_TRUE(mesh) << mesh.error().ToString();
        EXPECT_TRUE(mesh.value().IsValid());
        EXPECT_EQ(mesh.value().colors.size(), mesh.value().VertexCount()) << "carries its paint";
        // Low poly: the software rasteriser draws every one of these each frame.
        EXPECT_GT(mesh.value().TriangleCount(), 0u);
        EXPECT_LE(mesh.value().TriangleCount(), 800u);
        EXPECT_TRUE(used.contains(file)) << "no template draws it";
    }
    // The other direction: a template must not name a model that is absent. A key is created only
    // together with its first template name, so begin() always has an element to show.
    for (const auto& [model, templates] : used) {
        SCOPED_TRACE(model + " drawn by " + *templates.begin());
        EXPECT_TRUE(files.contains(model)) << "names a model that is not in assets/models";
    }
}

// The game turns a ship's +Z toward its target and fires along a barrel's +Z: each hull's bow
// and each barrel's muzzle end must lie that way.
TEST(ShippedModels, BowsAndMuzzlesPointAlongPlusZ) {
    for (const char* file : {"models/player_ship.glb", "models/ship_1_hull.glb",
                             "models/ship_slow_1_hull.glb", "models/ship_suicide_1_hull.glb"}) {
        SCOPED_TRACE(file);
        auto mesh = LoadGltfFile(kAssets / file, file);
        ASSERT_TRUE(mesh) << mesh.error().ToString();
        const MeshBounds b = mesh.value().ComputeBounds();
        // Both sides are lengths measured from the model's origin. With a bow at 1.0, a stern at
        // -0.7 passes (1.0 > 0.9) and one at -0.9 fails (1.0 < 1.1), so a hull turned back to
        // front cannot pass.
        EXPECT_GT(b.max.z, -b.min.z + 0.2f) << "the bow reaches further forward than the stern";
        EXPECT_NEAR(b.max.x, -b.min.x, 0.05f) << "the hull is symmetric about its keel";
    }
    for (const char* file :
         {"models/barrel_short.glb", "models/barrel.glb", "models/barrel_long.glb",
          "models/enemy_barrel.glb", "models/enemy_barrel_heavy.glb"}) {
        SCOPED_TRACE(file);
        auto mesh = LoadGltfFile(kAssets / file, file);
        ASSERT_TRUE(mesh) << mesh.error().ToString();
        const MeshBounds b = mesh.value().ComputeBounds();
        // Together the two limits put nearly the whole barrel in front of its origin; one modelled
        // around its middle would fail the second.
        EXPECT_GT(b.max.z, 0.35f);
        EXPECT_LT(-b.min.z, 0.05f) << "the breech sits at the barrel's node";
    }
}

// The committed models are exactly what the script writes: run it into a fresh folder and
// compare every byte.
TEST(MakeModelsScript, WritesTheSameBytesAgain) {
    const fs::path python = "/usr/bin/python3";
    if (!fs::exists(python))
        GTEST_SKIP() << "/usr/bin/python3 is not installed (scripts/setup.sh installs it); the "
                        "model script cannot be run";
    testing_support::TempDir out;
    const fs::path script = fs::path(NB_SOURCE_DIR) / "scripts" / "make_models.py";
    // The quotes keep paths with spaces in one piece. Only standard output is dropped, so the
    // script's errors still reach the test log.
    const std::string command =
        python.string() + " '" + script.string() + "' '" + out.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out.path()))
        written.insert("models/" + entry.path().filename().string());
    // Comparing whole sets catches a model the script no longer writes as well as one that was
    // never committed.
    EXPECT_EQ(written, ShippedModelFiles());
    for (const std::string& file : written) {
        SCOPED_TRACE(file);
        // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two binary files.
        EXPECT_TRUE(ReadBytes(out.path() / fs::path(file).filename()) == ReadBytes(kAssets / file))
            << "differs from the committed file: run scripts/make_models.py and commit the result";
    }
}

} // namespace
} // namespace engine
