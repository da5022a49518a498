// The document loader: what good documents build, and a table of small bad documents with the
// place and the message each must report.

#include "engine/core/runtime.h"
#include "engine/io/asset_database.h"
#include "engine/io/json_out.h"
#include "engine/io/type_registry.h"
#include "loader_test_types.h"
#include "support/case_names.h"
#include "support/content_error_check.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

using namespace loader_test;
using engine::AssetDatabase;

// Each test gets its own temporary folder with an "assets" folder inside it and one database over
// that. Tests put files there with Write(), then load them by reference through Db(), or parse
// text directly while the references inside it are resolved from the same folder.
class LoaderTest : public ::testing::Test {
protected:
    // Runs before every test in this fixture, so within one process the registration is repeated
    // and has to tolerate that. It must come before any parsing, because documents name Holder,
    // Receiver and Table by their registered type names.
    void SetUp() override { RegisterLoaderTestTypes(); }

    // The reference is relative to the assets folder and may contain subfolders, which are created
    // as needed. Writing the same reference again replaces the old content, which the test of a
    // corrected file relies on. Binary mode keeps line breaks exactly as given, so positions in
    // the file match positions in the string.
    void Write(const std::string& reference, const std::string& text) {
        auto path = dir_.path() / "assets" / reference;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load on the next line sees the whole text.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The database is created on the first call and kept until the test ends, so whatever it
    // caches is carried from one load to the next within a test.
    AssetDatabase& Db() {
        if (!db_) {
            // A test that writes no files still reaches this point, so the folder is created here
            // too and the database is given a path that exists.
            std::filesystem::create_directories(dir_.path() / "assets");
            db_ = std::make_unique<AssetDatabase>(dir_.path() / "assets");
        }
        return *db_;
    }

    // Members are destroyed in reverse order of declaration, so the database goes before the
    // folder it reads from. Keep dir_ above db_.
    testing_support::TempDir dir_;
    std::unique_ptr<AssetDatabase> db_;
};

// A template exercising every field kind, with a nested template placed twice.
constexpr const char* kShip = R"({
  "kind": "template",
  "name": "Ship",
  "components": [{"type": "Holder", "fields": {"target": "Gun", "count": 7}}],
  "children": [{"name": "Gun", "components": [{"type": "Receiver"}]}]
})";

// Entry "a" leaves out its lane and entry "b" sets it, so both a default and a given value pass
// through the loader and the writer.
constexpr const char* kTable = R"({"kind": "asset", "type": "Table",
  "fields": {"size": 2, "entries": [{"name": "a"}, {"name": "b", "lane": "right"}]}})";

// Object paths are relative to the template's root: "Child/Deep" is the grandchild, not a path
// from the scene. ShipA is a plain instance, while ShipB changes the Holder on its own root
// through the empty path and switches off its Gun.
constexpr const char* kGood = R"({
  "kind": "template",
  "name": "Root",
  "layer": 3,
  "position": [1, 2, 3],
  "components": [{
    "type": "Holder",
    "fields": {
      "count": 3, "speed": 1.5, "flag": true, "label": "hello", "offset": [0, 1, 0],
      "color": "#ff000080", "lane": "center", "target": "Child", "point": "Child/Deep",
      "receiver": "Child", "prefab": "ship.json", "table": "table.json",
      "waves": [{"ships": [{"hp": 1}, {"name": "second", "lane": "right", "speed": 4}]}],
      "onFire": [{"target": "Child", "component": "Receiver", "method": "Ping"},
                 {"target": "Child", "component": "Receiver", "method": "Add", "arg": 4},
                 {"target": "Child", "component": "Receiver", "method": "Wait", "arg": 9}],
      "onCount": [{"target": "Child", "component": "Receiver", "method": "Scale"},
                  {"target": "Child", "component": "Receiver", "method": "Say", "arg": "hi"}]
    }
  }],
  "children": [
    {"name": "Child", "active": false, "components": [{"type": "Receiver"}],
     "children": [{"name": "Deep", "rotation": [0, 90, 0], "scale": [2, 2, 2]}]},
    {"template": "ship.json", "name": "ShipA", "position": [-1, 0, 0]},
    {"template": "ship.json", "name": "ShipB",
     "overrides": [{"path": "", "components": [{"type": "Holder", "fields": {"count": 8}}]},
                   {"path": "Gun", "active": false}]}
  ]
})";

