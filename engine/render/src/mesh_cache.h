#pragma once
// Internal to engine/render: meshes uploaded to the GPU, addressed by small ids.
// Id 0 is "no mesh". Ids are not reused while the cache lives, so a stale id finds nothing.

#include "engine/mesh/mesh_data.h"
#include "gl_api.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    MeshBounds bounds;
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    /// Uploads a mesh (copied; the caller keeps its data); a non-empty name makes it findable.
    MeshId Upload(const MeshData& mesh, std::string_view name = {});
    /// Id of the mesh uploaded under `name`, 0 if none.
    MeshId FindByName(std::string_view name) const;
    /// Frees a mesh's GPU buffers; unknown ids are ignored.
    void Release(MeshId id);
    /// The uploaded mesh of an id, null if unknown.
    const GpuMesh* Find(MeshId id) const;
    /// Frees everything (the GL context must still be current).
    void Clear();

private:
    std::unordered_map<MeshId, GpuMesh> meshes_;
    std::unordered_map<std::string, MeshId> names_;
    MeshId next_ = 1;
};

} // namespace engine
