/*
 * Builds unit-sized triangle meshes, each centred on the origin within -0.5 to 0.5 per axis, and
 * measures, checks and merges them. The builders push vertices through one helper that returns the
 * new index, then join those indices into triangles, so vertex order and index arithmetic must
 * change together. Triangles run counter-clockwise seen from the side their normals face. Builders
 * fill positions, normals and UVs and leave colours empty, which the checking and merging code
 * treats as absent.
 */
#include "engine/mesh/mesh_data.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Normalises the normal here, so callers may pass one of any non-zero length, such as a circle
// point of length 0.5. The three arrays grow together, which keeps one index good for all of them.
std::uint32_t AddVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(glm::normalize(normal));
    mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Point on the circle of radius 0.5 in XZ at angle index i of `segments`.
glm::vec2 Circle(int i, int segments) {
    // The modulo makes i == segments give exactly angle 0, so the closing column lands on the same
    // position as the first instead of a rounding error away from it.
    const float angle = kTau * static_cast<float>(i % segments) / static_cast<float>(segments);
    return {0.5f * std::cos(angle), 0.5f * std::sin(angle)};
}

// One cap disc at height y, facing +Y (up = true) or -Y; UVs are planar.
void AddCap(MeshData& mesh, int segments, float y, bool up) {
    const glm::vec3 normal{0.0f, up ? 1.0f : -1.0f, 0.0f};
    // The cap owns its vertices instead of sharing the side's rim, because the normals differ
    // there and the edge has to stay sharp. The centre comes first, so rim point i sits at centre
    // + 1 + i.
    const std::uint32_t centre = AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const glm::vec2 c = Circle(i, segments);
        AddVertex(mesh, {c.x, y, c.y}, normal, {c.x + 0.5f, c.y + 0.5f});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
        // Wraps the last wedge to the first rim point: with 8 segments, i = 7 gives centre + 1.
        // Planar UVs need no duplicate seam vertex.
        const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
        // Angles run from +X towards +Z, which is clockwise seen from above, so the upward cap
        // takes b before a to face +Y.
        if (up)
            AddTriangle(mesh, centre, b, a);
        else
            AddTriangle(mesh, centre, a, b);
    }
}

} // namespace

MeshBounds MeshData::ComputeBounds() const {
    if (positions.empty()) return {};
    // Starting from a real vertex rather than zero keeps the origin out of the box: x values 2 and
    // 5 give 2 to 5, not 0 to 5. Vertices that no triangle uses still count.
    MeshBounds b{positions.front(), positions.front()};
    for (const glm::vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Normals are required per vertex, while UVs and colours may be missing as a whole but not in
// part. A wholly empty mesh passes.
bool MeshData::IsValid() const {
    if (normals.size() != positions.size()) return false;
    if (!uvs.empty() && uvs.size() != positions.size()) return false;
    if (!colors.empty() && colors.size() != positions.size()) return false;
    if (indices.size() % 3 != 0) return false;
    return std::all_of(indices.begin(), indices.end(),
                       [&](std::uint32_t i) { return i < positions.size(); });
}

void MeshData::Append(const MeshData& other, const glm::mat4& transform) {
    // UVs survive only if both sides have them, or if this mesh has no vertices yet; otherwise
    // they are dropped altogether, since a partly filled array would fail IsValid.
    const bool keepUvs = (positions.empty() || !uvs.empty()) && !other.uvs.empty();
    if (!keepUvs) uvs.clear();
    // Colours survive a merge with an uncoloured part: its vertices are white, as it drew before.
    const bool keepColors = !colors.empty() || !other.colors.empty();
    if (keepColors && colors.empty()) colors.assign(positions.size(), glm::vec4(1.0f));
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves a normal's x before it is normalised again. The transform's upper 3x3 part must
    // therefore be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // Must be read before the loop below adds vertices, as it is the offset that moves the other
    // mesh's indices past the ones already here.
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        normals.push_back(glm::normalize(normalMatrix * other.normals[i]));
        if (keepUvs) uvs.push_back(other.uvs[i]);
        if (keepColors) colors.push_back(other.colors.empty() ? glm::vec4(1.0f) : other.colors[i]);
    }
    // A mirroring transform turns the surface inside out; swap two corners to keep it facing out.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    // Writing the bound as i + 2 avoids unsigned underflow on an empty list and ignores an
    // incomplete last triangle.
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        const std::uint32_t a = base + other.indices[i];
        const std::uint32_t b = base + other.indices[i + 1];
        const std::uint32_t c = base + other.indices[i + 2];
        if (mirrored)
            indices.insert(indices.end(), {a, c, b});
        else
            indices.insert(indices.end(), {a, b, c});
    }
}