// Only the two referenced files are written to disk. The main document is handed over as text, and
// "good.json" is just the name it is parsed under.
TEST_F(LoaderTest, GoodTemplateBuildsWithEveryFieldKindAndNestedInstances) {
    Write("ship.json", kShip);
    Write("table.json", kTable);
    auto t = Db().ParseTemplate(kGood, "good.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();

    // A new Runtime already has a scene to build into, so no scene has to be loaded first.
    // Everything below reads the built objects rather than the parsed template.
    engine::Runtime rt;
    engine::GameObject& root = rt.scene().Instantiate(*t.value());
    EXPECT_EQ(root.layer(), 3);
    auto* h = root.GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 3);
    EXPECT_FLOAT_EQ(h->speed, 1.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hello");
    EXPECT_EQ(h->offset, engine::Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(h->color.r, 1.0f);
    // The last two digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(h->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(h->lane, Lane::center);

    // Find() gives null for an unknown name, so the result is tested before it is dereferenced and
    // a lost child fails the assertion below instead of crashing. The child is inactive, and
    // Find() is expected to return it all the same.
    engine::GameObject* child =
        root.transform().Find("Child") ? &root.transform().Find("Child")->gameObject() : nullptr;
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->activeSelf());
    // Comparing addresses shows that the path was resolved to the very object built in this
    // instance. The receiver reference uses the same path but has to yield the component on that
    // object.
    EXPECT_EQ(h->target.Get(), child);
    EXPECT_EQ(h->receiver.Get(), child->GetComponent<Receiver>());
    ASSERT_TRUE(h->point);
    // The field refers to a transform, so the owning object's name and the scale set in the
    // document together show that the path reached the grandchild.
    EXPECT_EQ(h->point->gameObject().name(), "Deep");
    EXPECT_EQ(h->point->localScale(), engine::Vec3(2, 2, 2));
    ASSERT_TRUE(h->prefab);
    EXPECT_EQ(h->prefab->source, "ship.json");
    ASSERT_TRUE(h->table);
    EXPECT_EQ(h->table->entries.size(), 2u);
    EXPECT_EQ(h->table->entries[1].lane, Lane::right);
    EXPECT_EQ(h->table->assetPath(), "table.json");

    ASSERT_EQ(h->waves.size(), 1u);
    ASSERT_EQ(h->waves[0].ships.size(), 2u);
    EXPECT_EQ(h->waves[0].ships[0].hp, 1);
    EXPECT_EQ(h->waves[0].ships[0].name, "Entry"); // left out: keeps the record's default
    EXPECT_EQ(h->waves[0].ships[1].name, "second");
    EXPECT_FLOAT_EQ(h->waves[0].ships[1].speed, 4.0f);

    // Bindings call through the method table: fixed arguments, the event's own argument, and a
    // routine started by name.
    auto* receiver = child->GetComponent<Receiver>();
    // Bindings run in the order they are listed. The routine logs its start during Invoke()
    // itself, and nothing more is logged because no frame is run here. Child is inactive, yet the
    // calls still reach its Receiver.
    h->onFire.Invoke();
    // Scale has no "arg" in the document, so it receives the event's own 6 and logs it as a float.
    // Say has the fixed argument "hi", which is used in place of the 6.
    h->onCount.Invoke(6);
    EXPECT_EQ(receiver->journal, (std::vector<std::string>{"Ping", "Add 4", "Wait start 9",
                                                           "Scale 6.000000", "Say hi"}));

    // Each instance's references stay inside that instance; the override changed one field.
    auto findHolder = [&](const char* name) {
        return root.transform().Find(name)->gameObject().GetComponent<Holder>();
    };
    Holder* a = findHolder("ShipA");
    Holder* b = findHolder("ShipB");
    ASSERT_TRUE(a && b);
    // ShipA keeps the 7 written in ship.json and ShipB has the 8 from its override, so the
    // override must not alter the template shared by both.
    EXPECT_EQ(a->count, 7);
    EXPECT_EQ(b->count, 8);
    // Both instances contain an object called Gun. Checking the parent of each target shows that
    // neither reference was resolved to the other ship's Gun.
    EXPECT_EQ(a->target->transform().parent(), &a->transform());
    EXPECT_EQ(b->target->transform().parent(), &b->transform());
    EXPECT_FALSE(b->target->activeSelf());
    EXPECT_EQ(a->transform().localPosition(), engine::Vec3(-1, 0, 0));
}

TEST_F(LoaderTest, WriterNamesReferencesByPathAndIncludesStateOnlyWhenAsked) {
    Write("ship.json", kShip);
    Write("table.json", kTable);
    auto t = Db().ParseTemplate(kGood, "good.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();
    engine::Runtime rt;
    engine::GameObject& root = rt.scene().Instantiate(*t.value());
    const Holder& h = *root.GetComponent<Holder>();

    // The default context includes run-time state, which is why "derived" is expected in this
    // output.
    engine::JsonOut dump = engine::TypeRegistry::WriteComponent(h, {});
    // The document says "Child", but the writer names the object by its full path in the scene,
    // which starts at the instantiated root.
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("target")), "\"Root/Child\"");
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("point")), "\"Root/Child/Deep\"");
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("lane")), "\"center\"");
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("prefab")), "\"ship.json\"");
    // An event is written as the number of its bindings, three here, not as the bindings
    // themselves.
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("onFire")), "3");
    // The colour was read from a hex string but is written as four floats. Alpha is 128 / 255 =
    // 0.50196078..., printed as 0.5019608.
    EXPECT_EQ(engine::ToCompactJson(*dump.Find("color")), "[1.0, 0.0, 0.0, 0.5019608]");
    ASSERT_NE(dump.Find("derived"), nullptr);

    // With state left out, the same component must be written without "derived". The loader
    // rejects that field in a document, as the "derived state in data" case shows, so output meant
    // as data cannot contain it.
    engine::WriteContext data;
    data.includeState = false;
    EXPECT_EQ(engine::TypeRegistry::WriteComponent(h, data).Find("derived"), nullptr);
}

