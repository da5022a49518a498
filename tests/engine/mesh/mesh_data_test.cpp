/*
 * Tests the mesh builders and MeshData's own operations by geometry rather than by stored vertex
 * lists. Corner reads triangles through the index array; SignedVolume and IsClosed build on it to
 * show that a surface faces outward and has no holes. The parameterised test applies the same
 * checks to each listed shape, and the later tests cover the faceted plane, building by kind,
 * appending parts and validity.
 */
#include "engine/mesh/mesh_data.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <tuple>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Seams duplicate vertices, so topology is checked on positions welded to a fine grid.
using Key = std::tuple<long, long, long>;
// Rounds to steps of 0.0001, so 0.5 becomes 5000 and tiny differences between seam copies usually
// vanish. Separate parts that touch would be welded as well.
Key Weld(glm::vec3 p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Corner k (0 to 2) of triangle t. There is no range check, so the mesh should have passed IsValid
// first.
glm::vec3 Corner(const MeshData& m, std::size_t t, int k) {
    return m.positions[m.indices[t * 3 + k]];
}

// Signed volume by the divergence theorem: positive when every triangle faces outward.
float SignedVolume(const MeshData& m) {
    // Each triangle adds the signed volume of the tetrahedron it forms with the origin. For a
    // closed mesh the parts outside cancel; for an open one the result depends on where the origin
    // lies. A unit box gives 1, and -1 when turned inside out.
    float v = 0.0f;
    for (std::size_t t = 0; t < m.TriangleCount(); ++t)
        v += glm::dot(Corner(m, t, 0), glm::cross(Corner(m, t, 1), Corner(m, t, 2))) / 6.0f;
    return v;
}

// Closed and consistently wound: every directed edge appears once and its reverse once.
::testing::AssertionResult IsClosed(const MeshData& m) {
    // Two neighbouring triangles with the same winding run along their shared edge in opposite
    // directions, so a hole leaves an edge without its reverse and a flipped triangle uses one
    // direction twice. A mesh turned inside out as a whole still passes, as does an empty one.
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const Key a = Weld(Corner(m, t, k)), b = Weld(Corner(m, t, (k + 1) % 3));
            if (a == b) return ::testing::AssertionFailure() << "degenerate triangle " << t;
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return ::testing::AssertionFailure() << "open or doubled edge (" << count << " uses)";
    }
    return ::testing::AssertionSuccess();
}

// The counts include vertices repeated at seams and hard edges, so they change when a builder
// splits its vertices differently. The volume is read only when closed is set.
struct PrimitiveCase {
    const char* name;
    std::function<MeshData()> build;
    std::size_t vertices;
    std::size_t triangles;
    bool closed;
    glm::vec3 size;
    float smoothVolume; // volume of the ideal shape the mesh approximates (closed shapes)
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, CountsBoundsNormalsAndWinding) {
    const PrimitiveCase& c = GetParam();
    const MeshData m = c.build();
    ASSERT_TRUE(m.IsValid());
    EXPECT_EQ(m.VertexCount(), c.vertices);
    EXPECT_EQ(m.TriangleCount(), c.triangles);
    EXPECT_EQ(m.uvs.size(), m.positions.size());

    const MeshBounds b = m.ComputeBounds();
    // The shapes are centred on the origin. The round ones reach the full size of 1 on both X and
    // Z because their 12 or 16 segments are a multiple of four.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(b.Center()[axis], 0.0f, 1e-5f) << "axis " << axis;
        EXPECT_NEAR(b.Size()[axis], c.size[axis], 1e-5f) << "axis " << axis;
    }
    for (std::size_t i = 0; i < m.VertexCount(); ++i) {
        ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
        ASSERT_TRUE(m.uvs[i].x >= 0.0f && m.uvs[i].x <= 1.0f && m.uvs[i].y >= 0.0f &&
                    m.uvs[i].y <= 1.0f)
            << "uv of vertex " << i;
    }
    // Each triangle's winding must agree with the normals of its corners, or culling eats it.
    for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
        // The length is twice the triangle's area. Only a zero length and the sign of the dot
        // products matter, so it isn't normalised.
        const glm::vec3 face =
            glm::cross(Corner(m, t, 1) - Corner(m, t, 0), Corner(m, t, 2) - Corner(m, t, 0));
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t;
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(glm::dot(face, m.normals[m.indices[t * 3 + k]]), 0.0f) << "triangle " << t;
    }
    if (c.closed) {
        EXPECT_TRUE(IsClosed(m));
        const float v = SignedVolume(m);
        // A faceted solid lies inside its ideal shape, so its volume falls short: a 12-sided prism
        // of radius 0.5 has 0.75 against 0.785. The small upper margin is for rounding, as the box
        // matches its ideal exactly.
        EXPECT_GT(v, 0.8f * c.smoothVolume);
        EXPECT_LE(v, c.smoothVolume * 1.0001f);
    }
}

