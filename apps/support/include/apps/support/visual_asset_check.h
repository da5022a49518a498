#pragma once
// The asset check's part for what the window draws from files: every image (.png, .bmp) is
// opened and decoded, every model (.glb, .gltf) read by the game's glTF reader, every custom
// shader (.glsl) held to the rules its loader applies before the GL driver sees it
// (engine/gfx/shader_text.h), each through the same path rules and size limits as the game, so
// a file the check passes is one the window can load.

#include <cstddef>
#include <functional>
#include <string>

#include "engine/io/asset_path.h"

namespace app {

/// True if the asset at `reference` is an image, a model or a shader this check reads.
bool IsVisualAsset(const std::string& reference);

/// Checks the image, model or shader asset at `reference`; each problem goes to `report`.
void CheckVisualAsset(const engine::AssetRoot& root, const std::string& reference,
                      const std::function<void(engine::ContentError)>& report);

/// Checks every image, model and shader under the assets folder (dot-files and dot-folders left
/// out); returns how many it checked.
std::size_t CheckVisualAssets(const engine::AssetRoot& root,
                              const std::function<void(engine::ContentError)>& report);

} // namespace app
