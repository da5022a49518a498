// Field tables of the render-state components and their records: meshes, materials, sprites
// and cameras.

#include "engine/io/accessor_fields.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/sprite_renderer.h"

namespace engine {
namespace {

/// A named colour or float property list as a JSON object: {"_EmissionColor": "#ff8800"}.
template <class Named, class V> struct NamedPropertiesCodec {
    using List = std::vector<Named>;
    // Builds the whole list before handing back a setter, so a bad member returns its error with
    // the target untouched. Entries keep the order in which Members() lists them.
    static Result<Setter<List>> Read(const JsonReader& r, ReadContext& ctx) {
        if (auto k = r.Expect(JsonKind::Object); !k) return k.error();
        auto members = r.Members();
        if (!members) return members.error();
        List list;
        for (const JsonReader& m : members.value()) {
            // Material::SetColor and SetFloat assert on an empty name, so bad data is reported
            // here as a content error instead.
            if (m.Key().empty()) return m.KeyError("a material property needs a name");
            auto value = FieldCodec<V>::Read(m, ctx);
            if (!value) return value.error();
            Named named;
            named.name = std::string(m.Key());
            // The value's own setter runs at once on the local entry, so the list already holds
            // finished values when the outer setter is applied.
            value.value()(named.value, DetachedBuildContext());
            list.push_back(std::move(named));
        }
        // The setter owns its list and copies it out, so it does not depend on the local variables
        // of Read and can be applied more than once.
        return Setter<List>(
            [list = std::move(list)](List& out, const BuildContext&) { out = list; });
    }
    static JsonOut Write(const List& list, const WriteContext& ctx) {
        JsonOut out = JsonOut::Object();
        for (const Named& n : list)
            out.Set(n.name, FieldCodec<V>::Write(n.value, ctx));
        return out;
    }
};
using ColorsCodec = NamedPropertiesCodec<Material::NamedColor, Color>;
using FloatsCodec = NamedPropertiesCodec<Material::NamedFloat, float>;

// The base colour is one entry of the material's colour list, but has its own "color" field; these
// two functions serve that field.
Color BaseColor(const Material& m) {
    return m.baseColor();
}
void SetBaseColor(Material& m, const Color& c, const BuildContext&) {
    m.SetBaseColor(c);
}
// "colors" lists every colour but the base one, which "color" writes.
std::vector<Material::NamedColor> OtherColors(const Material& m) {
    std::vector<Material::NamedColor> out;
    for (const Material::NamedColor& c : m.colors())
        if (c.name != Material::kBaseColor) out.push_back(c);
    return out;
}
// Merges into the material: listed names are overwritten or added, and colours the list does not
// name stay, the base colour among them. An entry carrying the base colour's name would overwrite
// it.
void SetColors(Material& m, const std::vector<Material::NamedColor>& list, const BuildContext&) {
    for (const Material::NamedColor& c : list)
        m.SetColor(c.name, c.value);
}
std::vector<Material::NamedFloat> Floats(const Material& m) {
    return m.floats();
}
// Merges like SetColors: floats missing from the list keep their value.
void SetFloats(Material& m, const std::vector<Material::NamedFloat>& list, const BuildContext&) {
    for (const Material::NamedFloat& f : list)
        m.SetFloat(f.name, f.value);
}

// The member is a plain string; wrapping it in AssetFile lets the table declare the field as an
// asset reference.
AssetFile ShaderFile(const Material& m) {
    return {m.shaderFile};
}
void SetShaderFile(Material& m, const AssetFile& file, const BuildContext&) {
    m.shaderFile = file.path;
}
// One file holds both stages of a custom program; the extension tells authors and tools so.
Result<void> CheckShaderFile(const AssetFile& file, const JsonReader& at) {
    // An empty path passes and leaves the material without a custom file. The match is
    // case-sensitive, so "glow.glsl" passes and "glow.GLSL" does not.
    const std::string_view path = file.path;
    if (!path.empty() && !path.ends_with(".glsl"))
        return at.Error("a custom shader is one GLSL file ending in .glsl (vertex and fragment "
                        "stages in #ifdef VERTEX / #ifdef FRAGMENT blocks)");
    return {};
}

AssetFile MeshAsset(const Mesh& m) {
    return {m.asset};
}
void SetMeshAsset(Mesh& m, const AssetFile& file, const BuildContext&) {
    m.asset = file.path;
}
// Turns the error of Mesh::Check into one placed in the JSON. Check leaves the bare field name in
// jsonPath, which is looked up below the mesh object.
Result<void> CheckMesh(const Mesh& mesh, const JsonReader& at) {
    auto ok = mesh.Check();
    if (ok) return {};
    JsonReader field = at.Field(ok.error().jsonPath);
    // A field absent from the JSON cannot carry the error, so the mesh object does. With
    // "innerRadius": 0.6 on a ring, the error lands on innerRadius itself.
    return (field.IsPresent() ? field : at).Error(ok.error().message);
}

std::vector<Material> Materials(const MeshRenderer& r) {
    return r.materials();
}
void SetMaterials(MeshRenderer& r, const std::vector<Material>& list, const BuildContext&) {
    r.SetMaterials(list);
}
// MeshRenderer::SetMaterials asserts on an empty list; checking here turns bad data into an error
// with a place.
Result<void> CheckMaterials(const std::vector<Material>& list, const JsonReader& at) {
    if (list.empty()) return at.Error("a mesh renderer needs at least one material");
    return {};
}

AssetFile SpriteAsset(const SpriteRenderer& s) {
    return {s.sprite};
}
void SetSpriteAsset(SpriteRenderer& s, const AssetFile& file, const BuildContext&) {
    s.sprite = file.path;
}

// Both ends are excluded because the projection uses the tangent of half the angle: at 0 it is 0
// and WorldToScreenPoint would divide by it, at 180 it has no finite value. NaN fails the
// comparison as well.
Result<void> CheckFieldOfView(const float& degrees, const JsonReader& at) {
    if (!(degrees > 0 && degrees < 180))
        return at.Error("the field of view is a vertical angle between 0 and 180 degrees");
    return {};
}
// Sees this one value only. Camera::ValidateData compares the two planes and also refuses an
// infinite near distance, which passes here.
Result<void> CheckNearPlane(const float& distance, const JsonReader& at) {
    if (!(distance > 0)) return at.Error("the near plane must lie in front of the camera (> 0)");
    return {};
}

} // namespace
} // namespace engine

