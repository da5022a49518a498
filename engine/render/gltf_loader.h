#pragma once
// A minimal glTF 2.0 reader for static low-poly models: every triangle primitive of the default
// scene, with node transforms applied, merged into one MeshData. Reads .gltf (buffers as data:
// URIs or files beside the model) and .glb. Positions, normals, one UV set and indices are used;
// materials, skins, animations, morph targets and sparse accessors are not. A primitive without
// normals gets one flat normal per triangle.
//
// glTF is right-handed (+Y up, the model's front along +Z, so +X is its left); the engine is
// left-handed with +X right. The reader mirrors X so a model keeps its left and right, and swaps
// the winding so faces stay outward (see mesh_data.h).
//
// Every offset, count and index is checked against the data before it is read; a buffer file
// name must be a plain relative reference (no "..", no absolute path), so a model cannot make
// the game open files outside its own folder.

#include "engine/io/content_error.h"
#include "engine/render/mesh_data.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Reads the bytes of a buffer file that a model names (a checked relative reference).
using GltfBufferReader = std::function<Result<std::string>(std::string_view reference)>;

/// Parses a .gltf (JSON) or .glb (binary) model held in memory. `displayName` names it in
/// errors; `readBuffer` supplies buffer files (may be empty if the model embeds everything).
Result<MeshData> ParseGltf(std::string_view bytes, const std::string& displayName,
                           const GltfBufferReader& readBuffer = {});

/// Reads and parses a model file; buffer files are looked up beside it.
Result<MeshData> LoadGltfFile(const std::filesystem::path& path, const std::string& displayName);

} // namespace engine
