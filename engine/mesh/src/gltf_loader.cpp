/*
 * Turns glTF text or a .glb container into one MeshData. Parse unpacks the container, parses the
 * JSON, loads the buffers into a Reader and walks the node tree from the chosen roots; AddNode
 * multiplies transforms down the tree and appends what ReadPrimitive builds. Vertices and indices
 * are reached through ReadAccessor, which checks ranges once so that Component and IndexValue can
 * read without checks. The buffers must be complete before an accessor is read, since accessors
 * point into them. Errors travel up as Result values, and the two public functions turn exceptions
 * into the same kind of error.
 */
#include "engine/mesh/gltf_loader.h"

#include "engine/io/asset_path.h"
#include "engine/io/json_document.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace engine {
namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67; // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;
// Roots have depth 0, so a node at depth 65 is refused. This ends AddNode's recursion when a node
// is its own descendant.
constexpr int kMaxNodeDepth = 64;

// State shared by the parse steps. `buffers` keeps the order of the JSON array, because buffer
// views name buffers by position. `root` points into the document that Parse holds, so a Reader
// must not outlive that call.
struct Reader {
    std::string file;
    std::vector<std::string> buffers;
    const JsonValue* root = nullptr;

    ContentError Error(std::string path, std::string message) const {
        return ContentError{file, 0, 0, std::move(path), std::move(message)};
    }
};

// The caller must make sure that 4 bytes exist from `at` on. The copy avoids any need for `at` to
// be aligned.
std::uint32_t ReadLe32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4); // glb is little-endian, as are our targets
    return v;
}

// Collects 6 bits a character and emits a byte once 8 are held. In "TWFu", T is 19 and W is 22, so
// two characters give 19 * 64 + 22 = 1238 in 12 bits; 1238 >> 4 = 77 is 'M', and 4 bits wait for
// the next character. A character outside the alphabet, whitespace included, gives nullopt.
std::optional<std::string> DecodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Padding carries no data: "TQ==" is read as "TQ", which gives 'M', and the 4 bits left over
    // are dropped.
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFFu));
        }
    }
    return out;
}

// Non-negative integer member, or `fallback` when absent.
std::optional<std::uint64_t> Index(const JsonValue& object, const char* key,
                                   std::uint64_t fallback) {
    // A member that is present but no unsigned integer gives nullopt, which is not the same as
    // absent. For required members callers pass UINT64_MAX as the fallback and treat that value as
    // missing.
    const JsonValue* v = object.Find(key);
    if (!v) return fallback;
    if (!v->IsUnsignedInt()) return std::nullopt;
    return v->AsUint64();
}

// Looks up an entry of a top-level array. A missing list, an index past its end and an entry that
// is not an object all give nullptr, so callers need one test.
const JsonValue* Element(const JsonValue& root, const char* array, std::uint64_t index) {
    const JsonValue* list = root.Find(array);
    if (!list || !list->IsArray() || index >= list->Size()) return nullptr;
    const JsonValue& e = list->Elements()[static_cast<std::size_t>(index)];
    return e.IsObject() ? &e : nullptr;
}

// A JSON number that fits a float, as a float; nullopt for anything else (a string, a bool, a
// value beyond float range, which would turn into infinity).
std::optional<float> FiniteFloat(const JsonValue& j) {
    if (!j.IsNumber()) return std::nullopt;
    const double v = j.AsNumber();
    // 1e39 is a finite double but lies above the float maximum of about 3.4e38, so it is refused.
    if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(v);
}

// Exactly `n` finite numbers into `out`.
bool FiniteFloats(const JsonValue& j, std::size_t n, float* out) {
    // On failure `out` may already hold some of the values, so callers must not use it then.
    if (!j.IsArray() || j.Size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = FiniteFloat(j.Elements()[i]);
        if (!v) return false;
        out[i] = *v;
    }
    return true;
}