MeshData BuildBox() {
    MeshData mesh;
    // Pairs of face normal and first in-plane axis. Each face gets four vertices of its own, 24 in
    // all, so normals stay flat and UVs cover the full square per face.
    const glm::vec3 faces[6][2] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}},
    };
    for (const auto& face : faces) {
        const glm::vec3 n = face[0];
        const glm::vec3 u = face[1];
        const glm::vec3 v = glm::cross(n, u); // u x v = n, so the corner order below faces out
        const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        for (const glm::vec2& c : corners)
            AddVertex(mesh, n * 0.5f + u * c.x + v * c.y, n, c + 0.5f);
        AddTriangle(mesh, first, first + 1, first + 2);
        AddTriangle(mesh, first, first + 2, first + 3);
    }
    return mesh;
}

MeshData BuildCylinder(int segments, bool smooth) {
    NB_ASSERT(segments >= 3, "a cylinder needs at least 3 segments");
    MeshData mesh;
    const auto s = static_cast<float>(segments);
    if (smooth) {
        // Runs one column past the last segment: it repeats the first position but carries u = 1,
        // so the texture does not run backwards across the seam.
        for (int i = 0; i <= segments; ++i) {
            const glm::vec2 c = Circle(i, segments);
            const glm::vec3 n{c.x, 0.0f, c.y};
            const float u = static_cast<float>(i) / s;
            AddVertex(mesh, {c.x, -0.5f, c.y}, n, {u, 0.0f});
            AddVertex(mesh, {c.x, 0.5f, c.y}, n, {u, 1.0f});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // Columns are stored as bottom, top pairs starting at index 0, so this holds only
            // while the sides are built before the caps.
            const std::uint32_t bot = 2 * i, top = bot + 1, nextBot = bot + 2, nextTop = bot + 3;
            AddTriangle(mesh, bot, nextTop, nextBot);
            AddTriangle(mesh, bot, top, nextTop);
        }
    } else {
        for (int i = 0; i < segments; ++i) {
            const glm::vec2 c0 = Circle(i, segments);
            const glm::vec2 c1 = Circle(i + 1, segments);
            // The sum of the two edge directions points through the middle of the facet. With at
            // least 3 segments it cannot be zero; 2 would put the points opposite each other and
            // leave nothing to normalise.
            const glm::vec2 mid = c0 + c1;
            const glm::vec3 n{mid.x, 0.0f, mid.y};
            const float u0 = static_cast<float>(i) / s, u1 = static_cast<float>(i + 1) / s;
            const std::uint32_t bot = AddVertex(mesh, {c0.x, -0.5f, c0.y}, n, {u0, 0.0f});
            const std::uint32_t top = AddVertex(mesh, {c0.x, 0.5f, c0.y}, n, {u0, 1.0f});
            const std::uint32_t nextBot = AddVertex(mesh, {c1.x, -0.5f, c1.y}, n, {u1, 0.0f});
            const std::uint32_t nextTop = AddVertex(mesh, {c1.x, 0.5f, c1.y}, n, {u1, 1.0f});
            AddTriangle(mesh, bot, nextTop, nextBot);
            AddTriangle(mesh, bot, top, nextTop);
        }
    }
    AddCap(mesh, segments, 0.5f, true);
    AddCap(mesh, segments, -0.5f, false);
    return mesh;
}

