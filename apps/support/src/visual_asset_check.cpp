/*
 * Finds the images, models and .glsl files under an asset root and tries each with the engine's
 * own readers. CheckVisualAssets gathers and sorts the references, then passes them one by one to
 * CheckVisualAsset, which reports at most one error for each and lets the rest go on.
 */
#include "apps/support/visual_asset_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/gfx/shader_text.h"
#include "engine/image/image_file.h"
#include "engine/mesh/gltf_loader.h"

namespace app {

namespace fs = std::filesystem;

// The .glsl comparison is exact, so "sky.GLSL" does not match it.
bool IsVisualAsset(const std::string& reference) {
    return engine::IsImageFile(reference) || engine::IsModelFile(reference) ||
           fs::path(reference).extension() == ".glsl";
}

// Anything that is neither image nor model is read as shader text, so filter references with
// IsVisualAsset first.
void CheckVisualAsset(const engine::AssetRoot& root, const std::string& reference,
                      const std::function<void(engine::ContentError)>& report) {
    const std::string name = root.DisplayName(reference);
    engine::Result<fs::path> path = root.Resolve(reference);
    if (!path) {
        report(path.error());
        return;
    }
    if (engine::IsImageFile(reference)) {
        engine::ImageRgba8 image;
        std::string error;
        if (!engine::LoadImageFile(path.value(), &image, &error)) {
            // The reader names the file by its path; people know it by its display name.
            const std::string full = path.value().string() + ": ";
            // For the path "/a/b.png", "/a/b.png: bad header" becomes "bad header"; an error
            // without that prefix stays whole.
            if (error.starts_with(full)) error = error.substr(full.size());
            report({name, 0, 0, {}, error});
        }
        return;
    }
    if (engine::IsModelFile(reference)) {
        if (auto model = engine::LoadGltfFile(path.value(), name); !model) report(model.error());
        return;
    }
    engine::Result<std::string> text =
        engine::ReadTextFile(path.value(), name, engine::kMaxShaderBytes);
    if (!text) {
        report(text.error());
        return;
    }
    // An empty string from the check means the shader text passed.
    if (std::string broken = engine::CheckShaderText(text.value()); !broken.empty())
        report({name, 0, 0, {}, broken});
}

// Returns how many files were checked, not how many failed.
std::size_t CheckVisualAssets(const engine::AssetRoot& root,
                              const std::function<void(engine::ContentError)>& report) {
    std::vector<std::string> refs;
    std::error_code ec;
    fs::recursive_directory_iterator it(root.Root(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!file.empty() && file[0] == '.') {
            // Skipping a dot folder's own entry is not enough: without this the walk would still
            // go down into it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        const std::string ref = it->path().lexically_relative(root.Root()).generic_string();
        if (!it->is_directory(ec) && IsVisualAsset(ref)) refs.push_back(ref);
    }
    // Directory iteration has no fixed order; sorting makes reports come out in the same order on
    // each run.
    std::sort(refs.begin(), refs.end());
    for (const std::string& ref : refs)
        CheckVisualAsset(root, ref, report);
    return refs.size();
}

} // namespace app
