#pragma once
// A minimal glTF 2.0 reader for static low-poly models: every triangle primitive of the default
// scene, with node transforms applied, merged into one MeshData, so a whole model is one draw.
// Reads .gltf (buffers as data: URIs or files beside the model) and .glb. Positions, normals, one
// UV set, COLOR_0 and each primitive's material base colour (baseColorFactor) are used: the
// colour of a vertex is COLOR_0 times its material's base colour, so a model made of parts, one
// primitive and material a part, keeps its paint through the merge. Textures, the rest of a
// material, skins, animations, morph targets and sparse accessors are not read. A primitive
// without normals gets one flat normal per triangle.
//
// Our own reader rather than Debian's tinygltf: the game needs this small subset, and the reader
// already checks every offset and every field's type against the data and keeps buffer files
// beside the model; tinygltf would add image decoding and file access of its own that the game
// must not use, and the same checks and conversion to MeshData would still be ours to write.
//
// glTF is right-handed (+Y up, the model's front along +Z, so +X is its left); the engine is
// left-handed with +X right. The reader mirrors X so a model keeps its left and right, and swaps
// the winding so faces stay outward (see mesh_data.h).
//
// Every offset, count and index is checked against the data before it is read; a buffer file
// name must be a plain relative reference (no "..", no absolute path), so a model cannot make
// the game open files outside its own folder. Every field is checked for its JSON type (a
// "mode" of "4" is an error, not an abort), and every number the model holds (positions,
// normals, UVs, colours, accessor bounds, node transforms) must be finite. Neither entry point
// throws: whatever goes wrong is a content error naming the file and the place.

#include "engine/io/content_error.h"
#include "engine/mesh/mesh_data.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The most bytes a model file, or a buffer file it names, may hold: the game's models are tens
/// of kilobytes, and a file far larger is a mistake or an attack, not a model to draw.
inline constexpr std::size_t kMaxModelBytes = std::size_t{16} << 20;

/// Reads the bytes of a buffer file that a model names (a checked relative reference).
using GltfBufferReader = std::function<Result<std::string>(std::string_view reference)>;

/// Parses a .gltf (JSON) or .glb (binary) model held in memory. `displayName` names it in
/// errors; `readBuffer` supplies buffer files (may be empty if the model embeds everything).
Result<MeshData> ParseGltf(std::string_view bytes, const std::string& displayName,
                           const GltfBufferReader& readBuffer = {});

/// Reads and parses a model file of at most kMaxModelBytes; buffer files (as large at most) are
/// looked up beside it.
Result<MeshData> LoadGltfFile(const std::filesystem::path& path, const std::string& displayName);

} // namespace engine