// No per-field checks here: whether a mesh value is valid depends on the asset and the primitive,
// so MeshRenderer's table checks the mesh as a whole through CheckMesh.
NB_FIELDS(engine::Mesh, NB_FIELD(primitive),
          NB_ACCESSOR_FIELD("asset", engine::AssetFile, &engine::MeshAsset, &engine::SetMeshAsset),
          NB_FIELD(segments), NB_FIELD(rings), NB_FIELD(subdivisions), NB_FIELD(innerRadius),
          NB_FIELD(smooth))

NB_FIELDS(
    engine::Material, NB_FIELD(shader),
    NB_ACCESSOR_FIELD_CHECKED("shaderFile", engine::AssetFile, &engine::ShaderFile,
                              &engine::SetShaderFile, &engine::CheckShaderFile),
    NB_ACCESSOR_FIELD("color", engine::Color, &engine::BaseColor, &engine::SetBaseColor),
    ::engine::AccessorField<engine::Material, std::vector<engine::Material::NamedColor>,
                            &engine::OtherColors, &engine::SetColors, nullptr, engine::ColorsCodec>(
        "colors"),
    ::engine::AccessorField<engine::Material, std::vector<engine::Material::NamedFloat>,
                            &engine::Floats, &engine::SetFloats, nullptr, engine::FloatsCodec>(
        "floats"),
    NB_FIELD(transparent), NB_FIELD(renderQueue))

NB_FIELDS(engine::MeshRenderer, NB_FIELD_CHECKED(mesh, &engine::CheckMesh),
          NB_ACCESSOR_FIELD_CHECKED("materials", std::vector<engine::Material>, &engine::Materials,
                                    &engine::SetMaterials, &engine::CheckMaterials))

NB_FIELDS(engine::SpriteRenderer,
          NB_ACCESSOR_FIELD("sprite", engine::AssetFile, &engine::SpriteAsset,
                            &engine::SetSpriteAsset),
          NB_FIELD(shape), NB_FIELD(color), NB_FIELD(size), NB_FIELD(sortingOrder))

NB_FIELDS(engine::Camera, NB_FIELD_CHECKED(fieldOfView, &engine::CheckFieldOfView),
          NB_FIELD_CHECKED(nearPlane, &engine::CheckNearPlane), NB_FIELD(farPlane),
          NB_FIELD(isMain), NB_FIELD(clearColor))