// Fills r.buffers in array order from the .glb chunk, data URIs or `readBuffer`, and stops at the
// first error. A model without "buffers" passes here; an accessor then fails on its buffer index.
Result<void> LoadBuffers(Reader& r, std::string_view glbBin, bool isGlb,
                         const GltfBufferReader& readBuffer) {
    const JsonValue* list = r.root->Find("buffers");
    if (!list) return {};
    if (!list->IsArray()) return r.Error("buffers", "must be an array");
    for (std::size_t i = 0; i < list->Size(); ++i) {
        const std::string path = "buffers[" + std::to_string(i) + "]";
        const JsonValue& b = list->Elements()[i];
        if (!b.IsObject()) return r.Error(path, "must be an object");
        const auto length = Index(b, "byteLength", UINT64_MAX);
        if (!length || *length == UINT64_MAX)
            return r.Error(path + ".byteLength", "must be a non-negative integer");
        std::string data;
        const JsonValue* uri = b.Find("uri");
        if (!uri) {
            // Only the first buffer of a .glb may leave out its uri, and it then means the binary
            // chunk.
            if (!isGlb || i != 0)
                return r.Error(path, "has no uri and is not the .glb binary chunk");
            data = std::string(glbBin);
        } else if (!uri->IsString()) {
            return r.Error(path + ".uri", "must be a string");
        } else {
            const std::string& u = uri->AsString();
            if (u.rfind("data:", 0) == 0) {
                const std::size_t comma = u.find(',');
                // The marker must stand before the comma; data URIs in another encoding are
                // refused.
                if (comma == std::string::npos ||
                    u.substr(0, comma).find(";base64") == std::string::npos)
                    return r.Error(path + ".uri", "data URI must be base64");
                auto decoded = DecodeBase64(std::string_view(u).substr(comma + 1));
                if (!decoded) return r.Error(path + ".uri", "data URI is not valid base64");
                data = std::move(*decoded);
            } else {
                // Checked before the call below, so `readBuffer` is given only references that
                // passed.
                if (auto check = CheckAssetReference(u); !check)
                    return r.Error(path + ".uri",
                                   "buffer file '" + u +
                                       "' must be a plain relative name beside the model: " +
                                       check.error().message);
                if (!readBuffer)
                    return r.Error(path + ".uri",
                                   "external buffer '" + u + "' cannot be read here");
                auto bytes = readBuffer(u);
                if (!bytes) return bytes.error();
                data = std::move(bytes).value();
            }
        }
        // Too few bytes are an error; extra ones are cut off below, since a .glb chunk may carry
        // padding (13 bytes of data in a chunk of 16). Testing before the resize also means a huge
        // byteLength fails here instead of being allocated. Afterwards the buffer's size is
        // exactly byteLength.
        if (data.size() < *length)
            return r.Error(path, "holds " + std::to_string(data.size()) +
                                     " bytes, byteLength says " + std::to_string(*length));
        data.resize(static_cast<std::size_t>(*length));
        r.buffers.push_back(std::move(data));
    }
    return {};
}

// A checked view of one attribute or index list. It owns nothing: `data` points into
// Reader::buffers, which must stay unchanged while an Accessor is in use. `stride` is the distance
// in bytes from one element to the next, and is not 0 once ReadAccessor has succeeded.
struct Accessor {
    const char* data = nullptr; // first element
    std::size_t count = 0;
    std::size_t stride = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;
};

// 0 marks an unknown type, which ReadAccessor reports as an error.
int ComponentSize(int type) {
    switch (type) {
    case 5120:
    case 5121:
        return 1; // byte, unsigned byte
    case 5122:
    case 5123:
        return 2; // short, unsigned short
    case 5125:
    case 5126:
        return 4; // unsigned int, float
    default:
        return 0;
    }
}

int ComponentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// Follows accessor to buffer view to buffer, checking each step before the next relies on it. On
// success every element from 0 to count - 1 lies inside the buffer; Component and IndexValue
// depend on this.
Result<Accessor> ReadAccessor(const Reader& r, std::uint64_t index) {
    const std::string path = "accessors[" + std::to_string(index) + "]";
    const JsonValue* a = Element(*r.root, "accessors", index);
    if (!a) return r.Error(path, "does not exist");
    if (a->Find("sparse")) return r.Error(path + ".sparse", "sparse accessors are not supported");
    Accessor out;
    const auto viewIndex = Index(*a, "bufferView", UINT64_MAX);
    const auto offset = Index(*a, "byteOffset", 0);
    const auto count = Index(*a, "count", UINT64_MAX);
    const auto componentType = Index(*a, "componentType", 0);
    if (!viewIndex || *viewIndex == UINT64_MAX) return r.Error(path + ".bufferView", "is required");
    if (!offset) return r.Error(path + ".byteOffset", "must be a non-negative integer");
    if (!count || *count == UINT64_MAX || *count == 0)
        return r.Error(path + ".count", "must be a positive integer");
    const JsonValue* type = a->Find("type");
    out.components = type && type->IsString() ? ComponentCount(type->AsString()) : 0;
    // A componentType that is not an unsigned integer becomes 0 and so fails the same test as an
    // unknown one.
    out.componentType = componentType ? static_cast<int>(*componentType) : 0;
    const int componentSize = ComponentSize(out.componentType);
    // Must come before the bounds are read: from here on there are 1 to 4 components, so
    // `values[4]` below is large enough.
    if (out.components == 0) return r.Error(path + ".type", "must be SCALAR, VEC2, VEC3 or VEC4");
    if (componentSize == 0)
        return r.Error(path + ".componentType", "is not a known component type");
    if (const JsonValue* n = a->Find("normalized")) {
        if (!n->IsBool()) return r.Error(path + ".normalized", "must be true or false");
        out.normalized = n->AsBool();
    }
    // The bounds a model declares must be real numbers, one per component.
    for (const char* key : {"min", "max"}) {
        // The bounds are checked and then dropped; the reader does not use them for anything else.
        const JsonValue* bound = a->Find(key);
        if (!bound) continue;
        float values[4];
        if (!FiniteFloats(*bound, static_cast<std::size_t>(out.components), values))
            return r.Error(path + "." + key, "must be " + std::to_string(out.components) +
                                                 " finite numbers, one per component");
    }

    const std::string viewPath = "bufferViews[" + std::to_string(*viewIndex) + "]";
    const JsonValue* v = Element(*r.root, "bufferViews", *viewIndex);
    if (!v) return r.Error(path + ".bufferView", "names " + viewPath + ", which does not exist");
    const auto buffer = Index(*v, "buffer", UINT64_MAX);
    const auto viewOffset = Index(*v, "byteOffset", 0);
    const auto viewLength = Index(*v, "byteLength", UINT64_MAX);
    const auto stride = Index(*v, "byteStride", 0);
    if (!buffer || *buffer >= r.buffers.size())
        return r.Error(viewPath + ".buffer", "names no loaded buffer");
    if (!viewOffset || !viewLength || *viewLength == UINT64_MAX || !stride)
        return r.Error(viewPath, "needs non-negative byteOffset, byteLength and byteStride");
    const std::string& bytes = r.buffers[*buffer];
    // Subtracting instead of adding keeps large values from wrapping, and the first test keeps the
    // difference from going below zero. In a buffer of 100 bytes with offset 60, length 40 passes
    // and 41 fails.
    if (*viewOffset > bytes.size() || *viewLength > bytes.size() - *viewOffset)
        return r.Error(viewPath, "reaches past the end of its buffer");

    const std::uint64_t elementSize =
        static_cast<std::uint64_t>(componentSize) * static_cast<std::uint64_t>(out.components);
    // A byteStride that is absent or 0 means packed elements: VEC3 floats are 3 * 4 = 12 bytes
    // apart.
    out.stride =
        *stride ? static_cast<std::size_t>(*stride) : static_cast<std::size_t>(elementSize);
    // A smaller stride would make elements overlap; 252 is the largest byteStride glTF allows.
    if (out.stride < elementSize || out.stride > 252)
        return r.Error(viewPath + ".byteStride", "is out of range");
    // Everything up to the end of the last element must lie inside the view.
    const std::uint64_t span = *offset + (*count - 1) * out.stride + elementSize;
    // `span` could wrap for a huge offset or count, so both are also compared alone; once they fit
    // the view, a stride of at most 252 leaves no room for overflow. With offset 12 and 3 packed
    // VEC3 floats, span = 12 + 2 * 12 + 12 = 48, so the view must hold at least 48 bytes.
    if (*offset > *viewLength || span > *viewLength || (*count - 1) > *viewLength)
        return r.Error(path, "reaches past the end of " + viewPath);
    if (*offset % static_cast<std::uint64_t>(componentSize) != 0)
        return r.Error(path + ".byteOffset", "is not aligned to its component size");
    out.data = bytes.data() + *viewOffset + *offset;
    out.count = static_cast<std::size_t>(*count);
    return out;
}

// Reads one component as a float; both positions must be in the accessor's range. Element 2,
// component 1 of packed VEC3 floats lies at 2 * 12 + 1 * 4 = 28 bytes. The copies through memcpy
// are needed because the data has no guaranteed alignment in memory.
float Component(const Accessor& a, std::size_t element, int component) {
    const char* p = a.data + element * a.stride +
                    static_cast<std::size_t>(component * ComponentSize(a.componentType));
    switch (a.componentType) {
    case 5126: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case 5121: {
        std::uint8_t v;
        std::memcpy(&v, p, 1);
        // Normalized, 255 becomes 1 and 51 becomes 0.2; otherwise the whole number is returned.
        return a.normalized ? v / 255.0f : v;
    }
    case 5123: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return a.normalized ? v / 65535.0f : v;
    }
    case 5120: {
        std::int8_t v;
        std::memcpy(&v, p, 1);
        // -128 / 127 is about -1.008, so the lower end is held at -1.
        return a.normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case 5122: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return a.normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    case 5125: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v);
    }
    default:
        return 0.0f;
    }
}

