// Render-state components from documents: a mesh with materials, a sprite and an audio source
// build with the values written, and a mesh renderer's dump reads back as the same renderer.

#include "engine/audio/audio_source.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/io/json_out.h"
#include "engine/io/type_registry.h"
#include "types_fixture.h"

namespace types_test {
namespace {

using namespace engine;

// Builds a ship with mesh renderers, a sprite and an audio source, and checks what the components
// hold. The fixture writes the template and the assets it refers to, so each test starts from the
// same folder. The second test dumps each mesh renderer, wraps the dump in a new template, builds
// that and compares the two renderers. The last one parses materials with a bad shader and looks
// for the file, the material and the cause in the error line.
constexpr const char* kShip = R"({
  "kind": "template", "name": "Ship",
  "components": [
    {"type": "MeshRenderer", "fields": {
      "mesh": {"primitive": "Cylinder", "segments": 12, "smooth": false},
      "materials": [
        {"shader": "Lit", "color": "#ff0000", "floats": {"_Glow": 0.5}},
        {"shader": "Unlit", "shaderFile": "shaders/water.glsl",
         "colors": {"_FoamColor": [0, 0, 1, 0.5]}, "floats": {"_Scroll": 0},
         "transparent": true, "renderQueue": 3}]}},
    {"type": "AudioSource", "fields": {"volume": 0.25}}],
  "children": [
    {"name": "Hull", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": {"asset": "models/hull.gltf"}}}]},
    {"name": "Marker", "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "sprites/dot.png", "shape": "Circle",
        "color": "#00ff0080", "size": [2, 3], "sortingOrder": -1}}]}]
})";

class GfxFieldsTest : public TypesTest {
protected:
    GfxFieldsTest() {
        // The references must resolve to files, since a missing model is refused at load.
        // Placeholder contents are enough, as these tests check references and settings only.
        Write("models/hull.gltf", "{}");
        Write("sprites/dot.png", "png");
        Write("shaders/water.glsl", "void main() {}");
        // Exists so that the "shaders/water.frag" case is refused for its extension and not
        // because the file is missing.
        Write("shaders/water.frag", "void main() {}");
        Write("ship.json", kShip);
    }
};

TEST_F(GfxFieldsTest, TemplateBuildsMeshesMaterialsSpritesAndSound) {
    GameObject* root = Build("ship.json");
    ASSERT_NE(root, nullptr);

    const auto* mr = root->GetComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->mesh.primitive, MeshPrimitive::Cylinder);
    EXPECT_EQ(mr->mesh.segments, 12);
    EXPECT_FALSE(mr->mesh.smooth);
    ASSERT_EQ(mr->materials().size(), 2u);
    const Material& lit = mr->materials()[0];
    EXPECT_EQ(lit.shader, MaterialShader::Lit);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(lit.baseColor(), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(lit.GetFloat("_Glow"), 0.5f);
    EXPECT_FALSE(lit.HasShaderFile());
    const Material& water = mr->materials()[1];
    EXPECT_EQ(water.shader, MaterialShader::Unlit); // the fallback of the custom program
    EXPECT_EQ(water.shaderFile, "shaders/water.glsl");
    EXPECT_EQ(water.baseColor(), (Color{1, 1, 1, 1})); // every material keeps a white base colour
    EXPECT_EQ(water.GetColor("_FoamColor"), (Color{0, 0, 1, 0.5f}));
    // The document writes _Scroll as 0, so presence is checked here: a zero entry must not be
    // dropped as if it had been left out.
    EXPECT_TRUE(water.HasFloat("_Scroll"));
    EXPECT_TRUE(water.transparent);
    EXPECT_EQ(water.renderQueue, 3);
    EXPECT_FLOAT_EQ(root->GetComponent<AudioSource>()->volume, 0.25f);

    const auto* hull = At(*root, "Hull").GetComponent<MeshRenderer>();
    EXPECT_TRUE(hull->mesh.IsModel());
    EXPECT_EQ(hull->mesh.asset, "models/hull.gltf");
    EXPECT_EQ(hull->materials().size(), 1u); // left out: the default lit material

    const auto* sprite = At(*root, "Marker").GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, "sprites/dot.png");
    EXPECT_EQ(sprite->shape, SpriteShape::Circle);
    // The alpha pair 80 in "#00ff0080" is 128 of 255, about 0.502.
    EXPECT_NEAR(sprite->color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(sprite->size, Vec2(2, 3));
    EXPECT_EQ(sprite->sortingOrder, -1);
}