// The asset goes from file to object to JSON, then from that JSON to a second object and back to
// JSON. The two written forms are compared, not the original text, since the text may leave out
// fields that have defaults.
TEST_F(LoaderTest, DataAssetRoundTripsThroughItsTable) {
    Write("table.json", kTable);
    auto table = Db().LoadAsset<Table>("table.json");
    ASSERT_TRUE(table.ok()) << table.error().ToString();
    const engine::FieldTable* fields = &engine::FieldsOf<Table>();
    engine::JsonOut written = engine::JsonOut::Object();
    // The writer produces only the fields, so the kind and type are added by hand to make a whole
    // document that ParseAsset() accepts.
    written.Set("kind", engine::JsonOut::String("asset"));
    written.Set("type", engine::JsonOut::String("Table"));
    written.Set("fields",
                engine::WriteFields(
                    {&fields, 1}, static_cast<const engine::DataAsset*>(table.value().get()), {}));
    auto again = Db().ParseAsset(engine::ToJsonText(written), "again.json");
    ASSERT_TRUE(again.ok()) << again.error().ToString();
    engine::JsonOut rewritten = engine::WriteFields(
        {&fields, 1}, static_cast<const engine::DataAsset*>(again.value().get()), {});
    EXPECT_EQ(rewritten, *written.Find("fields"));
}

