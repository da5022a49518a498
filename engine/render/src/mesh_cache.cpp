/*
 * Copies mesh data into one interleaved vertex buffer and one index buffer, and records their
 * layout in a vertex array object, so drawing needs no more than a bind of that object. The maps
 * go from id to buffers and from name to id, and Release keeps them in step. Calls that create or
 * free buffers need the GL context to be current.
 */
#include "mesh_cache.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {
namespace {

// Colour as four normalised bytes: a model's paint needs no more, and the vertex stays small
// for the software rasteriser's vertex fetch.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    std::uint8_t color[4];
};

// Clamps before scaling, so 1.7 gives 255 instead of wrapping round; 0.5 becomes 127.5 and rounds
// to 128.
std::uint8_t ColorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

MeshCache::~MeshCache() {
    Clear();
}

MeshId MeshCache::Upload(const MeshData& mesh, std::string_view name) {
    NB_ASSERT(mesh.IsValid(), "mesh arrays disagree or an index is out of range");
    std::vector<Vertex> vertices(mesh.positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Colours and texture coordinates are optional: without them a mesh is white with uv (0,
        // 0). Positions and normals are read for each vertex.
        const glm::vec4 c = mesh.colors.empty() ? glm::vec4(1.0f) : mesh.colors[i];
        vertices[i] = {mesh.positions[i],
                       mesh.normals[i],
                       mesh.uvs.empty() ? glm::vec2(0.0f) : mesh.uvs[i],
                       {ColorByte(c.x), ColorByte(c.y), ColorByte(c.z), ColorByte(c.w)}};
    }

    GpuMesh gpu;
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    gpu.bounds = mesh.ComputeBounds();
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indexBuffer);
    // The vertex array object remembers this binding, so it must be made while that object is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE maps the bytes back to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);

    const MeshId id = next_++;
    meshes_.emplace(id, gpu);
    // Uploading again under a used name points the name at the new mesh; the older one stays
    // reachable by its id until released.
    if (!name.empty()) names_[std::string(name)] = id;
    return id;
}

MeshId MeshCache::FindByName(std::string_view name) const {
    auto it = names_.find(std::string(name));
    return it == names_.end() ? 0 : it->second;
}

void MeshCache::Release(MeshId id) {
    auto it = meshes_.find(id);
    if (it == meshes_.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vertexBuffer);
    glDeleteBuffers(1, &it->second.indexBuffer);
    meshes_.erase(it);
    // Compares ids, not names, so a name that has since moved to a newer mesh survives.
    std::erase_if(names_, [id](const auto& entry) { return entry.second == id; });
}

const GpuMesh* MeshCache::Find(MeshId id) const {
    auto it = meshes_.find(id);
    return it == meshes_.end() ? nullptr : &it->second;
}

void MeshCache::Clear() {
    // Release erases the entry it is given, so begin() is fetched afresh each time round.
    while (!meshes_.empty())
        Release(meshes_.begin()->first);
}

} // namespace engine