TEST_F(GfxFieldsTest, MeshRendererDumpReadsBackAsTheSameRenderer) {
    GameObject* root = Build("ship.json");
    ASSERT_NE(root, nullptr);
    WriteContext data;
    // The same context serves both dumps, so they are compared like with like, without state.
    data.includeState = false;
    // The root has a primitive mesh and two written materials; Hull has a model file and the
    // default material, which the document never mentions.
    for (const char* path : {"", "Hull"}) {
        SCOPED_TRACE(path);
        const auto& mr = *At(*root, path).GetComponent<MeshRenderer>();
        JsonOut fields = TypeRegistry::WriteComponent(mr, data);

        JsonOut doc = JsonOut::Object();
        doc.Set("kind", JsonOut::String("template"));
        // Set and Push return references to the stored values, so filling component below changes
        // doc itself.
        JsonOut& component = doc.Set("components", JsonOut::Array()).Push(JsonOut::Object());
        component.Set("type", JsonOut::String("MeshRenderer"));
        component.Set("fields", fields);
        // Parsed straight from text; "copy.json" is only the name given to the document, and no
        // such file is written.
        auto copy = Db().ParseTemplate(ToJsonText(doc), "copy.json");
        ASSERT_TRUE(copy.ok()) << copy.error().ToString() << "\n" << ToJsonText(doc);
        GameObject& built = rt_.scene().Instantiate(*copy.value());
        const auto& again = *built.GetComponent<MeshRenderer>();

        // Equal dumps alone would miss a value the writer leaves out, since it would be absent
        // from both. The mesh and the numbers of colours and floats are therefore compared on the
        // renderers too.
        EXPECT_EQ(TypeRegistry::WriteComponent(again, data), fields) << ToJsonText(fields);
        EXPECT_EQ(again.mesh, mr.mesh);
        // Stops before the loop if the counts differ, because the loop indexes both lists by the
        // size of the first.
        ASSERT_EQ(again.materials().size(), mr.materials().size());
        for (std::size_t i = 0; i < mr.materials().size(); ++i) {
            EXPECT_EQ(again.materials()[i].colors().size(), mr.materials()[i].colors().size());
            EXPECT_EQ(again.materials()[i].floats().size(), mr.materials()[i].floats().size());
        }
    }
    // The base colour is written once, as "color"; the other colours by name.
    JsonOut fields = TypeRegistry::WriteComponent(*root->GetComponent<MeshRenderer>(), data);
    const JsonOut& water = fields.Find("materials")->Elements()[1];
    EXPECT_EQ(ToCompactJson(*water.Find("shader")), "\"Unlit\"");
    EXPECT_EQ(ToCompactJson(*water.Find("shaderFile")), "\"shaders/water.glsl\"");
    EXPECT_EQ(ToCompactJson(*water.Find("colors")), R"({"_FoamColor": [0.0, 0.0, 1.0, 0.5]})");
}

TEST_F(GfxFieldsTest, BadShaderFilesAreRefusedNamingTheFileAndField) {
    struct Case {
        const char* name;
        const char* material;
        const char* expected; // in the error line
    };
    // A number cannot name a file, so the "not a path" case expects the field name in the error
    // instead.
    const Case cases[] = {
        {"missing file", R"({"shaderFile": "shaders/missing.glsl"})", "missing.glsl"},
        {"not one .glsl file", R"({"shaderFile": "shaders/water.frag"})", ".glsl"},
        {"not a path", R"({"shaderFile": 3})", "shaderFile"},
        {"the sea is no built-in shader", R"({"shader": "Sea"})", "Sea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string doc = std::string(R"({"kind": "template", "name": "Bad", "components": [
            {"type": "MeshRenderer", "fields": {"materials": [)") +
                                c.material + "]}}]}";
        auto loaded = Db().ParseTemplate(doc, "bad.json");
        ASSERT_FALSE(loaded.ok());
        const std::string line = loaded.error().ToString();
        // Three separate searches leave the wording and order of the line free, as long as
        // document, material and cause all appear in it.
        EXPECT_NE(line.find("bad.json"), std::string::npos) << line;
        EXPECT_NE(line.find("materials[0]"), std::string::npos) << line;
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
    }
}

} // namespace
} // namespace types_test
