#pragma once
// A visible mesh: its shape and one material instance per sub-mesh.
//
// The shape is a built-in primitive (unit-sized and centred on the node: box 1 x 1 x 1; cylinder
// and cone along +Y, radius 0.5, height 1; sphere radius 0.5; plane and ring flat in XZ facing
// +Y, outer size 1) or a glTF model under assets/. The node's transform places, turns and scales
// it. The backend draws it while the component is enabled and its object active; it reads the
// materials every frame, so a colour or float set now shows in this frame's picture.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/gfx/material.h"
#include "engine/io/content_error.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

/// The primitive shapes the art is built from.
enum class MeshPrimitive { Box, Cylinder, Sphere, Cone, Plane, Ring };

/// What a mesh renderer draws. Parameters a shape does not use are ignored; 0 (or a negative
/// inner radius) means the shape's own default.
struct Mesh {
    MeshPrimitive primitive = MeshPrimitive::Box;
    std::string asset;      ///< glTF model relative to assets/; when set, `primitive` is unused
    int segments = 0;       ///< cylinder, cone, sphere, ring: sides around the axis (>= 3)
    int rings = 0;          ///< sphere: bands from pole to pole (>= 2)
    int subdivisions = 0;   ///< plane: quads along each side (>= 1)
    float innerRadius = -1; ///< ring: inner radius, in [0, 0.5)
    bool smooth = true; ///< cylinder: shared side normals, plane: shared vertices; false gives flat
                        ///< facets (every triangle its own vertices)

    /// A primitive with its default parameters.
    static Mesh Primitive(MeshPrimitive kind);
    /// A glTF model at `assetPath` (relative to assets/).
    static Mesh Model(std::string assetPath);
    /// True if the mesh is a model file rather than a primitive.
    bool IsModel() const { return !asset.empty(); }
    /// Checks the parameters and the asset reference; the error names the bad value.
    Result<void> Check() const;

    friend bool operator==(const Mesh&, const Mesh&) = default;
};

class MeshRenderer : public Component {
    NB_COMPONENT(MeshRenderer, Component)
public:
    /// A box with one lit white material.
    MeshRenderer();

    Mesh mesh;

    /// The renderer's own material instances, one per sub-mesh (never empty).
    std::vector<Material>& materials() { return materials_; }
    const std::vector<Material>& materials() const { return materials_; }
    /// The first material instance.
    Material& material() { return materials_.front(); }
    const Material& material() const { return materials_.front(); }
    /// Replaces the material instances; there must be at least one.
    void SetMaterials(std::vector<Material> materials);
    /// True if the backend draws it this frame (enabled, created, object active).
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::vector<Material> materials_;
};

} // namespace engine

NB_ENUM(engine::MeshPrimitive, Box, Cylinder, Sphere, Cone, Plane, Ring)
NB_DECLARE_FIELDS(engine::Mesh)
NB_DECLARE_FIELDS(engine::MeshRenderer)
