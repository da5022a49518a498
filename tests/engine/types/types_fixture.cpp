/*
 * Gives each test its own assets folder and database, writes documents into it, and loads and
 * instantiates templates in the test's runtime.
 */
#include "types_fixture.h"

#include <fstream>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/type_registry.h"
#include "engine/types/engine_types.h"

namespace types_test {

NB_DEFINE_COMPONENT(Receiver, NB_METHOD(Receiver, Ping), NB_METHOD(Receiver, Fire))

TypesTest::TypesTest() {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Register<Receiver>();
    std::filesystem::create_directories(dir_.path() / "assets");
    db_ = std::make_unique<engine::AssetDatabase>(dir_.path() / "assets");
}

void TypesTest::Write(const std::string& reference, const std::string& text) {
    auto path = dir_.path() / "assets" / reference;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given, and the temporary stream closes at the end of the
    // statement, so the text is written out before a load.
    std::ofstream(path, std::ios::binary) << text;
}

engine::GameObject* TypesTest::Build(const std::string& reference) {
    auto t = Db().LoadTemplate(reference);
    EXPECT_TRUE(t.ok()) << t.error().ToString();
    if (!t.ok()) return nullptr;
    return &rt_.scene().Instantiate(*t.value());
}

engine::GameObject& TypesTest::At(engine::GameObject& root, const std::string& path) {
    if (path.empty()) return root;
    engine::Transform* t = root.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    // EXPECT_NE records the failure but does not stop the test, so the root stands in to keep the
    // returned reference valid.
    return t ? t->gameObject() : root;
}

} // namespace types_test

NB_FIELDS(types_test::Receiver)