// Reads an index as an integer, since a float holds whole numbers exactly only up to 2^24:
// Component would return 16777217 as 16777216. The caller must have checked for one of the three
// unsigned types, because the default case reads 4 bytes.
std::uint32_t IndexValue(const Accessor& a, std::size_t element) {
    const char* p = a.data + element * a.stride;
    switch (a.componentType) {
    case 5121: {
        std::uint8_t v;
        std::memcpy(&v, p, 1);
        return v;
    }
    case 5123: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// The colour a primitive's material paints it: its base colour factor, white without one.
Result<glm::vec4> MaterialColor(const Reader& r, const JsonValue& primitive,
                                const std::string& path) {
    // A missing material, pbrMetallicRoughness or baseColorFactor gives white, which leaves
    // COLOR_0 unchanged. One that is present but malformed is an error.
    const JsonValue* index = primitive.Find("material");
    if (!index) return glm::vec4(1.0f);
    if (!index->IsUnsignedInt()) return r.Error(path + ".material", "must be a material index");
    const std::string materialPath = "materials[" + std::to_string(index->AsUint64()) + "]";
    const JsonValue* material = Element(*r.root, "materials", index->AsUint64());
    if (!material)
        return r.Error(path + ".material", "names " + materialPath + ", which does not exist");
    const JsonValue* pbr = material->Find("pbrMetallicRoughness");
    if (!pbr) return glm::vec4(1.0f);
    if (!pbr->IsObject())
        return r.Error(materialPath + ".pbrMetallicRoughness", "must be an object");
    const JsonValue* factor = pbr->Find("baseColorFactor");
    if (!factor) return glm::vec4(1.0f);
    float c[4];
    // FiniteFloats must run first, as it fills the four values that the range test looks at.
    if (!FiniteFloats(*factor, 4, c) ||
        !std::all_of(c, c + 4, [](float v) { return v >= 0.0f && v <= 1.0f; }))
        return r.Error(materialPath + ".pbrMetallicRoughness.baseColorFactor",
                       "must be 4 numbers from 0 to 1 (red, green, blue, alpha)");
    return glm::vec4(c[0], c[1], c[2], c[3]);
}

// Builds one primitive in the mesh's own space; AddNode applies the transform and the mirroring.
// All input is validated before the first vertex is written. With normals the index list is kept
// as it is; without them triangles are split, so there are as many vertices as indices.
Result<MeshData> ReadPrimitive(const Reader& r, const JsonValue& primitive,
                               const std::string& path) {
    // An absent mode means a triangle list, glTF's default.
    if (const JsonValue* mode = primitive.Find("mode")) {
        if (!mode->IsUnsignedInt())
            return r.Error(path + ".mode", "must be a number (4 for a triangle list)");
        if (mode->AsUint64() != 4)
            return r.Error(path + ".mode", "only triangle lists (mode 4) are supported");
    }
    const JsonValue* attributes = primitive.Find("attributes");
    if (!attributes || !attributes->IsObject()) return r.Error(path + ".attributes", "is required");
    // An attribute's accessor index; an attribute of another type is an error, not an absence.
    auto accessorOf = [&](const char* name) -> Result<std::optional<std::uint64_t>> {
        const JsonValue* index = attributes->Find(name);
        // Success with an empty optional means the attribute is absent, which callers must tell
        // apart from an error.
        if (!index) return std::optional<std::uint64_t>();
        if (!index->IsUnsignedInt())
            return r.Error(path + ".attributes." + name, "must be an accessor index");
        return std::optional<std::uint64_t>(index->AsUint64());
    };
    // Every component of every element a finite number: a model with infinities or NaNs in it
    // has no place on screen (and no bounds to cull it by).
    auto allFinite = [](const Accessor& a) {
        for (std::size_t i = 0; i < a.count; ++i)
            for (int k = 0; k < a.components; ++k)
                if (!std::isfinite(Component(a, i, k))) return false;
        return true;
    };
    // An attribute as the primitive names it: absent, or read, of the shape `fits` accepts and
    // holding nothing but finite numbers.
    auto attribute = [&](const char* name, auto fits,
                         const char* shape) -> Result<std::optional<Accessor>> {
        const auto index = accessorOf(name);
        if (!index) return index.error();
        if (!index.value()) return std::optional<Accessor>();
        // The order matters: ReadAccessor proves the ranges, `fits` rejects a wrong shape, and
        // only then does allFinite read the elements.
        auto a = ReadAccessor(r, *index.value());
        if (!a) return a.error();
        const std::string at = path + ".attributes." + name;
        if (!fits(a.value())) return r.Error(at, shape);
        if (!allFinite(a.value())) return r.Error(at, "holds a value that is not a finite number");
        return std::optional<Accessor>(a.value());
    };
    // Plain integers are refused, because an unscaled 255 would be read as a colour or UV of 255
    // instead of 1.
    auto floatsOrNormalized = [](const Accessor& a) {
        const int type = a.componentType;
        return type == 5126 || ((type == 5121 || type == 5123) && a.normalized);
    };
    // The positions first: every other attribute has one element per position.
    const auto positionIndex = accessorOf("POSITION");
    if (!positionIndex) return positionIndex.error();
    if (!positionIndex.value()) return r.Error(path + ".attributes.POSITION", "is required");
    const auto positions = attribute(
        "POSITION", [](const Accessor& a) { return a.components == 3 && a.componentType == 5126; },
        "must be VEC3 of floats");
    if (!positions) return positions.error();
    const Accessor& pos = *positions.value();

    const auto normalsRead = attribute(
        "NORMAL",
        [&](const Accessor& a) {
            // Equal counts let the loops below use one vertex number for every attribute.
            return a.components == 3 && a.componentType == 5126 && a.count == pos.count;
        },
        "must be VEC3 of floats, one per position");
    if (!normalsRead) return normalsRead.error();
    const auto uvsRead = attribute(
        "TEXCOORD_0",
        [&](const Accessor& a) {
            return a.components == 2 && a.count == pos.count && floatsOrNormalized(a);
        },
        "must be VEC2 of floats or normalized integers, one per position");
    if (!uvsRead) return uvsRead.error();
    const auto colorsRead = attribute(
        "COLOR_0",
        [&](const Accessor& a) {
            return (a.components == 3 || a.components == 4) && a.count == pos.count &&
                   floatsOrNormalized(a);
        },
        "must be VEC3 or VEC4 of floats or normalized integers, one per position");
    if (!colorsRead) return colorsRead.error();
    const std::optional<Accessor>&normals = normalsRead.value(), &uvs = uvsRead.value(),
          &colors = colorsRead.value();
    auto paint = MaterialColor(r, primitive, path);
    if (!paint) return paint.error();

    std::vector<std::uint32_t> indices;
    if (const JsonValue* index = primitive.Find("indices")) {
        if (!index->IsUnsignedInt()) return r.Error(path + ".indices", "must be an accessor index");
        auto a = ReadAccessor(r, index->AsUint64());
        if (!a) return a.error();
        const int type = a.value().componentType;
        if (a.value().components != 1 || !(type == 5121 || type == 5123 || type == 5125))
            return r.Error(path + ".indices", "must be SCALAR unsigned integers");
        indices.resize(a.value().count);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            indices[i] = IndexValue(a.value(), i);
            // Checked once here, so the loops below can look up vertices by these indices without
            // another test.
            if (indices[i] >= pos.count)
                return r.Error(path + ".indices", "index " + std::to_string(indices[i]) +
                                                      " is past the " + std::to_string(pos.count) +
                                                      " vertices");
        }
    } else {
        // Without an index list the vertices are taken in order: 6 positions give the triangles 0,
        // 1, 2 and 3, 4, 5.
        indices.resize(pos.count);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint32_t>(i);
    }
    if (indices.size() % 3 != 0) return r.Error(path, "index count is not a multiple of 3");

    auto vec3 = [](const Accessor& a, std::size_t i) {
        return glm::vec3(Component(a, i, 0), Component(a, i, 1), Component(a, i, 2));
    };
    // COLOR_0 times the material's base colour, as glTF paints a primitive. The engine's colours
    // are display values mixed as they stand (a stylised look), and a model's are taken as such:
    // the game's own models are written that way. Colours stay absent when neither says a thing.
    const glm::vec4 base = paint.value();
    // Decided once for the whole primitive, so mesh.colors ends up either empty or as long as
    // mesh.positions.
    const bool painted = colors || base != glm::vec4(1.0f);
    auto colorOf = [&](std::size_t i) {
        glm::vec4 c(1.0f);
        if (colors) {
            // A VEC3 colour has no fourth component to read, so its alpha is 1.
            c = glm::vec4(vec3(*colors, i), colors->components == 4 ? Component(*colors, i, 3) : 1);
            // Float colours may lie outside 0..1. Clamping comes before the product: a red of 1.5
            // with a base of 0.5 gives 1 * 0.5 = 0.5, not 0.75.
            c = glm::clamp(c, 0.0f, 1.0f);
        }
        return c * base;
    };
    MeshData mesh;
    if (normals) {
        for (std::size_t i = 0; i < pos.count; ++i) {
            mesh.positions.push_back(vec3(pos, i));
            const glm::vec3 n = vec3(*normals, i);
            // A zero normal has no direction and would divide by zero when normalised, so it
            // points up instead.
            mesh.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0, 1, 0));
            if (uvs) mesh.uvs.emplace_back(Component(*uvs, i, 0), Component(*uvs, i, 1));
            if (painted) mesh.colors.push_back(colorOf(i));
        }
        // The indices still fit, because vertex i of the mesh was pushed from element i of the
        // accessor.
        mesh.indices = std::move(indices);
    } else {
        // No normals: give each triangle its own corners and its face normal.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const glm::vec3 a = vec3(pos, indices[t]), b = vec3(pos, indices[t + 1]),
                            c = vec3(pos, indices[t + 2]);
            // For a = (0, 0, 0), b = (1, 0, 0) and c = (0, 1, 0) this gives (0, 0, 1), the side
            // from which the corners run counter-clockwise, which is glTF's front. The mirroring
            // into engine axes comes later, in AddNode.
            const glm::vec3 cross = glm::cross(b - a, c - a);
            // A triangle without area has a zero cross product, and very long edges can overflow
            // it. Both get the up normal, as normalising them would give NaN.
            const glm::vec3 n = glm::length(cross) > 0.0f && std::isfinite(glm::length(cross))
                                    ? glm::normalize(cross)
                                    : glm::vec3(0, 1, 0);
            for (int k = 0; k < 3; ++k) {
                // A corner shared by several triangles is copied for each, since each needs its
                // own normal: two triangles over 4 positions become 6 vertices.
                const std::uint32_t src = indices[t + static_cast<std::size_t>(k)];
                mesh.positions.push_back(vec3(pos, src));
                mesh.normals.push_back(n);
                if (uvs) mesh.uvs.emplace_back(Component(*uvs, src, 0), Component(*uvs, src, 1));
                if (painted) mesh.colors.push_back(colorOf(src));
                mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size() - 1));
            }
        }
    }
    return mesh;
}

