// Looking into loaded templates without building them: the object paths a component recipe's
// references name, and the node a path leads to, which must be the node the build makes the
// object at that path from.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "loader_test_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace loader_test;
using engine::AssetDatabase;
using engine::TemplateNode;
using Paths = std::vector<std::string>;

class TemplatePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLoaderTestTypes();
        std::filesystem::create_directories(dir_.path() / "assets");
    }
    void Write(const std::string& reference, const std::string& text) {
        std::ofstream(dir_.path() / "assets" / reference, std::ios::binary) << text;
    }
    engine::TemplatePtr Parse(const std::string& text) {
        auto t = db_.ParseTemplate(text, "doc.json");
        EXPECT_TRUE(t.ok()) << t.error().ToString();
        return t.ok() ? t.value() : nullptr;
    }

    testing_support::TempDir dir_;
    AssetDatabase db_{dir_.path() / "assets"};
};

TEST_F(TemplatePathsTest, ReferencedPathsFollowTheDocumentAndSkipWhatNamesNoObject) {
    // Object fields and event binding targets ask for their paths in document order; null and
    // left-out references ask for nothing.
    auto t = Parse(R"({"kind": "template", "components": [{"type": "Holder", "fields": {
        "point": "Child/Deep", "target": null, "count": 3, "receiver": "Child",
        "onFire": [{"target": "", "component": "Receiver", "method": "Ping"}]}},
        {"type": "Holder", "fields": {"receiver": null}}, {"type": "Receiver"}],
      "children": [{"name": "Child", "components": [{"type": "Receiver"}],
                    "children": [{"name": "Deep"}]}]})");
    ASSERT_TRUE(t);
    const auto& recipes = t->root.components;
    EXPECT_EQ(engine::ReferencedObjectPaths(recipes[0]), (Paths{"Child/Deep", "Child", ""}));
    EXPECT_EQ(engine::ReferencedObjectPaths(recipes[1]), Paths{});
    EXPECT_EQ(engine::ReferencedObjectPaths(recipes[2]), Paths{});
    EXPECT_EQ(engine::ReferencedObjectPaths(engine::ComponentSpec::Of<Receiver>()), Paths{});
}

TEST_F(TemplatePathsTest, PathsInsideANestedTemplateAreInTheFrameOfTheOuterOne) {
    // The nested template refers to its own root and child; the override, written in the outer
    // document, refers in the outer frame and comes after the nested template's own fields.
    Write("turret.json", R"({"kind": "template", "name": "TurretRoot",
        "components": [{"type": "Holder", "fields": {"target": "", "receiver": "Gun"}}],
        "children": [{"name": "Gun", "components": [{"type": "Receiver"}]}]})");
    auto t = Parse(R"({"kind": "template", "children": [
        {"name": "Deck", "children": [{"template": "turret.json", "name": "Turret",
          "overrides": [{"path": "", "components": [{"type": "Holder",
                                                     "fields": {"point": "Mast"}}]}]}]},
        {"name": "Mast"}]})");
    ASSERT_TRUE(t);
    const TemplateNode* turret = engine::FindTemplateNode(t->root, "Deck/Turret");
    ASSERT_NE(turret, nullptr);
    ASSERT_EQ(turret->components.size(), 1u);
    EXPECT_EQ(engine::ReferencedObjectPaths(turret->components[0]),
              (Paths{"Deck/Turret", "Deck/Turret/Gun", "Mast"}));
    const TemplateNode* gun = engine::FindTemplateNode(t->root, "Deck/Turret/Gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_NE(engine::FindComponentSpec<Receiver>(*gun), nullptr);
    EXPECT_EQ(engine::FindTemplateNode(t->root, "Deck/TurretRoot"), nullptr);
    EXPECT_EQ(engine::FindTemplateNode(t->root, "Gun"), nullptr);
}

// A tree built in code with duplicate sibling names (the loader only refuses them where a
// reference would be ambiguous). Each node has its own layer, to tell built objects apart.
TemplateNode Node(std::string name, int layer, std::vector<TemplateNode> children = {}) {
    TemplateNode n;
    n.name = std::move(name);
    n.layer = layer;
    n.children = std::move(children);
    return n;
}

TEST_F(TemplatePathsTest, FindingANodeAgreesWithWhatTheBuildResolves) {
    const Paths paths = {"",   "A",    "A/X", "A/Y", "A/Y/Z", "B",    "AB", "A/",
                         "/A", "A//X", "C",   "A/W", "B/X",   "A/X/", "a"};
    engine::Template t;
    t.root = Node("Root", 1,
                  {Node("A", 2, {Node("X", 3)}),
                   Node("A", 4, {Node("Y", 5, {Node("Z", 6)}), Node("X", 7)}), Node("AB", 8),
                   Node("B", 9)});
    std::vector<engine::GameObject*> built;
    t.root.components.push_back(
        engine::ComponentSpec::Of<Receiver>([&](Receiver&, const engine::BuildContext& b) {
            for (const std::string& p : paths)
                built.push_back(b.Resolve(p));
        }));
    EXPECT_EQ(engine::ReferencedObjectPaths(t.root.components[0]), paths);
    // The probe resolves none of them.
    EXPECT_EQ(built, std::vector<engine::GameObject*>(paths.size(), nullptr));
    built.clear();

    engine::Runtime rt;
    rt.scene().Instantiate(t);
    ASSERT_EQ(built.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE("path \"" + paths[i] + "\"");
        const TemplateNode* node = engine::FindTemplateNode(t.root, paths[i]);
        ASSERT_EQ(node != nullptr, built[i] != nullptr);
        if (node) {
            EXPECT_EQ(node->layer, built[i]->layer());
        }
    }
    // The cases that matter, spelled out: the first of two siblings named "A" wins, unless only
    // the second leads on to the rest of the path.
    EXPECT_EQ(engine::FindTemplateNode(t.root, "A")->layer, 2);
    EXPECT_EQ(engine::FindTemplateNode(t.root, "A/X")->layer, 3);
    EXPECT_EQ(engine::FindTemplateNode(t.root, "A/Y/Z")->layer, 6);
    EXPECT_EQ(engine::FindTemplateNode(t.root, "")->layer, 1);
}

} // namespace