// Radius 0.5 and height 1 give pi * 0.25, about 0.785; the cone is a third of that.
const float kCylinderVolume = kPi * 0.25f;
// The counts can be checked by hand. The plane with 4 cells a side has 5 * 5 = 25 vertices and 4 *
// 4 * 2 = 32 triangles, and the faceted one 32 * 3 = 96 vertices. The sphere has 13 * 7 = 91
// vertices and 12 * 6 * 2 - 24 = 120 triangles, as the cells at the poles have one triangle
// instead of two.
INSTANTIATE_TEST_SUITE_P(
    Builders, PrimitiveTest,
    ::testing::Values(
        PrimitiveCase{"Box", [] { return BuildBox(); }, 24, 12, true, {1, 1, 1}, 1.0f},
        PrimitiveCase{"CylinderSmooth",
                      [] { return BuildCylinder(12, true); },
                      52,
                      48,
                      true,
                      {1, 1, 1},
                      kCylinderVolume},
        PrimitiveCase{"CylinderFaceted",
                      [] { return BuildCylinder(12, false); },
                      74,
                      48,
                      true,
                      {1, 1, 1},
                      kCylinderVolume},
        PrimitiveCase{"Sphere",
                      [] { return BuildSphere(12, 6); },
                      91,
                      120,
                      true,
                      {1, 1, 1},
                      4.0f / 3.0f * kPi * 0.125f},
        PrimitiveCase{
            "Cone", [] { return BuildCone(12); }, 38, 24, true, {1, 1, 1}, kCylinderVolume / 3.0f},
        PrimitiveCase{"Plane", [] { return BuildPlane(4); }, 25, 32, false, {1, 0, 1}, 0.0f},
        PrimitiveCase{
            "FacetedPlane", [] { return BuildFacetedPlane(4); }, 96, 32, false, {1, 0, 1}, 0.0f},
        PrimitiveCase{"Ring", [] { return BuildRing(16, 0.3f); }, 32, 32, false, {1, 0, 1}, 0.0f}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

// The faceted plane is the plane's surface with every triangle on vertices of its own, and each
// vertex names its triangle's centre, so a shader's per-triangle values agree across the triangle.
TEST(MeshData, FacetedPlaneIsThePlaneWithTrianglesApartAndTheirCentresAsUvs) {
    for (int n : {1, 3, 64}) {
        SCOPED_TRACE(n);
        const MeshData plane = BuildPlane(n);
        const MeshData faceted = BuildFacetedPlane(n);
        ASSERT_TRUE(faceted.IsValid());
        ASSERT_EQ(faceted.TriangleCount(), plane.TriangleCount());
        ASSERT_EQ(faceted.VertexCount(), faceted.indices.size());

        // Together with the vertex count equal to the index count, a use count of one for each
        // vertex proves that no two triangles share a vertex.
        std::map<std::uint32_t, int> uses;
        for (std::size_t t = 0; t < faceted.TriangleCount(); ++t) {
            glm::vec3 centre{0.0f};
            for (int k = 0; k < 3; ++k) {
                // The same corners in the same order: the winding, and so the culling, holds.
                ASSERT_EQ(Weld(Corner(faceted, t, k)), Weld(Corner(plane, t, k)))
                    << "triangle " << t;
                centre += Corner(faceted, t, k) / 3.0f;
                ++uses[faceted.indices[t * 3 + k]];
            }
            for (int k = 0; k < 3; ++k) {
                const glm::vec2 uv = faceted.uvs[faceted.indices[t * 3 + k]];
                // The plane spans -0.5 to 0.5 and the uvs 0 to 1, hence the shift. With n = 1 the
                // centres lie at 1/6 from the middle on each axis, so the uvs are 1/3 or 2/3.
                ASSERT_NEAR(uv.x - 0.5f, centre.x, 1e-5f) << "triangle " << t;
                ASSERT_NEAR(uv.y - 0.5f, centre.z, 1e-5f) << "triangle " << t;
            }
        }
        for (const auto& [vertex, count] : uses)
            ASSERT_EQ(count, 1) << "vertex " << vertex << " is shared";
    }
}

TEST(MeshData, EveryPrimitiveKindBuildsAValidMesh) {
    // The list is written by hand, so a new kind has to be added here to be covered.
    for (PrimitiveKind kind : {PrimitiveKind::Box, PrimitiveKind::Cylinder, PrimitiveKind::Sphere,
                               PrimitiveKind::Cone, PrimitiveKind::Plane, PrimitiveKind::Ring}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const MeshData m = BuildPrimitive(kind);
        EXPECT_TRUE(m.IsValid());
        EXPECT_GT(m.TriangleCount(), 0u);
    }
}

TEST(MeshData, AppendMovesPartsAndKeepsThemFacingOutward) {
    MeshData ship;
    ship.Append(BuildBox(), glm::translate(glm::mat4(1.0f), {2.0f, 0.0f, 0.0f}));
    // A mirrored part (negative scale) must still face out, or it renders inside out.
    ship.Append(BuildBox(), glm::scale(glm::translate(glm::mat4(1.0f), {-2.0f, 0.0f, 0.0f}),
                                       {-1.0f, 2.0f, 1.0f}));
    ASSERT_TRUE(ship.IsValid());
    EXPECT_EQ(ship.TriangleCount(), 24u);
    // The first box has volume 1 and the second 1 * 2 * 1 = 2. If the mirrored box kept its
    // winding it would count as -2 and the sum would be -1, which IsClosed alone would not notice.
    EXPECT_NEAR(SignedVolume(ship), 3.0f, 1e-4f);
    EXPECT_TRUE(IsClosed(ship));
    const MeshBounds b = ship.ComputeBounds();
    EXPECT_NEAR(b.min.x, -2.5f, 1e-5f);
    EXPECT_NEAR(b.max.x, 2.5f, 1e-5f);
    EXPECT_NEAR(b.Size().y, 2.0f, 1e-5f);
    // The second box is stretched in Y, so its normals need the right transform and a new
    // normalisation to keep length 1.
    for (const glm::vec3& n : ship.normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
}

TEST(MeshData, IsValidRejectsMismatchedArraysAndBadIndices) {
    MeshData m = BuildBox();
    // The vertex count is one past the last valid index. The two further indices complete the
    // triangle, so only the range is wrong and not the number of indices.
    m.indices.push_back(static_cast<std::uint32_t>(m.VertexCount()));
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_FALSE(m.IsValid());
    MeshData n = BuildBox();
    n.normals.pop_back();
    EXPECT_FALSE(n.IsValid());
    // An empty mesh counts as valid, so callers that need something to draw must check the
    // triangle count as well.
    EXPECT_TRUE(MeshData{}.IsValid());
}

} // namespace
} // namespace engine
