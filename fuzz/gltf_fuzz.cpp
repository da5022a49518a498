// Fuzzes the glTF reader (.glb and .gltf models) on arbitrary bytes. Besides the sanitizers,
// these oracles abort on a wrong answer:
//  - the reader never throws: any exception out of ParseGltf is a failure;
//  - a refused model names its file and says what is wrong;
//  - an accepted model is a valid mesh (arrays agree, indices in range) with at least one
//    triangle, and every position, normal and colour is a finite number.
// Buffer files are refused (a fuzzed model may not make the target read files), so only data
// URIs and the .glb binary chunk reach the accessors.

#include "engine/mesh/gltf_loader.h"
#include "oracle.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace {

using nb_fuzz::Fail;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const engine::GltfBufferReader noFiles =
        [](std::string_view reference) -> engine::Result<std::string> {
        return engine::ContentError{"fuzz.glb", 0, 0, "buffers",
                                    "no buffer files here: " + std::string(reference)};
    };
    engine::Result<engine::MeshData> mesh = engine::ContentError{};
    try {
        mesh = engine::ParseGltf(bytes, "fuzz.glb", noFiles);
    } catch (const std::exception& e) {
        Fail("the reader threw", e.what());
    } catch (...) {
        Fail("the reader threw something that is not an exception");
    }
    if (!mesh) {
        if (mesh.error().file != "fuzz.glb" || mesh.error().message.empty())
            Fail("error without its file or message", mesh.error().ToString());
        return 0;
    }
    const engine::MeshData& m = mesh.value();
    if (!m.IsValid() || m.TriangleCount() == 0) Fail("an accepted model is not a valid mesh");
    for (const glm::vec3& p : m.positions)
        if (!Finite(p)) Fail("a position that is not finite");
    for (const glm::vec3& n : m.normals)
        if (!Finite(n)) Fail("a normal that is not finite");
    for (const glm::vec4& c : m.colors)
        if (!Finite(glm::vec3(c)) || !std::isfinite(c.w)) Fail("a colour that is not finite");
    return 0;
}
