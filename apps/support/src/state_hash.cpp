#include "apps/support/state_hash.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "apps/support/state_dump.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/app_services.h"
#include "engine/io/json_out.h"

namespace app {
namespace {

// FNV-1a: small, fixed and the same on every platform.
class Fnv {
public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h_ ^= bytes[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void Add(float v) {
        if (v == 0.0f) v = 0.0f; // -0 and +0 are the same state
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Add(&bits, sizeof bits);
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

} // namespace

std::uint64_t StateHash(engine::Runtime& runtime) {
    Fnv h;
    // The dump holds the paths, active flags, world positions, fields, statics and frame.
    const std::string dump = engine::ToJsonText(DumpState(runtime));
    h.Add(dump.data(), dump.size());
    // The rest of each transform, bit for bit, in the dump's object order.
    runtime.scene().ForEachObject([&h](engine::GameObject& o) {
        const engine::Transform& t = o.transform();
        const engine::Quat r = t.localRotation();
        const engine::Vec3 s = t.localScale();
        for (float v : {r.w, r.x, r.y, r.z, s.x, s.y, s.z})
            h.Add(v);
    });
    // Where the shared random sequence stands: it decides what happens next.
    const auto& random = engine::App().Rng().state();
    h.Add(random, sizeof random);
    return h.value();
}

std::string StateHashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

} // namespace app