MeshData BuildSphere(int segments, int rings) {
    NB_ASSERT(segments >= 3 && rings >= 2, "a sphere needs at least 3 segments and 2 rings");
    MeshData mesh;
    const int columns = segments + 1; // the seam column is duplicated for its UVs
    for (int j = 0; j <= rings; ++j) {
        // Goes from 0 at the +Y pole to pi at the -Y pole, so row 0 is the top and v grows
        // downwards.
        const float phi =
            std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(rings);
        for (int i = 0; i <= segments; ++i) {
            const float theta = kTau * static_cast<float>(i) / static_cast<float>(segments);
            const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta)};
            AddVertex(mesh, n * 0.5f, n,
                      {static_cast<float>(i) / static_cast<float>(segments),
                       static_cast<float>(j) / static_cast<float>(rings)});
        }
    }
    // Row j is above row j + 1; at the poles one triangle of each quad collapses and is left out.
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            const auto top = static_cast<std::uint32_t>(j * columns + i);
            const auto bot = static_cast<std::uint32_t>((j + 1) * columns + i);
            // In the last row bot and bot + 1 meet at the pole, and in the first row top and top +
            // 1 do. This leaves 2 * segments * (rings - 1) triangles, for example 6 for 3 segments
            // and 2 rings.
            if (j != rings - 1) AddTriangle(mesh, bot, top + 1, bot + 1);
            if (j != 0) AddTriangle(mesh, bot, top, top + 1);
        }
    }
    return mesh;
}

MeshData BuildCone(int segments) {
    NB_ASSERT(segments >= 3, "a cone needs at least 3 segments");
    MeshData mesh;
    const auto s = static_cast<float>(segments);
    // Side normals lean up by the slope: radius 0.5 over height 1.
    auto sideNormal = [](glm::vec2 dir) { return glm::vec3{dir.x, 0.25f, dir.y}; };
    for (int i = 0; i <= segments; ++i) {
        const glm::vec2 c = Circle(i, segments);
        AddVertex(mesh, {c.x, -0.5f, c.y}, sideNormal(c), {static_cast<float>(i) / s, 0.0f});
    }
    for (int i = 0; i < segments; ++i) {
        // The tip has no single normal, so each segment gets its own apex vertex facing the
        // segment's middle. The sum is rescaled to length 0.5 because sideNormal's fixed y of 0.25
        // gives the right tilt only for that length.
        const glm::vec2 mid = Circle(i, segments) + Circle(i + 1, segments);
        const std::uint32_t apex =
            AddVertex(mesh, {0.0f, 0.5f, 0.0f}, sideNormal(glm::normalize(mid) * 0.5f),
                      {(static_cast<float>(i) + 0.5f) / s, 1.0f});
        // The base vertices were added first, so i and i + 1 index them directly; the extra seam
        // column makes i + 1 valid for the last segment.
        AddTriangle(mesh, static_cast<std::uint32_t>(i), apex, static_cast<std::uint32_t>(i + 1));
    }
    AddCap(mesh, segments, -0.5f, false);
    return mesh;
}

MeshData BuildPlane(int subdivisions) {
    NB_ASSERT(subdivisions >= 1, "a plane needs at least one subdivision");
    MeshData mesh;
    const int n = subdivisions;
    const auto fn = static_cast<float>(n);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const glm::vec2 uv{static_cast<float>(i) / fn, static_cast<float>(j) / fn};
            AddVertex(mesh, {uv.x - 0.5f, 0.0f, uv.y - 0.5f}, {0, 1, 0}, uv);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Rows hold n + 1 vertices. With n = 2, the cell i = 1, j = 1 has v00 = 4, v10 = 5,
            // v01 = 7 and v11 = 8.
            const auto v00 = static_cast<std::uint32_t>(j * (n + 1) + i);
            const std::uint32_t v10 = v00 + 1;
            const auto v01 = v00 + static_cast<std::uint32_t>(n + 1);
            const std::uint32_t v11 = v01 + 1;
            AddTriangle(mesh, v00, v01, v11);
            AddTriangle(mesh, v00, v11, v10);
        }
    }
    return mesh;
}

