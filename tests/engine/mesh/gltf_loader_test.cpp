/*
 * Tests ParseGltf end to end on models built in memory, so no model file is read from disk.
 * TriangleModel supplies the JSON and TriangleBytes the matching binary data; a test edits the
 * JSON, then passes it on as plain text or wrapped by Glb. The byte offsets in the JSON and the
 * layout of the bytes must agree, so a change to one helper needs the same change in the other.
 * Successful loads are checked on the resulting MeshData, refused ones mostly on the JSON path
 * their error carries.
 */
#include "engine/mesh/gltf_loader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace engine {
namespace {

using Json = nlohmann::json;

// Encodes three bytes as four characters, then pads the tail with '=' so that the output length is
// a multiple of four. The 42 triangle bytes make 14 full groups, or 56 characters without padding.
std::string Base64(const std::string& in) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because the unsigned subtraction would
    // wrap for inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                           (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], abc[v & 63]};
    }
    // One or two bytes are left over here. One byte gives two characters and "==", two bytes give
    // three characters and "=".
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += {abc[v >> 18], abc[(v >> 12) & 63]};
        out += i + 1 < in.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// One triangle, counter-clockwise seen from +Z in glTF's right-handed axes: 36 bytes of float
// positions, then three 16-bit indices.
std::string TriangleBytes() {
    // The corners are (0,0,0), (1,0,0) and (0,1,0). ExpectTriangle and the index case among the
    // rejected models rely on these exact values.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[3] = {0, 1, 2};
    std::string b(reinterpret_cast<const char*>(positions), sizeof positions);
    // Both arrays are copied in the host's byte order, while glTF data is little-endian, so these
    // tests assume a little-endian machine.
    b.append(reinterpret_cast<const char*>(indices), sizeof indices);
    return b;
}

// Builds the smallest complete model: one scene, one node, one mesh with one indexed primitive. An
// empty uri leaves the key out, which is how a GLB refers to its own binary chunk. View 0 holds 3
// corners of 12 bytes (36) and view 1 holds 3 indices of 2 bytes (6), together the 42 declared
// bytes.
Json TriangleModel(const std::string& uri) {
    Json buffer = {{"byteLength", 42}};
    if (!uri.empty()) buffer["uri"] = uri;
    return {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"buffers", {buffer}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
    };
}

// Carries the buffer inside the JSON itself, so parsing needs no reader callback.
std::string DataUri() {
    return "data:application/octet-stream;base64," + Base64(TriangleBytes());
}

// Lays out a binary glTF: a 12-byte header, then the JSON chunk and the binary chunk, each behind
// 8 bytes of length and type. Nothing checks that the model's declared byteLength fits bin; the
// caller has to keep them in step.
std::string Glb(const Json& model, const std::string& bin) {
    // Chunks must end on a 4-byte boundary. JSON is padded with spaces so it still parses, the
    // binary part with zeros, taking the 42 triangle bytes to 44.
    std::string json = model.dump();
    while (json.size() % 4)
        json += ' ';
    std::string padded = bin;
    while (padded.size() % 4)
        padded += '\0';
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The total counts the header, both chunk headers and the padded contents, so it can only be
    // computed after the padding.
    const auto total = static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + padded.size());
    return u32(0x46546C67) + u32(2) + u32(total) + u32(static_cast<std::uint32_t>(json.size())) +
           u32(0x4E4F534A) + json + u32(static_cast<std::uint32_t>(padded.size())) +
           u32(0x004E4942) + padded;
}