// The node's transform relative to its parent. If "matrix" is present, translation, rotation and
// scale are not looked at; otherwise the absent ones keep their identity defaults.
Result<glm::mat4> LocalTransform(const Reader& r, const JsonValue& node, const std::string& path) {
    if (const JsonValue* m = node.Find("matrix")) {
        float v[16];
        if (!FiniteFloats(*m, 16, v)) return r.Error(path + ".matrix", "must be 16 finite numbers");
        return glm::make_mat4(v); // column-major, as glm
    }
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (const JsonValue* it = node.Find("translation"); it && !FiniteFloats(*it, 3, t))
        return r.Error(path + ".translation", "must be 3 finite numbers");
    if (const JsonValue* it = node.Find("rotation"); it && !FiniteFloats(*it, 4, q))
        return r.Error(path + ".rotation", "must be 4 finite numbers (x, y, z, w)");
    if (const JsonValue* it = node.Find("scale"); it && !FiniteFloats(*it, 3, s))
        return r.Error(path + ".scale", "must be 3 finite numbers");
    glm::quat rotation(q[3], q[0], q[1], q[2]); // glm takes w first
    // A quaternion that is not of unit length would distort the model as well as turn it. A zero
    // one cannot be normalised and is left alone; mat4_cast then yields no rotation.
    if (glm::length(rotation) > 0.0f) rotation = glm::normalize(rotation);
    // Acts from right to left: scale, rotation, translation. On x, a scale of 2 and a translation
    // of 5 take 1 to 7; translating first would give 12.
    return glm::translate(glm::mat4(1.0f), glm::make_vec3(t)) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), glm::make_vec3(s));
}

