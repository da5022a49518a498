/*
 * Builds and checks mesh descriptions and keeps a renderer's material list filled. Mesh::Check
 * reports the first bad value with its field name, which the field table uses to place the error.
 */
#include "engine/gfx/mesh_renderer.h"

#include <cmath>
#include <string>

#include "engine/core/assert.h"
#include "engine/io/asset_path.h"

namespace engine {

NB_DEFINE_COMPONENT(MeshRenderer)

Mesh Mesh::Primitive(MeshPrimitive kind) {
    Mesh m;
    m.primitive = kind;
    return m;
}

// The primitive stays at its default; an empty path therefore describes a box, since IsModel looks
// at the asset alone.
Mesh Mesh::Model(std::string assetPath) {
    Mesh m;
    m.asset = std::move(assetPath);
    return m;
}

Result<void> Mesh::Check() const {
    auto fail = [](std::string field, std::string message) {
        ContentError e;
        e.jsonPath = std::move(field);
        e.message = std::move(message);
        return Result<void>(e);
    };
    // A model ignores the shape parameters, so they go unchecked.
    if (IsModel()) {
        Result<void> path = CheckAssetReference(asset);
        if (!path) return fail("asset", path.error().message);
        // Caught where the data names it, not as a part missing from the picture later.
        if (!IsModelFile(asset))
            return fail("asset",
                        "a model is a glTF file ending in .glb or .gltf, got '" + asset + "'");
        return {};
    }
    // 0 passes as the default; 1, 2 and negative counts are refused.
    if (segments != 0 && segments < 3)
        return fail("segments",
                    "a round shape needs at least 3 segments, got " + std::to_string(segments));
    if (rings != 0 && rings < 2)
        return fail("rings", "a sphere needs at least 2 rings, got " + std::to_string(rings));
    if (subdivisions < 0)
        return fail("subdivisions", "subdivisions must be 1 or more (0 for the default), got " +
                                        std::to_string(subdivisions));
    if (std::isnan(innerRadius)) return fail("innerRadius", "the inner radius is not a number");
    // Negative values pass and mean the default. Exactly 0.5 is refused, as the ring would have no
    // width.
    if (primitive == MeshPrimitive::Ring && !(innerRadius < 0.5f))
        return fail("innerRadius", "a ring's inner radius must be below its outer radius 0.5");
    return {};
}

// Starts with one default material, because material() takes front() without checking.
MeshRenderer::MeshRenderer() : materials_(1) {}

void MeshRenderer::SetMaterials(std::vector<Material> materials) {
    NB_ASSERT(!materials.empty(), "a mesh renderer needs at least one material");
    materials_ = std::move(materials);
}

} // namespace engine
