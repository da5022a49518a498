// Mistakes in documents that use engine components: each names the file, the place and the
// problem, and nothing of the document is kept.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/content_error_check.h"
#include "types_fixture.h"

namespace types_test {
namespace {

// Feeds the asset database documents that each hold one mistake and checks the error that comes
// back. Cases() holds the table, whose rows wrap a JSON fragment with Mesh, Animator or Controller
// where that saves text. The parameterised test puts the component into a full template with Doc,
// writes the row's other assets and doc.json, loads doc.json and compares the error with the row.
// The blamed file may be doc.json or an asset it refers to. A separate test covers scales, which
// belong to an object and not to a component.
struct BadCase {
    const char* name;
    std::string component;                    // type and fields of the one component
    std::map<std::string, std::string> files; // other assets
    // Must be "doc.json" or a key of files, because the test fetches the blamed text with
    // files.at, which throws for anything else.
    const char* errorFile;                    // reference of the file the error names
    // Usually the offending value with its quotes or closing brace. For a field that may not be
    // written at all it is the key, as with "size" of a RectNode.
    const char* at;                           // first text of that file the error points at
    // Starts at components[0] for doc.json, since Doc puts the tested component first, and at
    // fields for a controller file, which is itself the asset.
    const char* path;                         // expected JSON path
    const char* words;                        // expected fragment of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name << ": " << c.component;
}

// The Receiver gives the button case a component to bind to, so that only the method name "Pong"
// is wrong there. It comes second to keep the tested component at index 0.
std::string Doc(const std::string& component) {
    return R"({"kind": "template", "name": "Doc", "components": [)" + component +
           R"(, {"type": "Receiver"}], "children": [{"name": "Lid"}]})";
}

// The fields argument is a whole JSON object with its own braces; the brace added here closes the
// component.
std::string Mesh(const std::string& fields) {
    return R"({"type": "MeshRenderer", "fields": )" + fields + "}";
}

// The controller argument is pasted in as raw JSON, so a file reference must bring its own quotes,
// while the inline case can pass an object.
std::string Animator(const char* controller) {
    return std::string(R"({"type": "Animator", "fields": {"controller": )") + controller + "}}";
}

// A valid controller with one part replaced.
std::string Controller(const std::string& transitions, const std::string& events = "[]") {
    // Both arguments are raw JSON arrays. The fixed parts declare the parameter "open" and the
    // states "Closed" and "Opening", so a transition between those two is sound and a case can
    // isolate one wrong word, such as the condition kind "BoolEqual".
    return R"({"kind": "asset", "type": "AnimatorController", "fields": {
  "parameters": [{"name": "open", "kind": "Bool"}],
  "clips": [{"name": "Open", "events": )" +
           events + R"(}],
  "states": [{"name": "Closed"}, {"name": "Opening", "clip": "Open"}],
  "transitions": )" +
           transitions + "}}";
}

const std::vector<BadCase>& Cases() {
    // A local static is built on the first call, so the table is ready whenever the test generator
    // asks for it, whatever the order of other globals.
    static const std::vector<BadCase> cases = {
        {"unknown shader kind",
         Mesh(R"({"materials": [{"shader": "Lti"}]})"),
         {},
         "doc.json",
         "\"Lti\"",
         "components[0].fields.materials[0].shader",
         "unknown value \"Lti\" (did you mean \"Lit\"?)"},
        {"unknown primitive",
         Mesh(R"({"mesh": {"primitive": "Cube"}})"),
         {},
         "doc.json",
         "\"Cube\"",
         "components[0].fields.mesh.primitive",
         "unknown value \"Cube\""},
        {"enumeration by number",
         R"({"type": "ParticleSystem", "fields": {"shape": 1}})",
         {},
         "doc.json",
         "1}",
         "components[0].fields.shape",
         "written by name, not by number"},
        {"bad mesh parameter",
         Mesh(R"({"mesh": {"primitive": "Cylinder", "segments": 2}})"),
         {},
         "doc.json",
         "2}",
         "components[0].fields.mesh.segments",
         "at least 3 segments"},
        {"no materials",
         Mesh(R"({"materials": []})"),
         {},
         "doc.json",
         "[]",
         "components[0].fields.materials",
         "at least one material"},
        {"material colour of the wrong kind",
         Mesh(R"({"materials": [{"colors": {"_Rim": 5}}]})"),
         {},
         "doc.json",
         "5}",
         "components[0].fields.materials[0].colors._Rim",
         "expected a colour"},
        {"missing model file",
         Mesh(R"({"mesh": {"asset": "models/none.gltf"}})"),
         {},
         "doc.json",
         "\"models/none.gltf\"",
         "components[0].fields.mesh.asset",
         "file not found"},
        {"negative particle seed",
         R"({"type": "ParticleSystem", "fields": {"randomSeed": -1}})",
         {},
         "doc.json",
         "-1",
         "components[0].fields.randomSeed",
         "expected 0 or a positive integer"},
        {"rect node size is derived",
         R"({"type": "RectNode", "fields": {"size": [10, 10]}})",
         {},
         "doc.json",
         "\"size\"",
         "components[0].fields.size",
         "derived at run time"},
        {"button bound to an unknown method",
         R"({"type": "Button", "fields": {"onClick": [{"target": "", "component": "Receiver", "method": "Pong"}]}})",
         {},
         "doc.json",
         "\"Pong\"",
         "components[0].fields.onClick[0].method",
         "has no method \"Pong\" (did you mean \"Ping\"?)"},
        {"missing controller",
         Animator("\"controllers/missing.json\""),
         {},
         "doc.json",
         "\"controllers/missing.json\"",
         "components[0].fields.controller",
         "file not found"},
        {"controller reference to a template",
         Animator("\"lid.json\""),
         {{"lid.json", R"({"kind": "template", "name": "Lid"})"}},
         "doc.json",
         "\"lid.json\"",
         "components[0].fields.controller",
         "is a template, not a data asset"},
        {"controller given inline",
         Animator("{\"states\": []}"),
         {},
         "doc.json",
         "{\"states\"",
         "components[0].fields.controller",
         "AnimatorController"},
        {"controller transition to an unknown state",
         Animator("\"controllers/c.json\""),
         {{"controllers/c.json", Controller(R"([{"from": "Closed", "to": "Shut"}])")}},
         "controllers/c.json",
         "\"Shut\"",
         "fields.transitions[0].to",
         "there is no state named \"Shut\""},
        {"controller enumeration typo",
         Animator("\"controllers/c.json\""),
         {{"controllers/c.json",
           Controller(
               R"([{"from": "Closed", "to": "Opening", "conditions": [{"kind": "BoolEqual", "parameter": "open"}]}])")}},
         "controllers/c.json",
         "\"BoolEqual\"",
         "fields.transitions[0].conditions[0].kind",
         "did you mean \"BoolEquals\"?"},
        {"event argument of the wrong kind",
         Animator("\"controllers/c.json\""),
         {{"controllers/c.json", Controller("[]", R"([{"function": "Fire", "argument": [1]}])")}},
         "controllers/c.json",
         "[1]",
         "fields.clips[0].events[0].argument",
         "a boolean, a number, a string or null"},
        {"camera far plane behind it",
         R"({"type": "Camera", "fields": {"farPlane": -5}})",
         {},
         "doc.json",
         "-5",
         "components[0].fields.farPlane",
         "beyond the near plane"},
        {"audio volume below 0",
         R"({"type": "AudioSource", "fields": {"volume": -1e6}})",
         {},
         "doc.json",
         "-1e6",
         "components[0].fields.volume",
         "volume goes from 0 to 1"},
    };
    return cases;
}

// TypesTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadDocumentTest : public TypesTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadDocumentTest, ReportsFileLinePathAndProblem) {
    const BadCase& c = GetParam();
    const std::string doc = Doc(c.component);
    // Cases about a missing file leave the map empty, so the reference in doc.json has nothing to
    // resolve to.
    for (const auto& [ref, text] : c.files)
        Write(ref, text);
    Write("doc.json", doc);
    auto loaded = Db().LoadTemplate("doc.json");
    // The assertion ends the test here if the document loads, because there would be no error to
    // read below.
    ASSERT_FALSE(loaded.ok()) << "loaded: " << doc;
    const engine::ContentError& e = loaded.error();
    // Wrapping errorFile in std::string compares characters and not pointers. Both branches are
    // const strings, so the reference binds to the existing text without a copy.
    const std::string& text =
        std::string(c.errorFile) == "doc.json" ? doc : c.files.at(c.errorFile);
    testing_support::ExpectErrorAt(e, c.errorFile, text, c.at, c.path, c.words);
}

// A scale far beyond any object's is a typo: refused where it is written.
TEST_F(TypesTest, AScaleBeyondAnyObjectsIsRefusedWithItsPlace) {
    // One value is far too large in the first axis, the other too large in the negative direction
    // in the second axis. Both are reported at the whole scale array, without an element index.
    for (const char* scale : {"[1e30, 1, 1]", "[1, -20000, 1]"}) {
        SCOPED_TRACE(scale);
        const std::string doc = std::string(R"({"kind": "template", "name": "Doc", "children": [
            {"name": "Big", "scale": )") +
                                scale + "}]}";
        Write("doc.json", doc);
        auto loaded = Db().LoadTemplate("doc.json");
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().jsonPath, "children[0].scale") << loaded.error().ToString();
        EXPECT_NE(loaded.error().message.find("a scale goes from"), std::string::npos)
            << loaded.error().ToString();
    }
}

// GoogleTest requires unique names within a suite, so a new row needs a name that stays distinct
// after NameOfCase has turned it into a test name.
INSTANTIATE_TEST_SUITE_P(Engine, BadDocumentTest, ::testing::ValuesIn(Cases()),
                         testing_support::NameOfCase());

} // namespace
} // namespace types_test