// Adds a node and its subtree to `out`, depth first. `parent` is the product of the ancestors'
// transforms, without the X mirror. After an error `out` may hold part of the model, so the caller
// must discard it.
Result<void> AddNode(const Reader& r, std::uint64_t index, const glm::mat4& parent, int depth,
                     MeshData& out) {
    const std::string path = "nodes[" + std::to_string(index) + "]";
    if (depth > kMaxNodeDepth)
        return r.Error(path, "node tree is deeper than 64 levels (a cycle?)");
    const JsonValue* node = Element(*r.root, "nodes", index);
    if (!node) return r.Error(path, "does not exist");
    auto local = LocalTransform(r, *node, path);
    if (!local) return local.error();
    const glm::mat4 world = parent * local.value();
    // A node scaled to nothing on some axis has no inverse to carry its normals: its parts are
    // flat or gone, and are left out rather than drawn with broken shading.
    const float det = glm::determinant(glm::mat3(world));
    const bool drawable = std::isfinite(det) && det != 0.0f;
    // On a node that cannot be drawn the mesh is not looked at, but the children are still
    // visited, so errors in them are still reported.
    if (const JsonValue* m = node->Find("mesh"); m && drawable) {
        if (!m->IsUnsignedInt()) return r.Error(path + ".mesh", "must be a mesh index");
        const std::string meshPath = "meshes[" + std::to_string(m->AsUint64()) + "]";
        const JsonValue* mesh = Element(*r.root, "meshes", m->AsUint64());
        if (!mesh) return r.Error(path + ".mesh", "names " + meshPath + ", which does not exist");
        const JsonValue* primitives = mesh->Find("primitives");
        if (!primitives || !primitives->IsArray())
            return r.Error(meshPath + ".primitives", "must be an array");
        for (std::size_t p = 0; p < primitives->Size(); ++p) {
            const std::string primPath = meshPath + ".primitives[" + std::to_string(p) + "]";
            const JsonValue& primitive = primitives->Elements()[p];
            if (!primitive.IsObject()) return r.Error(primPath, "must be an object");
            // Read anew for each node that uses the mesh, since the merged result needs a separate
            // copy under each transform.
            auto part = ReadPrimitive(r, primitive, primPath);
            if (!part) return part.error();
            // Mirror X into the engine's left-handed axes; Append fixes the winding.
            out.Append(part.value(), glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f}) * world);
        }
    }
    if (const JsonValue* children = node->Find("children")) {
        if (!children->IsArray()) return r.Error(path + ".children", "must be an array");
        for (const JsonValue& c : children->Elements()) {
            if (!c.IsUnsignedInt()) return r.Error(path + ".children", "must hold node indices");
            // Passes `world` without the mirror, which is applied once per part when it is
            // appended. Handing the mirrored matrix down would flip X again at the next level.
            if (auto added = AddNode(r, c.AsUint64(), world, depth + 1, out); !added) return added;
        }
    }
    return {};
}

} // namespace

