#pragma once
// Shared by the engine type tests: a temporary assets folder with its database, and a tiny
// receiver component that journals the calls event bindings and animation events make.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "engine/io/fields.h"
#include "support/temp_dir.h"

namespace types_test {

class Receiver : public engine::Component {
    NB_COMPONENT(Receiver, engine::Component)
public:
    std::vector<std::string> journal;
    void Ping() { journal.push_back("Ping"); }
    void Fire(int n) { journal.push_back("Fire " + std::to_string(n)); }
};

/// A template built from files written into a fresh assets folder, with the engine's types and
/// the receiver registered.
class TypesTest : public ::testing::Test {
protected:
    TypesTest();

    /// Writes `text` as the asset `reference`.
    void Write(const std::string& reference, const std::string& text);
    engine::AssetDatabase& Db() { return *db_; }
    /// Loads the template `reference` and builds it in the runtime's scene; fails the test when
    /// it does not load.
    engine::GameObject* Build(const std::string& reference);
    /// The object at `path` below `root` ("" is the root).
    static engine::GameObject& At(engine::GameObject& root, const std::string& path);

    testing_support::TempDir dir_;
    std::unique_ptr<engine::AssetDatabase> db_;
    engine::Runtime rt_;
};

} // namespace types_test

NB_DECLARE_FIELDS(types_test::Receiver)
