#pragma once
// The runtime's colliders: ray casts and contacts. Reach it with
// `runtime.Service<PhysicsWorld>()`.
//
// Ray casts read the colliders' transforms at the moment of the call, so a query made right
// after moving an object sees it where it now is.
//
// Contacts are found once a frame, in the particles-and-physics phase: every pair of enabled
// colliders on active objects that overlap (or touch) is a contact, except two colliders of
// the same object. A pair in which either side is a trigger is a trigger contact, otherwise a
// collision. Compared with the previous step, vanished pairs raise exits first, then the
// current pairs raise enter (new) or stay (kept), pairs in order of the colliders' creation;
// within a pair the earlier collider's object hears first. A collider switched off, or whose
// object is deactivated, leaves its contacts at the next step (its partner hears the exit,
// and so do the enabled components on its own object if that object is still active). A
// collider whose destruction takes effect leaves its contacts at once, at the end of that
// frame: the partner hears the exit while the destroyed side is still in memory; objects being
// destroyed hear nothing more.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"

namespace engine {

/// A set of layers, bit n for layer n (0..31).
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// The mask of one layer; empty for a layer outside 0..31.
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

/// Whether ray casts see trigger colliders.
enum class TriggerQuery { Collide, Ignore };

class PhysicsWorld final : public RuntimeService, public FrameSystem {
public:
    /// Plugs itself into the runtime's particles-and-physics phase.
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    /// The nearest collider that `ray` enters within `maxDistance` world units, among enabled
    /// colliders on active objects whose layer is in `layerMask`; ties go to the collider
    /// created first. `ray.direction` need not be unit length; a zero or non-finite direction or
    /// origin hits nothing (logged once).
    std::optional<RaycastHit> Raycast(Ray ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      LayerMask layerMask = kAllLayers,
                                      TriggerQuery triggers = TriggerQuery::Collide) const;

    /// Finds this frame's contacts and raises the callbacks (see the file comment).
    void Step(Runtime& runtime) override;

    /// Adds a collider (its creation step does this).
    void Register(Collider& collider);
    /// Ends every contact of a collider whose destruction is taking effect, raising the exits.
    void EndContacts(Collider& collider);

    /// Number of contacts found by the last step (both kinds).
    std::size_t contactCount() const { return pairs_.size(); }
    /// Number of registered colliders whose destruction has not taken effect.
    std::size_t colliderCount() const;

private:
    struct Pair {
        uint64_t idA = 0, idB = 0; // idA < idB
        bool trigger = false;
        Ref<Collider> a, b;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Entry {
        Collider* collider;
        WorldShape shape;
        Bounds bounds;
    };

    void Dispatch(const Pair& pair, Phase phase, bool fromDestruction);
    void Deliver(Collider& self, Collider& other, Phase phase, bool trigger, const Vec3& point,
                 bool fromDestruction);

    Runtime& runtime_;
    std::vector<Ref<Collider>> colliders_; // creation order
    uint64_t nextId_ = 1;
    std::vector<Pair> pairs_; // sorted by (idA, idB)
    // Scratch kept between steps so a frame does not allocate.
    std::vector<Entry> entries_;
    std::vector<Pair> found_;
    std::vector<Pair> exits_;
    std::vector<std::pair<Pair, Phase>> current_;
};

/// Shorthand for `runtime.Service<PhysicsWorld>().Raycast(...)`.
std::optional<RaycastHit> Raycast(Runtime& runtime, const Ray& ray,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  LayerMask layerMask = kAllLayers,
                                  TriggerQuery triggers = TriggerQuery::Collide);

} // namespace engine