// The override without a "path" applies to the instance's root. Its "Camera" is looked up among
// the scene's objects, whereas "Gun", which comes from the template, is still looked up inside the
// instance and ends up as "Enemy/Gun".
TEST_F(LoaderTest, SceneLoadsThroughTheRuntimeAndABadOneKeepsTheCurrentScene) {
    Write("ship.json", kShip);
    Write("main.json", R"({"kind": "scene", "name": "Main", "objects": [
        {"name": "Camera"},
        {"template": "ship.json", "name": "Enemy",
         "overrides": [{"components": [{"type": "Holder", "fields": {"point": "Camera"}}]}]}]})");
    // The raw string contains a line break, so the bad reference "B" stands on the second line of
    // the file. The ":2:" expected in the error below depends on that break.
    Write("broken.json", R"({"kind": "scene", "name": "Broken", "objects": [
        {"name": "A", "components": [{"type": "Holder", "fields": {"target": "B"}}]}]})");
    engine::Runtime rt;
    rt.RegisterScene("Main", Db().SceneSourceFor("main.json"));
    // Registering a scene with a bad document raises no complaint here; the error is expected only
    // when the scene is loaded.
    rt.RegisterScene("Broken", Db().SceneSourceFor("broken.json"));
    std::string error;
    ASSERT_TRUE(rt.LoadSceneNow("Main", &error)) << error;
    engine::GameObject* enemy = rt.scene().FindPath("Enemy");
    ASSERT_NE(enemy, nullptr);
    auto* h = enemy->GetComponent<Holder>();
    EXPECT_EQ(h->point.Get(), &rt.scene().FindPath("Camera")->transform());
    EXPECT_EQ(h->target.Get(), rt.scene().FindPath("Enemy/Gun"));

    // The load has to fail before the running scene is replaced, so Enemy from "Main" can still be
    // found afterwards.
    EXPECT_FALSE(rt.LoadSceneNow("Broken", &error));
    EXPECT_NE(error.find("assets/broken.json:2:"), std::string::npos) << error;
    EXPECT_NE(error.find("no object at path \"B\""), std::string::npos) << error;
    EXPECT_NE(rt.scene().FindPath("Enemy"), nullptr);
}

// Floats are printed with only the digits they need, so 0.15f gives "0.15", while whole numbers
// keep a ".0" and still read as floats.
TEST(JsonOutTest, HouseStyleNumbersAndLayout) {
    EXPECT_EQ(engine::FormatFloat(0.15f), "0.15");
    EXPECT_EQ(engine::FormatFloat(5.0f), "5.0");
    EXPECT_EQ(engine::FormatFloat(-3.0f), "-3.0");
    EXPECT_EQ(engine::FormatFloat(0.01f), "0.01");
    engine::JsonOut o = engine::JsonOut::Object();
    // The temporary array lives until the end of the full statement, so the pointer from data() is
    // valid while WriteVec() reads it.
    o.Set("v", engine::WriteVec(std::array<float, 3>{0, 0, 14}.data(), 3));
    // Set() returns the stored value, so Push() adds the empty object to the list already inside
    // "o" and not to a copy.
    o.Set("list", engine::JsonOut::Array()).Push(engine::JsonOut::Object());
    o.Insert(0, "first", engine::JsonOut::String("a\"b"));
    // Insert at index 0 puts "first" ahead of the keys set earlier. The vector of numbers stays on
    // one line, while the list holding an object gets a line per element. The text ends with a
    // line break.
    EXPECT_EQ(engine::ToJsonText(o),
              "{\n  \"first\": \"a\\\"b\",\n  \"v\": [0.0, 0.0, 14.0],\n  \"list\": [\n    {}\n"
              "  ]\n}\n");
}

// ---- Bad documents ----

struct BadCase {
    const char* name;
    // Keyed by reference. When errorFile is not "doc.json" it must be a key here, because the test
    // looks up that file's text to find the expected position.
    std::map<std::string, std::string> files; // extra assets the document refers to
    const char* document;                     // loaded as "doc.json" from the assets folder
    const char* errorFile;                    // reference of the file the error must name
    const char* at;    // the error's position is where this text first occurs in that file
    const char* path;  // expected JSON path
    const char* words; // expected fragment of the message
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the case when a test
// fails, so it has to stay in the same namespace as BadCase.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << ": " << c.document;
}