namespace {

// Does the whole parse and may throw, so it is called through ParseGltf. r.root must be set before
// LoadBuffers, and the buffers loaded before the first AddNode.
Result<MeshData> Parse(std::string_view bytes, const std::string& displayName,
                       const GltfBufferReader& readBuffer) {
    Reader r;
    r.file = displayName;
    std::string_view jsonText = bytes;
    std::string_view bin;
    // Bytes without the magic number are taken as JSON text. The size is tested first because
    // ReadLe32 does not check it.
    const bool isGlb = bytes.size() >= 4 && ReadLe32(bytes, 0) == kGlbMagic;
    if (isGlb) {
        // 20 bytes are the 12-byte file header and one 8-byte chunk header.
        if (bytes.size() < 20) return r.Error("", ".glb file is truncated");
        if (ReadLe32(bytes, 4) != 2) return r.Error("", ".glb container version must be 2");
        // The smaller of the declared and the real size, so a header that claims too much cannot
        // lead reads past the data. Bytes after the declared end are ignored.
        const std::size_t total = std::min<std::size_t>(ReadLe32(bytes, 8), bytes.size());
        std::size_t at = 12;
        jsonText = {};
        // Keeps the first non-empty chunk of each of the two kinds and steps over all others.
        while (at + 8 <= total) {
            const std::size_t length = ReadLe32(bytes, at);
            const std::uint32_t type = ReadLe32(bytes, at + 4);
            // The loop condition keeps this subtraction from wrapping. With total = 100 and at =
            // 12, a chunk may hold up to 80 bytes.
            if (length > total - at - 8)
                return r.Error("", ".glb chunk reaches past the end of the file");
            const std::string_view chunk = bytes.substr(at + 8, length);
            if (type == kChunkJson && jsonText.empty())
                jsonText = chunk;
            else if (type == kChunkBin && bin.empty())
                bin = chunk;
            // Chunks start at multiples of 4, so the length is rounded up: 13 becomes 16, and 16
            // stays 16.
            at += 8 + ((length + 3) & ~std::size_t{3});
        }
        if (jsonText.empty()) return r.Error("", ".glb file has no JSON chunk");
    }
    // Models come from other tools: read as common JSON libraries read them (see
    // JsonParseOptions), so what such a tool writes loads.
    const auto doc = ParseJson(jsonText, displayName, JsonParseOptions{.lenient = true});
    if (!doc || !doc.value().Root().IsObject()) return r.Error("", "is not valid glTF JSON");
    const JsonValue& root = doc.value().Root();
    // Points into `doc`, which must therefore live until the last AddNode has returned.
    r.root = &root;
    const JsonValue* asset = root.Find("asset");
    const JsonValue* version = asset ? asset->Find("version") : nullptr;
    // Only the start is compared, so "2.1" passes too, while "1.0" and "20" do not.
    if (!version || !version->IsString() || version->AsString().rfind("2.", 0) != 0)
        return r.Error("asset.version", "must be \"2.0\" (only glTF 2 models are read)");
    if (auto loaded = LoadBuffers(r, bin, isGlb, readBuffer); !loaded) return loaded.error();

    MeshData mesh;
    std::vector<std::uint64_t> roots;
    const JsonValue* scenes = root.Find("scenes");
    const JsonValue* allNodes = root.Find("nodes");
    if (scenes && scenes->IsArray() && scenes->Size() != 0) {
        // An absent "scene" selects scene 0.
        const auto sceneIndex = Index(root, "scene", 0);
        if (!sceneIndex || *sceneIndex >= scenes->Size()) return r.Error("scene", "names no scene");
        const JsonValue& scene = scenes->Elements()[static_cast<std::size_t>(*sceneIndex)];
        // A scene without nodes leaves `roots` empty and ends in the "no triangles" error below.
        if (const JsonValue* nodes = scene.Find("nodes"); nodes && nodes->IsArray()) {
            for (const JsonValue& n : nodes->Elements()) {
                if (!n.IsUnsignedInt()) return r.Error("scenes.nodes", "must hold node indices");
                roots.push_back(n.AsUint64());
            }
        }
    } else if (allNodes && allNodes->IsArray()) {
        // No scene list: every node that is nobody's child is a root.
        std::vector<bool> isChild(allNodes->Size(), false);
        // Malformed or out-of-range children are passed over here; AddNode reports them when it
        // reaches their parent.
        for (const JsonValue& n : allNodes->Elements())
            if (const JsonValue* children = n.Find("children"); children && children->IsArray())
                for (const JsonValue& c : children->Elements())
                    if (c.IsUnsignedInt() && c.AsUint64() < isChild.size())
                        isChild[static_cast<std::size_t>(c.AsUint64())] = true;
        // Nodes that form a closed cycle are all somebody's child, so they yield no root and are
        // not visited.
        for (std::size_t i = 0; i < isChild.size(); ++i)
            if (!isChild[i]) roots.push_back(i);
    }
    for (std::uint64_t n : roots)
        if (auto added = AddNode(r, n, glm::mat4(1.0f), 0, mesh); !added) return added.error();
    // Also catches a model whose nodes are all flattened by their scale, since AddNode leaves
    // those parts out.
    if (mesh.TriangleCount() == 0) return r.Error("meshes", "the model has no triangles to draw");
    // Finite parts under large node transforms can still overflow once placed.
    auto finite = [](const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    // A position of 1e38 under a scale of 10 passes each earlier check, yet overflows to infinity
    // when AddNode appends it.
    if (!std::all_of(mesh.positions.begin(), mesh.positions.end(), finite) ||
        !std::all_of(mesh.normals.begin(), mesh.normals.end(), finite))
        return r.Error("nodes", "the node transforms carry the model beyond the range of numbers");
    return mesh;
}

} // namespace

Result<MeshData> ParseGltf(std::string_view bytes, const std::string& displayName,
                           const GltfBufferReader& readBuffer) {
    // Every field is checked for its type before it is read; this guard keeps a case missed
    // there (or memory running out on a huge model) a content error instead of an abort.
    try {
        return Parse(bytes, displayName, readBuffer);
    } catch (const std::exception& e) {
        return ContentError{displayName, 0, 0, "", std::string("could not be read: ") + e.what()};
    }
}

// The handler covers the whole body, so it can use the parameters but not locals such as `bytes`.
Result<MeshData> LoadGltfFile(const std::filesystem::path& path,
                              const std::string& displayName) try {
    auto bytes = ReadTextFile(path, displayName, kMaxModelBytes);
    if (!bytes) return bytes.error();
    std::error_code ec;
    // Links are resolved here as they are for `target` below; otherwise a model folder reached
    // through a link would not match its own files.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(path, ec).parent_path();
    // The reference has been checked to be relative and free of "..", so only a symbolic link
    // could lead out of the model's folder; the resolved path is checked for that.
    GltfBufferReader reader = [&](std::string_view reference) -> Result<std::string> {
        const std::string name = displayName + " buffer '" + std::string(reference) + "'";
        std::error_code e;
        const std::filesystem::path target =
            std::filesystem::weakly_canonical(folder / std::string(reference), e);
        // Compares whole path components: for the folder /models/car and the target
        // /models/car2/a.bin it stops at car against car2, where a comparison of plain text would
        // see a matching prefix. `end` reaches folder.end() only when every component of the
        // folder matched.
        const auto [end, _] =
            std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
        if (e || end != folder.end())
            return ContentError{displayName, 0, 0, "buffers",
                                name + " leads outside the model's folder"};
        // Opens the resolved path that was just compared, not the reference as the model wrote it.
        return ReadTextFile(target, name, kMaxModelBytes);
    };
    return ParseGltf(bytes.value(), displayName, reader);
} catch (const std::exception& e) {
    // Paths and file reading allocate too: the same guard as ParseGltf's.
    return ContentError{displayName, 0, 0, "", std::string("could not be read: ") + e.what()};
}

} // namespace engine
