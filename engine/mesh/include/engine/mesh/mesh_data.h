#pragma once
// CPU-side triangle meshes and the primitive builders the low-poly art is made of.
//
// Axes follow the engine: X right, Y up, Z forward (left-handed). Every primitive is unit-sized
// and centred on the origin: it fits the cube [-0.5, 0.5]^3 and touches it on the axes it spans
// (the plane and the ring are flat, at y = 0, facing +Y). Triangles are indexed; for each one
// (b - a) x (c - a) points out of the surface, which reads clockwise seen from outside in the
// engine's left-handed axes (the renderer culls accordingly). Normals are unit length; UVs are in
// 0..1 and may be absent (empty array). Colours are RGBA 0..1, display values like every colour
// of the engine, that the lit shader multiplies with the draw's material colour; absent (empty)
// means white, which is what every primitive builder gives: a model carries its paint in its
// vertices, a primitive takes it from its material. Seams duplicate vertices, so a closed shape
// is closed by position, not by index.

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

/// Handle of a mesh uploaded to the GPU by the renderer; 0 = no mesh.
using MeshId = std::uint32_t;

/// Axis-aligned box; empty when min > max on any axis.
struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    /// Centre point.
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    /// Edge lengths.
    glm::vec3 Size() const { return max - min; }
};

/// An indexed triangle list with per-vertex positions, normals, optional UVs and colours.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;     ///< same count as positions
    std::vector<glm::vec2> uvs;         ///< empty, or the same count as positions
    std::vector<glm::vec4> colors;      ///< empty (all white), or the same count as positions
    std::vector<std::uint32_t> indices; ///< three per triangle

    /// Number of vertices.
    std::size_t VertexCount() const { return positions.size(); }
    /// Number of triangles.
    std::size_t TriangleCount() const { return indices.size() / 3; }
    /// Bounds of all positions; min = max = 0 for an empty mesh.
    MeshBounds ComputeBounds() const;
    /// True when the arrays agree in size and every index points at a vertex.
    bool IsValid() const;
    /// Appends another mesh, each of its positions and normals moved by `transform` (normals by its
    /// inverse transpose, renormalised). UVs are kept only if both meshes have them; colours are
    /// kept if either has them (the other's vertices white).
    void Append(const MeshData& other, const glm::mat4& transform);
};

/// The primitive shapes the art style is built from.
enum class PrimitiveKind { Box, Cylinder, Sphere, Cone, Plane, Ring };

/// Unit cube, one flat face per side (24 vertices, 12 triangles), UVs 0..1 on each face.
MeshData BuildBox();
/// Cylinder along Y, radius 0.5, height 1, with caps. `segments` >= 3 around; `smooth` shares
/// normals between neighbouring side faces, otherwise each side face is flat (the low-poly look).
MeshData BuildCylinder(int segments = 16, bool smooth = true);
/// UV sphere of radius 0.5: `segments` >= 3 around Y, `rings` >= 2 from pole to pole.
MeshData BuildSphere(int segments = 16, int rings = 10);
/// Cone along Y: base of radius 0.5 at y = -0.5 (capped), apex at y = +0.5; `segments` >= 3.
MeshData BuildCone(int segments = 16);
/// Flat square 1 x 1 in XZ at y = 0 facing +Y, split into `subdivisions` >= 1 quads a side; UV u
/// runs with +X and v with +Z.
MeshData BuildPlane(int subdivisions = 1);
/// The plane of BuildPlane(`subdivisions`) with no vertex shared between triangles: each
/// triangle has three vertices of its own, and all three carry the UV of the triangle's centre.
/// A shader that displaces the surface can then work out one value a triangle in its vertex stage
/// (a facet's normal, say) and pass it on, each vertex computing the same; the UVs do not run
/// across a triangle, so the mesh is not for texturing.
MeshData BuildFacetedPlane(int subdivisions = 1);
/// Flat annulus in XZ at y = 0 facing +Y: outer radius 0.5, `innerRadius` in [0, 0.5).
MeshData BuildRing(int segments = 32, float innerRadius = 0.35f);
/// The builder's default form of a primitive kind.
MeshData BuildPrimitive(PrimitiveKind kind);

} // namespace engine