// The body is one or more keys without the outer braces, and must not be empty, or a comma would
// be left before the closing brace. For example, the body "layer": 40 gives {"kind": "template",
// "name": "Doc", "layer": 40}.
std::string Tpl(const std::string& body) {
    return R"({"kind": "template", "name": "Doc", )" + body + "}";
}
// Takes a complete JSON object, braces included, for the Holder on the root. Child has no
// components and Other has a Receiver, so a case can pick a target with or without one. The fields
// come before the children, so a search for "Child" meets the reference before the object's name.
std::string WithHolder(const std::string& fields) {
    return Tpl(
        R"("components": [{"type": "Holder", "fields": )" + fields +
        R"(}], "children": [{"name": "Child"}, {"name": "Other", "components": [{"type": "Receiver"}]}])");
}

// Built by appending: GCC 12 at -O3 takes `"text" + std::string` for an overlapping copy.
std::string ChainFile(int i) {
    std::string name = "t";
    name += std::to_string(i);
    name += ".json";
    return name;
}

// Makes n + 1 files, t0.json to tn.json, each nesting the next; the last is a plain leaf, so the
// chain ends without a missing file. Chain(2) gives t0 -> t1 -> t2.
std::map<std::string, std::string> Chain(int n) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < n; ++i) {
        std::string body = R"("children": [{"template": ")";
        body += ChainFile(i + 1);
        body += R"("}])";
        files[ChainFile(i)] = Tpl(body);
    }
    files[ChainFile(n)] = Tpl(R"("layer": 1)");
    return files;
}