MeshData BuildFacetedPlane(int subdivisions) {
    NB_ASSERT(subdivisions >= 1, "a plane needs at least one subdivision");
    MeshData mesh;
    const auto fn = static_cast<float>(subdivisions);
    auto corner = [fn](int i, int j) {
        return glm::vec2{static_cast<float>(i) / fn, static_cast<float>(j) / fn};
    };
    // The same triangles as BuildPlane, in the same winding, each on three vertices of its own.
    auto triangle = [&mesh](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        // All three corners carry the centroid as UV, so anything looked up by UV is constant
        // across the triangle. With one subdivision the first triangle gets (1/3, 2/3).
        const glm::vec2 centre = (a + b + c) / 3.0f;
        const auto first = static_cast<std::uint32_t>(mesh.positions.size());
        for (const glm::vec2 uv : {a, b, c})
            AddVertex(mesh, {uv.x - 0.5f, 0.0f, uv.y - 0.5f}, {0, 1, 0}, centre);
        AddTriangle(mesh, first, first + 1, first + 2);
    };
    for (int j = 0; j < subdivisions; ++j) {
        for (int i = 0; i < subdivisions; ++i) {
            triangle(corner(i, j), corner(i, j + 1), corner(i + 1, j + 1));
            triangle(corner(i, j), corner(i + 1, j + 1), corner(i + 1, j));
        }
    }
    return mesh;
}

MeshData BuildRing(int segments, float innerRadius) {
    NB_ASSERT(segments >= 3, "a ring needs at least 3 segments");
    NB_ASSERT(innerRadius > 0.0f && innerRadius < 0.5f, "ring inner radius must be in (0, 0.5)");
    MeshData mesh;
    // Scales outer points, which lie at radius 0.5, to the inner radius: 0.25 gives k = 0.5.
    const float k = innerRadius / 0.5f;
    for (int i = 0; i < segments; ++i) {
        const glm::vec2 outer = Circle(i, segments);
        const glm::vec2 inner = outer * k;
        AddVertex(mesh, {inner.x, 0.0f, inner.y}, {0, 1, 0}, inner + 0.5f);
        AddVertex(mesh, {outer.x, 0.0f, outer.y}, {0, 1, 0}, outer + 0.5f);
    }
    const auto count = static_cast<std::uint32_t>(segments);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t inner = 2 * i, outer = inner + 1;
        // The last segment reuses vertices 0 and 1. No seam copy is needed because the UVs come
        // from position, not from the angle.
        const std::uint32_t nextInner = 2 * ((i + 1) % count), nextOuter = nextInner + 1;
        AddTriangle(mesh, inner, nextOuter, outer);
        AddTriangle(mesh, inner, nextInner, nextOuter);
    }
    return mesh;
}

MeshData BuildPrimitive(PrimitiveKind kind) {
    // The builders run with their default arguments here. A value matching no case reaches the
    // assert, and an empty mesh is returned if execution continues past it.
    switch (kind) {
    case PrimitiveKind::Box:
        return BuildBox();
    case PrimitiveKind::Cylinder:
        return BuildCylinder();
    case PrimitiveKind::Sphere:
        return BuildSphere();
    case PrimitiveKind::Cone:
        return BuildCone();
    case PrimitiveKind::Plane:
        return BuildPlane();
    case PrimitiveKind::Ring:
        return BuildRing();
    }
    NB_ASSERT(false, "unknown primitive kind");
    return {};
}

} // namespace engine