// The triangle as read into engine axes: X mirrored, faces outward, one flat normal.
void ExpectTriangle(const MeshData& m, float zOffset = 0.0f) {
    // These assertions leave only this helper when they fail; the calling test carries on.
    ASSERT_TRUE(m.IsValid());
    ASSERT_EQ(m.TriangleCount(), 1u);
    const MeshBounds b = m.ComputeBounds();
    // Mirroring X sends the corner at x = 1 to x = -1, so the range 0..1 becomes -1..0, while Y
    // and Z keep their sign.
    EXPECT_FLOAT_EQ(b.min.x, -1.0f);
    EXPECT_FLOAT_EQ(b.max.x, 0.0f);
    EXPECT_FLOAT_EQ(b.max.y, 1.0f);
    EXPECT_FLOAT_EQ(b.min.z, zOffset);
    const glm::vec3 a = m.positions[m.indices[0]], p = m.positions[m.indices[1]],
                    c = m.positions[m.indices[2]];
    // Mirroring one axis reverses the winding. With the indices left as they were, this cross
    // product would point to -Z and the dot product below would be -1, so the check fails unless
    // the loader also swaps the order of the corners.
    const glm::vec3 face = glm::normalize(glm::cross(p - a, c - a));
    for (const glm::vec3& n : m.normals) {
        EXPECT_NEAR(n.z, 1.0f, 1e-6f);
        EXPECT_GT(glm::dot(face, n), 0.99f);
    }
}

// Runs the same triangle through the three places a buffer can live. The first two calls pass no
// reader, so the bytes have to come from the model text or the GLB itself.
TEST(GltfLoader, ReadsEmbeddedBinaryAndExternalBuffers) {
    {
        SCOPED_TRACE(".gltf with a data URI");
        auto m = ParseGltf(TriangleModel(DataUri()).dump(), "tri.gltf");
        ASSERT_TRUE(m) << m.error().ToString();
        ExpectTriangle(m.value());
    }
    {
        SCOPED_TRACE(".glb");
        auto m = ParseGltf(Glb(TriangleModel(""), TriangleBytes()), "tri.glb");
        ASSERT_TRUE(m) << m.error().ToString();
        ExpectTriangle(m.value());
    }
    {
        SCOPED_TRACE("buffer file beside the model, node moved along +Z");
        Json model = TriangleModel("parts/tri.bin");
        // The translation lies on the node, not in the vertex data, so the expected Z of 5 shows
        // that node transforms are baked into the mesh.
        model["nodes"][0]["translation"] = {0, 0, 5};
        std::string asked;
        auto m =
            ParseGltf(model.dump(), "tri.gltf", [&](std::string_view ref) -> Result<std::string> {
                // The name is copied out because it is compared after the parse has returned. It
                // must arrive just as the model wrote it, with its subfolder.
                asked = std::string(ref);
                return TriangleBytes();
            });
        ASSERT_TRUE(m) << m.error().ToString();
        EXPECT_EQ(asked, "parts/tri.bin");
        ExpectTriangle(m.value(), 5.0f);
    }
}

// One way to break the valid triangle model. The change edits the JSON before it is serialised,
// and errorPath is matched as a substring of the reported path.
struct BadModel {
    const char* name;
    std::function<void(Json&)> change;
    const char* errorPath; // the JSON path the error must name
};

class GltfRejects : public ::testing::TestWithParam<BadModel> {};

// Each case starts from a fresh valid model with an external buffer, so the single change is the
// only reason to fail. The reader returns the correct 42 bytes whatever name it is asked for.
TEST_P(GltfRejects, WithAnErrorNamingThePlace) {
    Json model = TriangleModel("tri.bin");
    GetParam().change(model);
    bool readerCalled = false;
    auto m =
        ParseGltf(model.dump(), "models/tri.gltf", [&](std::string_view) -> Result<std::string> {
            readerCalled = true;
            return TriangleBytes();
        });
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().file, "models/tri.gltf");
    EXPECT_NE(m.error().jsonPath.find(GetParam().errorPath), std::string::npos)
        << m.error().ToString();
    // The exact comparison picks out the cases with a forbidden buffer name. Other buffer errors,
    // such as a file shorter than declared, can only be found after reading.
    if (std::string(GetParam().errorPath) == "buffers[0].uri") {
        EXPECT_FALSE(readerCalled) << "an unsafe buffer name must be refused before any read";
    }
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadModel. Without it, a failing case is printed as raw bytes.
void PrintTo(const BadModel& c, std::ostream* os) {
    *os << c.name;
}