// The documents are built first and the table then refers to them by index. Adding a document
// anywhere but at the end shifts the later indexes, and the rows that use them have to follow.
const std::vector<BadCase>& BadCases() {
    // The rows keep only c_str() pointers into these strings, so the array must be static and its
    // strings must not change after the table is built.
    static const std::string s[] = {
        Tpl(R"("componets": [])"),
        Tpl(R"("components": [{"type": "Holdr"}])"),
        WithHolder(R"({"cout": 1})"),
        WithHolder(R"({"lane": "middle"})"),
        WithHolder(R"({"lane": 1})"),
        WithHolder(R"({"count": "three"})"),
        WithHolder(R"({"waves": [{"ships": [{"hp": 1}, {"lane": "lfet"}]}]})"),
        WithHolder(
            R"({"onFire": [{"target": "Other", "component": "Receiver", "method": "Pong"}]})"),
        WithHolder(
            R"({"onFire": [{"target": "Other", "component": "Receiver", "method": "Add", "arg": "x"}]})"),
        WithHolder(
            R"({"onFire": [{"target": "Other", "component": "Receiver", "method": "Ping", "arg": 1}]})"),
        WithHolder(
            R"({"onFire": [{"target": "Other", "component": "Receiver", "method": "Add"}]})"),
        WithHolder(
            R"({"onFire": [{"target": "Child", "component": "Receiver", "method": "Ping"}]})"),
        WithHolder(R"({"prefab": "templates/missing.json"})"),
        WithHolder(R"({"prefab": "../outside.json"})"),
        WithHolder(R"({"prefab": 12})"),
        WithHolder(R"({"derived": 3})"),
        WithHolder(R"({"target": "Nope"})"),
        Tpl(R"("children": [{"name": "Child", "children": [{"name": "Deep"}]}], "components": [{"type": "Holder", "fields": {"point": "Child/Deeep"}}])"),
        WithHolder(R"({"receiver": "Child"})"),
        WithHolder(R"({"table": "ship.json"})"),
        WithHolder(R"({"table": "table_bad.json"})"),
        WithHolder(R"({"color": [2, 0, 0]})"),
        WithHolder(R"({"offset": [1, 2]})"),
        Tpl(R"("components": [{"type": "Abstract"}])"),
        R"({"name": "NoKind"})",
        Tpl(R"("children": [{"name": "A"}, {"name": "A"}], "components": [{"type": "Holder", "fields": {"target": "A"}}])"),
        Tpl(R"("layer": 40)"),
        Tpl(R"("children": [{"name": "a/b"}])"),
        Tpl(R"("children": [{"template": "ship.json", "overrides": [{"path": "Gunn"}]}])"),
        Tpl(R"("children": [{"template": "ship.json", "overrides": [{"path": "Gun", "components": [{"type": "Holder"}]}]}])"),
        Tpl(R"("children": [{"template": "ship.json"}, {"template": "ship.json"}])"),
        Tpl(R"("children": [{"template": "a.json"}])"),
        Tpl(R"("children": [{"template": "t0.json"}])"),
        Tpl(R"("children": [{"template": "table.json"}])"),
        R"({"kind": "asset", "type": "Tabel", "fields": {}})",
        R"({"kind": "asset", "type": "Table", "fields": {"size": -1}})",
        R"({"kind": "asset", "type": "Table", "fields": {"entries": [{"lane": "up"}]}})",
        R"({"kind": "scene", "name": "S", "objects": [{"name": "A", "components": [{"type": "Holder", "fields": {"target": "A/B"}}]}]})",
    };
    // These maps can be ordinary locals because each row copies its files, unlike the document
    // text, which it only points to.
    const std::map<std::string, std::string> ship = {{"ship.json", kShip}};
    const std::map<std::string, std::string> tables = {
        {"ship.json", kShip},
        {"table_bad.json", R"({"kind": "asset", "type": "Table", "fields": {"size": -2}})"}};
    // The document nests a.json, which nests b.json, which nests a.json again. The cycle closes in
    // b.json, so the error is expected there and not in doc.json.
    const std::map<std::string, std::string> cycle = {
        {"a.json", Tpl(R"("children": [{"template": "b.json"}])")},
        {"b.json", Tpl(R"("children": [{"template": "a.json"}])")}};
    // Where a short text would match too early, the search text includes its neighbours: "A"}}
    // skips the two children named "A" and finds the reference to them. Duplicate names are
    // reported where a path becomes ambiguous. For the nesting case, with a limit of 16, doc.json
    // is level 1 and t0.json level 2, so t14.json is level 16 and its reference to t15.json is the
    // first one too deep.
    static const std::vector<BadCase> cases = {
        {"typo in object key",
         {},
         s[0].c_str(),
         "doc.json",
         "\"componets\"",
         "componets",
         "unknown field \"componets\" (did you mean \"components\"?)"},
        {"unknown component type",
         {},
         s[1].c_str(),
         "doc.json",
         "\"Holdr\"",
         "components[0].type",
         "unknown component type \"Holdr\" (did you mean \"Holder\"?)"},
        {"typo in a field",
         {},
         s[2].c_str(),
         "doc.json",
         "\"cout\"",
         "components[0].fields.cout",
         "unknown field \"cout\" (did you mean \"count\"?)"},
        {"bad enumeration value",
         {},
         s[3].c_str(),
         "doc.json",
         "\"middle\"",
         "components[0].fields.lane",
         "unknown value \"middle\""},
        {"enumeration as a number",
         {},
         s[4].c_str(),
         "doc.json",
         "1}",
         "components[0].fields.lane",
         "written by name, not by number"},
        {"wrong value kind",
         {},
         s[5].c_str(),
         "doc.json",
         "\"three\"",
         "components[0].fields.count",
         "expected an integer, found a string"},
        {"deep record path",
         {},
         s[6].c_str(),
         "doc.json",
         "\"lfet\"",
         "components[0].fields.waves[0].ships[1].lane",
         "did you mean \"left\"?"},
        {"unknown method",
         {},
         s[7].c_str(),
         "doc.json",
         "\"Pong\"",
         "components[0].fields.onFire[0].method",
         "has no method \"Pong\" (did you mean \"Ping\"?)"},
        {"argument of the wrong kind",
         {},
         s[8].c_str(),
         "doc.json",
         "\"x\"",
         "components[0].fields.onFire[0].arg",
         "Receiver.Add takes an int"},
        {"argument for a method without one",
         {},
         s[9].c_str(),
         "doc.json",
         "1}",
         "components[0].fields.onFire[0].arg",
         "Receiver.Ping takes no argument"},
        {"missing argument",
         {},
         s[10].c_str(),
         "doc.json",
         "{\"target\"",
         "components[0].fields.onFire[0]",
         "give the value in \"arg\""},
        {"binding target without the component",
         {},
         s[11].c_str(),
         "doc.json",
         "\"Child\", \"comp",
         "components[0].fields.onFire[0].target",
         "has no Receiver component"},
        {"missing asset",
         {},
         s[12].c_str(),
         "doc.json",
         "\"templates/missing.json\"",
         "components[0].fields.prefab",
         "\"templates/missing.json\": file not found"},
        {"path leaving the assets folder",
         {},
         s[13].c_str(),
         "doc.json",
         "\"../outside.json\"",
         "components[0].fields.prefab",
         "contains \"..\""},
        {"asset reference of the wrong kind",
         {},
         s[14].c_str(),
         "doc.json",
         "12}",
         "components[0].fields.prefab",
         "expected the asset path of a template"},
        {"derived state in data",
         {},
         s[15].c_str(),
         "doc.json",
         "\"derived\"",
         "components[0].fields.derived",
         "derived at run time"},
        {"object path that does not exist",
         {},
         s[16].c_str(),
         "doc.json",
         "\"Nope\"",
         "components[0].fields.target",
         "no object at path \"Nope\""},
        {"object path with a typo below",
         {},
         s[17].c_str(),
         "doc.json",
         "\"Child/Deeep\"",
         "components[0].fields.point",
         "no object at path \"Child/Deeep\" (did you mean \"Deep\"?)"},
        {"component reference without the component",
         {},
         s[18].c_str(),
         "doc.json",
         "\"Child\"}",
         "components[0].fields.receiver",
         "has no Receiver component"},
        {"data asset reference to a template", ship, s[19].c_str(), "doc.json", "\"ship.json\"",
         "components[0].fields.table", "is a template, not a data asset"},
        {"bad referenced data asset", tables, s[20].c_str(), "table_bad.json", "-2", "fields.size",
         "size cannot be negative"},
        {"colour out of range",
         {},
         s[21].c_str(),
         "doc.json",
         "2,",
         "components[0].fields.color[0]",
         "colour components go from 0 to 1"},
        {"vector of the wrong size",
         {},
         s[22].c_str(),
         "doc.json",
         "[1, 2]",
         "components[0].fields.offset",
         "found 2 elements"},
        {"abstract component type",
         {},
         s[23].c_str(),
         "doc.json",
         "\"Abstract\"",
         "components[0].type",
         "is abstract"},
        {"document without a kind",
         {},
         s[24].c_str(),
         "doc.json",
         "{",
         "",
         "missing field \"kind\""},
        {"ambiguous object path",
         {},
         s[25].c_str(),
         "doc.json",
         "\"A\"}}",
         "components[0].fields.target",
         "2 objects are at \"A\""},
        {"layer out of range", {}, s[26].c_str(), "doc.json", "40", "layer", "from 0 to 31"},
        {"slash in an object name",
         {},
         s[27].c_str(),
         "doc.json",
         "\"a/b\"",
         "children[0].name",
         "cannot contain '/'"},
        {"override path that does not exist", ship, s[28].c_str(), "doc.json", "\"Gunn\"",
         "children[0].overrides[0].path", "has no object at \"Gunn\" (did you mean \"Gun\"?)"},
        {"override of a missing component", ship, s[29].c_str(), "doc.json", "\"Holder\"",
         "children[0].overrides[0].components[0].type", "has no Holder component"},
        {"two instances whose inner references collide", ship, s[30].c_str(), "doc.json",
         "\"ship.json\"", "children[0].template", "give them distinct names"},
        {"template reference cycle", cycle, s[31].c_str(), "b.json", "\"a.json\"",
         "children[0].template", "reference cycle: doc.json -> a.json -> b.json -> a.json"},
        {"templates nested too deep", Chain(AssetDatabase::kMaxNestingDepth + 2), s[32].c_str(),
         "t14.json", "\"t15.json\"", "children[0].template", "nested more than 16 deep"},
        {"instance of a data asset",
         {{"table.json", kTable}},
         s[33].c_str(),
         "doc.json",
         "\"table.json\"",
         "children[0].template",
         "is a data asset, not a template"},
        {"unknown data asset type",
         {},
         s[34].c_str(),
         "doc.json",
         "\"Tabel\"",
         "type",
         "unknown data asset type \"Tabel\" (did you mean \"Table\"?)"},
        {"data asset rule",
         {},
         s[35].c_str(),
         "doc.json",
         "-1",
         "fields.size",
         "size cannot be negative"},
        {"data asset record field",
         {},
         s[36].c_str(),
         "doc.json",
         "\"up\"",
         "fields.entries[0].lane",
         "unknown value \"up\""},
        {"scene path below a root",
         {},
         s[37].c_str(),
         "doc.json",
         "\"A/B\"",
         "objects[0].components[0].fields.target",
         "no object at path \"A/B\""},
    };
    return cases;
}

// LoaderTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BadDocumentTest : public LoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDocumentTest, ReportsFileLinePathAndProblem) {
    const BadCase& c = GetParam();
    // Extra files go in first and the main document last, so a case that listed its own "doc.json"
    // among them would have it overwritten.
    for (const auto& [ref, text] : c.files)
        Write(ref, text);
    Write("doc.json", c.document);
    // The table mixes templates, data assets and scenes, so the load has to work out the kind from
    // the document itself.
    auto loaded = Db().LoadAny("doc.json");
    // This must stop the test, not just record a failure, because the error read next exists only
    // when the load has failed.
    ASSERT_FALSE(loaded.ok()) << "loaded: " << c.document;
    const engine::ContentError& e = loaded.error();
    // The position is searched for in the text of the file that holds the mistake, which may be a
    // referenced file. An errorFile that is not in the map makes at() throw.
    const std::string errorText =
        std::string(c.errorFile) == "doc.json" ? c.document : c.files.at(c.errorFile);
    testing_support::ExpectErrorAt(e, c.errorFile, errorText, c.at, c.path, c.words);
}

// ValuesIn() copies the rows, but the copied document pointers still lead to the static strings in
// BadCases().
INSTANTIATE_TEST_SUITE_P(Table, BadDocumentTest, ::testing::ValuesIn(BadCases()),
                         testing_support::NameOfCase());

