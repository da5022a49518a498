// Every component type the engine, the SDK stand-ins and the game declare is registered for
// documents: a type left out of its folder's registration function only shows when a document
// first names it, so this test finds the declarations in the sources (NB_COMPONENT) and checks
// each against the registry the program fills at start, and that a tiny document naming it loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/asset_database.h"
#include "engine/io/type_registry.h"
#include "game/registration/game_registration.h"

namespace {

namespace fs = std::filesystem;

struct Declaration {
    std::string type;
    std::string file; ///< relative to the source root, with '/'
    int line = 0;
};

/// The NB_COMPONENT declarations in the .h and .cpp files below `folder` of the source tree.
std::vector<Declaration> ScanDeclarations(const std::string& folder) {
    static const std::regex kDeclaration(R"(^\s*NB_COMPONENT\s*\(\s*([A-Za-z_]\w*)\s*,)");
    const fs::path root = NB_SOURCE_DIR;
    std::vector<Declaration> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string text; std::getline(in, text);) {
            ++number;
            std::smatch m;
            if (std::regex_search(text, m, kDeclaration))
                found.push_back(
                    {m[1].str(), fs::relative(entry.path(), root).generic_string(), number});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Declaration& a, const Declaration& b) { return a.file < b.file; });
    return found;
}

/// Where a type declared in `file` is registered: its folder's *_types.cpp or
/// *_registration.cpp (every engine module registers in engine/types/src/engine_types.cpp).
std::string RegistrationFileFor(const std::string& file) {
    if (file.rfind("engine/", 0) == 0) return "engine/types/src/engine_types.cpp";
    // A header's module is the folder above its include/; the registration file is in its src/.
    const std::size_t include = file.find("/include/");
    const fs::path sources = include == std::string::npos
                                 ? fs::path(file).parent_path()
                                 : fs::path(file.substr(0, include)) / "src";
    const fs::path folder = fs::path(NB_SOURCE_DIR) / sources;
    std::vector<std::string> candidates;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        auto endsWith = [&](const std::string& tail) {
            return name.size() > tail.size() &&
                   name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith("_types.cpp") || endsWith("_registration.cpp"))
            candidates.push_back((sources / name).generic_string());
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.empty())
        return "a new " + sources.generic_string() +
               "/<folder>_types.cpp whose function game/registration/src/game_registration.cpp "
               "calls";
    std::string out;
    for (const std::string& c : candidates)
        out += (out.empty() ? "" : " or ") + c;
    return out;
}

class GameRegistration : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameTypes(); }

    /// The declarations of the program's own types: the engine, the SDK stand-ins, the game.
    static const std::vector<Declaration>& ProgramTypes() {
        static const std::vector<Declaration> all = [] {
            std::vector<Declaration> out;
            for (const char* folder : {"engine", "sdk", "game"}) {
                auto part = ScanDeclarations(folder);
                out.insert(out.end(), part.begin(), part.end());
            }
            return out;
        }();
        return all;
    }
};

TEST_F(GameRegistration, EveryDeclaredComponentTypeIsRegistered) {
    ASSERT_FALSE(ProgramTypes().empty()) << "no NB_COMPONENT declaration found below "
                                         << NB_SOURCE_DIR << "; has the macro been renamed?";
    for (const Declaration& d : ProgramTypes()) {
        const engine::ComponentTypeInfo* info = engine::TypeRegistry::FindComponent(d.type);
        if (!info) {
            ADD_FAILURE() << "component type \"" << d.type << "\" (" << d.file << ":" << d.line
                          << ") is not registered, so no document can name it: add "
                          << "engine::TypeRegistry::Register<" << d.type << ">() to "
                          << RegistrationFileFor(d.file) << " (after its base type's line)";
            continue;
        }
        EXPECT_NE(info->fields, nullptr) << d.type << " has no field table";
        if (info->fields) {
            EXPECT_EQ(info->fields->Name(), d.type)
                << d.type << " is registered with the field table of another type (" << d.file
                << ")";
        }
    }
}