// The size cases overshoot by known amounts: 4 corners need 48 bytes of a 36-byte view, and a view
// of 60 bytes at offset 36 ends at 96 of 42. The huge count is 2^62, and 12 times that wraps to 0
// in 64 bits, so a check that simply multiplies would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfRejects,
    ::testing::Values(
        BadModel{"ParentFolderUri", [](Json& j) { j["buffers"][0]["uri"] = "../secret.bin"; },
                 "buffers[0].uri"},
        BadModel{"AbsoluteUri", [](Json& j) { j["buffers"][0]["uri"] = "/etc/passwd"; },
                 "buffers[0].uri"},
        BadModel{"AccessorPastView", [](Json& j) { j["accessors"][0]["count"] = 4; },
                 "accessors[0]"},
        BadModel{"HugeCount", [](Json& j) { j["accessors"][0]["count"] = 4611686018427387904ull; },
                 "accessors[0]"},
        BadModel{"ViewPastBuffer", [](Json& j) { j["bufferViews"][1]["byteLength"] = 60; },
                 "bufferViews[1]"},
        BadModel{"IndexPastVertices",
                 [](Json& j) {
                     j["bufferViews"][1]["byteOffset"] = 0; // reads position bytes as indices
                     j["bufferViews"][1]["byteLength"] = 36;
                     j["accessors"][1]["count"] = 3;
                     j["accessors"][1]["componentType"] = 5125;
                     // Offset 12 skips the first corner, so the three indices are read from the
                     // second one: 1.0f, 0, 0. Bytes 12 to 24 lie well inside the view, which
                     // leaves the value of the index as the only thing wrong.
                     j["accessors"][1]["byteOffset"] = 12; // 1.0f as an integer is 1065353216
                 },
                 "indices"},
        BadModel{"BufferShorterThanDeclared", [](Json& j) { j["buffers"][0]["byteLength"] = 100; },
                 "buffers[0]"},
        BadModel{"Lines", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }, ".mode"},
        BadModel{"VersionOne", [](Json& j) { j["asset"]["version"] = "1.0"; }, "asset.version"},
        BadModel{"NodeCycle", [](Json& j) { j["nodes"][0]["children"] = {0}; }, "nodes[0]"},
        BadModel{"MissingPosition",
                 [](Json& j) { j["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
                 "POSITION"},
        // Fields of the wrong JSON type are content errors, never an exception out of the reader.
        BadModel{"ModeAsText", [](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = "4"; },
                 ".mode"},
        BadModel{"NormalizedAsNumber", [](Json& j) { j["accessors"][0]["normalized"] = 1; },
                 "accessors[0].normalized"},
        BadModel{"CountAsText", [](Json& j) { j["accessors"][0]["count"] = "3"; },
                 "accessors[0].count"},
        BadModel{"AttributeAsText",
                 [](Json& j) { j["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = "0"; },
                 "attributes.POSITION"},
        BadModel{"VersionAsNumber", [](Json& j) { j["asset"]["version"] = 2; }, "asset.version"},
        BadModel{"MaterialAsText",
                 [](Json& j) { j["meshes"][0]["primitives"][0]["material"] = "0"; }, ".material"},
        BadModel{"MissingMaterial",
                 [](Json& j) { j["meshes"][0]["primitives"][0]["material"] = 3; }, ".material"},
        BadModel{"BaseColorAsText",
                 [](Json& j) {
                     j["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", "red"}}}}};
                     // The primitive has to use the material, so that the error is met on the way
                     // from mesh to material yet names the material's own path.
                     j["meshes"][0]["primitives"][0]["material"] = 0;
                 },
                 "materials[0].pbrMetallicRoughness.baseColorFactor"},
        BadModel{
            "BaseColorAboveOne",
            [](Json& j) {
                // Base colour components run from 0 to 1, so the red value of 2 is out of range
                // though its type and count are right.
                j["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {2, 0, 0, 1}}}}}};
                j["meshes"][0]["primitives"][0]["material"] = 0;
            },
            "baseColorFactor"},
        BadModel{"ColorAsText",
                 [](Json& j) { j["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = "1"; },
                 "attributes.COLOR_0"},
        BadModel{"ColorOfIntegersNotNormalized",
                 [](Json& j) {
                     // COLOR_0 borrows the position accessor, so the new component type reaches
                     // POSITION as well. The expected text "attributes" matches an error about
                     // either one.
                     j["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = 0;
                     j["accessors"][0]["componentType"] = 5121;
                 },
                 "attributes"},
        // Numbers a float cannot hold: beyond its range they would turn into infinities.
        BadModel{"BoundBeyondFloat",
                 [](Json& j) {
                     // The largest float is about 3.4e38. 1e39 is a normal double, so the JSON
                     // itself parses and only the conversion to float can notice.
                     j["accessors"][0]["max"] = {1e39, 1, 0};
                 },
                 "accessors[0].max"},
        BadModel{"BoundsOfTheWrongSize",
                 [](Json& j) {
                     // A VEC3 accessor needs three bounds, one for each component; two are given
                     // here.
                     j["accessors"][0]["min"] = {0, 0};
                 },
                 "accessors[0].min"},
        BadModel{"TranslationBeyondFloat",
                 [](Json& j) {
                     j["nodes"][0]["translation"] = {0, 1e300, 0};
                 },
                 "nodes[0].translation"},
        BadModel{"RotationAsText",
                 [](Json& j) {
                     // Three good numbers come before the text, so checking only the first element
                     // would miss it.
                     j["nodes"][0]["rotation"] = {0, 0, 0, "1"};
                 },
                 "nodes[0].rotation"},
        BadModel{"NodesThatAddUpBeyondFloat",
                 [](Json& j) {
                     // Each translation fits a float alone, but the child inherits its parent's,
                     // and 3e38 + 3e38 = 6e38 does not fit. The check therefore has to cover the
                     // combined transform too.
                     j["nodes"] = {{{"children", {1}}, {"translation", {3e38, 0, 0}}},
                                   {{"mesh", 0}, {"translation", {3e38, 0, 0}}}};
                 },
                 "nodes"}),
    [](const ::testing::TestParamInfo<BadModel>& info) { return info.param.name; });

// The inputs fail at different stages: empty text, unfinished JSON, valid JSON that is an array
// instead of an object, and four letters that are too short for a GLB header.
TEST(GltfLoader, RejectsTextThatIsNotAModel) {
    for (const char* text : {"", "{", "[1, 2]", "glTF"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseGltf(text, "x.gltf"));
    }
    std::string glb = Glb(TriangleModel(""), TriangleBytes());
    // The padded binary chunk is 44 bytes long, so 4 of them remain while both length fields still
    // declare the full size.
    glb.resize(glb.size() - 40); // chunk lengths now reach past the end
    EXPECT_FALSE(ParseGltf(glb, "x.glb"));
}

// Non-finite numbers inside the binary data: the reader refuses the model, naming the attribute.
TEST(GltfLoader, RefusesInfinitiesAndNaNsInVertexData) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // Index 1 is the y of the first corner and 4 the y of the second; 9 and 11 are the x and z
        // of the first normal.
        std::size_t floatIndex; // into positions (0..8) then normals (9..17)
        float value;
        const char* errorPath;
    };
    for (const Case& c :
         {Case{"infinite position", 1, inf, "POSITION"}, Case{"NaN position", 4, nan, "POSITION"},
          Case{"infinite normal", 11, -inf, "NORMAL"}, Case{"NaN normal", 9, nan, "NORMAL"}}) {
        SCOPED_TRACE(c.name);
        float data[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        data[c.floatIndex] = c.value;
        const std::string bytes(reinterpret_cast<const char*>(data), sizeof data);
        Json model = TriangleModel("");
        // The 18 floats take 72 bytes, split into two views of 36: positions, then normals.
        model["buffers"][0]["byteLength"] = bytes.size();
        model["bufferViews"] = {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}}};
        model["accessors"][1] = {
            {"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}};
        auto& primitive = model["meshes"][0]["primitives"][0];
        // Accessor 1 now describes normals, so the primitive must stop using it as indices.
        // Without indices, the three vertices form the triangle in order.
        primitive.erase("indices");
        primitive["attributes"]["NORMAL"] = 1;
        auto m = ParseGltf(Glb(model, bytes), "bad.glb");
        ASSERT_FALSE(m);
        EXPECT_NE(m.error().jsonPath.find(c.errorPath), std::string::npos) << m.error().ToString();
    }
}

// Two primitives of one mesh, each painted by its material, the second also by COLOR_0 (bytes,
// normalized): the merged mesh keeps each vertex's paint, COLOR_0 times the base colour.
TEST(GltfLoader, PaintsEachPrimitiveWithItsBaseColourTimesItsVertexColours) {
    std::string bytes = TriangleBytes(); // 36 bytes of positions, 6 of indices
    bytes.append(2, '\0');               // to a 4-byte boundary
    const std::uint8_t colors[12] = {255, 255, 255, 255, 0, 255, 0, 255, 128, 128, 128, 255};
    bytes.append(reinterpret_cast<const char*>(colors), sizeof colors);
    Json model = TriangleModel("");
    model["buffers"][0]["byteLength"] = bytes.size();
    // The colours start at 44, after 42 bytes of triangle data and 2 of padding, and end at 56.
    model["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 44}, {"byteLength", 12}});
    model["accessors"].push_back({{"bufferView", 2},
                                  {"componentType", 5121},
                                  {"normalized", true},
                                  {"count", 3},
                                  {"type", "VEC4"}});
    model["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}},
                          {{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 1, 1, 1}}}}}};
    Json first = model["meshes"][0]["primitives"][0];
    first["material"] = 0;
    // A deep copy, so both primitives share the same positions and indices but can differ in
    // material and colours.
    Json second = first;
    second["material"] = 1;
    second["attributes"]["COLOR_0"] = 2;
    model["meshes"][0]["primitives"] = {first, second};
    auto m = ParseGltf(Glb(model, bytes), "painted.glb");
    ASSERT_TRUE(m) << m.error().ToString();
    const MeshData& mesh = m.value();
    ASSERT_TRUE(mesh.IsValid());
    ASSERT_EQ(mesh.TriangleCount(), 2u);
    ASSERT_EQ(mesh.colors.size(), mesh.VertexCount());
    // No normals in the model: each triangle got corners of its own, in index order.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mesh.colors[i], glm::vec4(1, 0, 0, 1)) << i;
    // Vertices 3 to 5 belong to the second primitive. White leaves its base colour (0.5, 1, 1)
    // alone, green gives (0, 1, 0), and grey 128 gives about (0.251, 0.502, 0.502).
    EXPECT_EQ(mesh.colors[3], glm::vec4(0.5f, 1, 1, 1));
    EXPECT_EQ(mesh.colors[4], glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(mesh.colors[5].x, 0.5f * 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(mesh.colors[5].y, 128 / 255.0f, 1e-6f);
}

TEST(GltfLoader, LeavesAnUnpaintedModelWithoutColoursAndWhitensUnpaintedPartsOfAPaintedOne) {
    auto plain = ParseGltf(Glb(TriangleModel(""), TriangleBytes()), "plain.glb");
    ASSERT_TRUE(plain) << plain.error().ToString();
    EXPECT_TRUE(plain.value().colors.empty()); // draws in its material's colour, as before

    Json model = TriangleModel("");
    model["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 1, 1}}}}}};
    Json painted = model["meshes"][0]["primitives"][0];
    painted["material"] = 0;
    // The first primitive has no material. Once one part is painted, the merged mesh needs a
    // colour for each of its 6 vertices, and white fills in for the part that has none.
    model["meshes"][0]["primitives"] = {model["meshes"][0]["primitives"][0], painted};
    auto m = ParseGltf(Glb(model, TriangleBytes()), "half.glb");
    ASSERT_TRUE(m) << m.error().ToString();
    ASSERT_EQ(m.value().colors.size(), 6u);
    EXPECT_EQ(m.value().colors[0], glm::vec4(1.0f));
    EXPECT_EQ(m.value().colors[5], glm::vec4(0, 0, 1, 1));
}

} // namespace
} // namespace engine