// An empty path is a valid reference to the root itself, not an unset one. The document also has
// no name, which a template may leave out.
TEST_F(LoaderTest, EmptyPathNamesTheTemplateRoot) {
    auto ok = Db().ParseTemplate(
        R"({"kind": "template", "components": [{"type": "Holder", "fields": {"target": ""}}]})",
        "root.json");
    ASSERT_TRUE(ok.ok()) << ok.error().ToString();
    engine::Runtime rt;
    engine::GameObject& root = rt.scene().Instantiate(*ok.value());
    EXPECT_EQ(root.GetComponent<Holder>()->target.Get(), &root);
}

// All loads here use the same database, so a remembered failure would show up as an error on the
// second load. Layer 99 is outside the allowed 0 to 31, and 9 is within it.
TEST_F(LoaderTest, AFailedLoadCachesNothingAndAFixedFileLoads) {
    Write("doc.json", Tpl(R"("layer": 99)"));
    EXPECT_FALSE(Db().LoadTemplate("doc.json").ok());
    Write("doc.json", Tpl(R"("layer": 9)"));
    auto t = Db().LoadTemplate("doc.json");
    ASSERT_TRUE(t.ok()) << t.error().ToString();
    // The layer is read from the parsed template, with no instance built, and shows that the
    // rewritten file was read.
    EXPECT_EQ(t.value()->root.layer, 9);
    EXPECT_EQ(Db().LoadTemplate("doc.json").value().get(), t.value().get()); // cached
}

} // namespace