// The other way round: a registered type the scan does not see means the scan has gone stale
// (a new way of declaring components), and the test above would pass without looking.
TEST_F(GameRegistration, TheScanSeesEveryRegisteredComponentType) {
    std::set<std::string> declared;
    for (const Declaration& d : ProgramTypes())
        declared.insert(d.type);
    // Other tests of this program may have registered their own small types.
    for (const Declaration& d : ScanDeclarations("tests"))
        declared.insert(d.type);
    for (std::string_view name : engine::TypeRegistry::ComponentNames())
        EXPECT_TRUE(declared.count(std::string(name)))
            << "\"" << name << "\" is registered but no NB_COMPONENT(" << name
            << ", ...) was found below engine/, sdk/ or game/: teach this test's scan the way "
               "it is declared";
}

// The smallest document body of each type whose rules refuse it without fields: its
// "components" entry and the children its references need. Every other type is named bare.
const std::map<std::string, std::pair<std::string, std::string>>& SmallestDocuments() {
    static const std::map<std::string, std::pair<std::string, std::string>> documents = {
        {"Level",
         {R"({"levelSpawner": "templates/spawners/level_spawner.json",
              "subLevels": [{"lineCenter": {"ships": [{}]}}]})",
          ""}},
        {"LevelSpawner",
         {R"({"leftSpawnPoint": "P", "centerSpawnPoint": "P", "rightSpawnPoint": "P",
              "leftTargetPoint": "P", "centerTargetPoint": "P", "rightTargetPoint": "P",
              "spawnCheckpoint": "P",
              "checkpointPrefab": "templates/checkpoint/checkpoint_line.json"})",
          R"({"name": "P"})"}},
        {"SoundEffect", {R"({"clip": {"asset": "sounds/shot.wav"}})", ""}},
        {"GameManager", {R"({"gameConfig": "_GameConfig.json"})", ""}},
        {"GunFireAndAnimation",
         {R"({"fireTransforms": ["P"], "bulletPrefab": "templates/bullets/bullet.json"})",
          R"({"name": "P"})"}},
        {"PlayerGun",
         {R"({"middleGunObj": "templates/guns/gun_middle.json",
              "bigGunObj": "templates/guns/gun_big.json"})",
          ""}},
        {"PlayerShipBase", {R"({"unitPrefab": "templates/units/running_unit.json"})", ""}},
    };
    return documents;
}

// A document naming each type, with no fields or its smallest valid ones, loads against the
// shipped assets: the type's name, field table and defaults agree with the loader. An abstract
// type has no factory; a document naming one is refused, but not as an unknown type.
TEST_F(GameRegistration, ATinyDocumentNamingEachTypeLoads) {
    engine::AssetDatabase db(NB_ASSETS_DIR);
    int abstract = 0;
    for (const Declaration& d : ProgramTypes()) {
        const engine::ComponentTypeInfo* info = engine::TypeRegistry::FindComponent(d.type);
        if (!info) continue; // reported by EveryDeclaredComponentTypeIsRegistered
        SCOPED_TRACE(d.type + " (" + d.file + ")");
        std::string component = R"({"type": ")" + d.type + R"("})";
        std::string children = "[]";
        if (auto smallest = SmallestDocuments().find(d.type);
            smallest != SmallestDocuments().end()) {
            component =
                R"({"type": ")" + d.type + R"(", "fields": )" + smallest->second.first + "}";
            children = "[" + smallest->second.second + "]";
        }
        const std::string doc = R"({"kind": "template", "name": "Probe", "components": [)" +
                                component + R"(], "children": )" + children + "}";
        auto loaded = db.ParseTemplate(doc, "probe.json");
        if (info->type->create) {
            EXPECT_TRUE(loaded.ok())
                << loaded.error().ToString() << "\nIf " << d.type
                << " rightly needs fields, add its smallest valid ones to SmallestDocuments() in "
                   "this file.";
        } else {
            ++abstract;
            ASSERT_FALSE(loaded.ok()) << "an abstract type loaded";
            EXPECT_EQ(loaded.error().message.find("unknown component type"), std::string::npos)
                << loaded.error().ToString();
        }
    }
    EXPECT_LT(abstract, static_cast<int>(ProgramTypes().size()) / 2)
        << "most types should be creatable; is the factory check right?";
}

} // namespace
