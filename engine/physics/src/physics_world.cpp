/*
 * Keeps the registered colliders and answers ray casts and contact searches from shapes computed
 * when they are needed. Step finds the overlapping pairs, merges them with the previous step's
 * sorted pairs into exits, enters and stays, and sends these through Dispatch, which calls Deliver
 * for one side and then the other. EndContacts uses the same path when a collider is destroyed.
 * Pairs hold Refs, which are tested again between callbacks because a callback may destroy
 * objects.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/io/log.h"

namespace engine {
namespace {

// Orders pairs by first id, then by second: (1, 9) comes before (2, 3).
bool KeyLess(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) {
    return a1 != a2 ? a1 < a2 : b1 < b2;
}

} // namespace

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime) {
    runtime_.AddSystem(FramePhase::ParticlesAndPhysics, *this);
}

PhysicsWorld::~PhysicsWorld() {
    runtime_.RemoveSystem(*this);
}

void PhysicsWorld::Register(Collider& collider) {
    // Ids only grow and are not reused, so appending keeps colliders_ sorted by id, which the tie
    // rule of Raycast relies on.
    collider.physicsId_ = nextId_++;
    colliders_.emplace_back(collider);
}

std::size_t PhysicsWorld::colliderCount() const {
    return static_cast<std::size_t>(std::count_if(colliders_.begin(), colliders_.end(),
                                                  [](const Ref<Collider>& c) { return bool(c); }));
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Ray ray, float maxDistance, LayerMask layerMask,
                                                TriggerQuery triggers) const {
    // Rays are built from pointer positions and camera data that come from outside; a zero,
    // infinite or NaN direction hits nothing, with one log line, rather than ending the game.
    const float len = glm::length(ray.direction);
    // Written as a negated test so that a NaN length is caught as well as zero.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(ray.origin.x) ||
        !std::isfinite(ray.origin.y) || !std::isfinite(ray.origin.z)) {
        // The flag is shared by every PhysicsWorld in the process, so only the first unusable ray
        // is logged.
        static bool logged = false;
        if (!logged) {
            logged = true;
            Log::Warning("PhysicsWorld: a ray with no usable direction or origin was cast (from "
                         "an off-screen pointer or a degenerate camera); it hits nothing");
        }
        return std::nullopt;
    }
    // With a unit direction, hit distances and maxDistance are both in world units.
    ray.direction /= len;
    // Refuses negative and NaN limits; zero and infinity pass.
    if (!(maxDistance >= 0)) return std::nullopt;

    std::optional<RaycastHit> best;
    float bestDistance = maxDistance;
    for (const Ref<Collider>& ref : colliders_) {
        const Collider* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!(layerMask & LayerBit(c->gameObject().layer()))) continue;
        if (c->isTrigger && triggers == TriggerQuery::Ignore) continue;
        // The best distance so far is the limit for the next test, so farther colliders drop out
        // inside the shape's own ray cast.
        auto hit = c->ComputeWorldShape().Raycast(ray, bestDistance);
        // Strictly nearer only: on a tie the collider created first keeps the hit.
        if (hit && (!best || hit->distance < bestDistance)) {
            bestDistance = hit->distance;
            best = RaycastHit{const_cast<Collider*>(c), &c->gameObject(),
                              ray.GetPoint(hit->distance), hit->normal, hit->distance};
        }
    }
    return best;
}

void PhysicsWorld::Step(Runtime&) {
    // Dead Refs are removed here, and the survivors keep their creation order.
    std::erase_if(colliders_, [](const Ref<Collider>& c) { return !c; });

    // Broad phase: sort the bounds along the axis on which the colliders spread most, then
    // sweep, so only neighbours along that axis are compared.
    entries_.clear();
    for (const Ref<Collider>& ref : colliders_)
        if (Collider* c = ref.Get(); c && c->IsActiveAndEnabled()) {
            // The shape is computed once per step and reused for every pair this collider is
            // tested in.
            const WorldShape shape = c->ComputeWorldShape();
            entries_.push_back({c, shape, shape.ComputeBounds()});
        }
    int axis = 0;
    if (entries_.size() > 1) {
        Vec3 sum(0), sum2(0);
        for (const Entry& e : entries_) {
            const Vec3 mid = (e.bounds.min + e.bounds.max) * 0.5f;
            sum += mid;
            sum2 += mid * mid;
        }
        const float count = static_cast<float>(entries_.size());
        // Variance of the box centres per axis, as mean of squares minus squared mean: centres 0
        // and 4 give 8 - 4 = 4.
        const Vec3 var = sum2 / count - (sum / count) * (sum / count);
        axis = var.y > var.x ? 1 : 0;
        if (var.z > var[axis]) axis = 2;
    }
    std::sort(entries_.begin(), entries_.end(), [axis](const Entry& a, const Entry& b) {
        if (a.bounds.min[axis] != b.bounds.min[axis])
            return a.bounds.min[axis] < b.bounds.min[axis];
        return a.collider->physicsId() < b.collider->physicsId();
    });
    found_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& ei = entries_[i];
        // Entries are sorted by their minimum, so the first one that starts beyond this maximum
        // ends the search: no later one can reach back. The <= keeps boxes that merely touch.
        for (std::size_t j = i + 1;
             j < entries_.size() && entries_[j].bounds.min[axis] <= ei.bounds.max[axis]; ++j) {
            const Entry& ej = entries_[j];
            if (!ei.bounds.Overlaps(ej.bounds)) continue;
            if (&ei.collider->gameObject() == &ej.collider->gameObject()) continue;
            if (!Overlap(ei.shape, ej.shape)) continue;
            Collider* lo = ei.collider;
            Collider* hi = ej.collider;
            // The sweep meets pairs in axis order; swapping by id gives two colliders the same key
            // in every step, whichever comes first along the axis.
            if (hi->physicsId() < lo->physicsId()) std::swap(lo, hi);
            found_.push_back(
                {lo->physicsId(), hi->physicsId(), lo->isTrigger || hi->isTrigger, lo, hi});
        }
    }
    // The merge below needs key order, and it also fixes the order of the callbacks.
    std::sort(found_.begin(), found_.end(),
              [](const Pair& x, const Pair& y) { return KeyLess(x.idA, x.idB, y.idA, y.idB); });

    // Compare with the previous step (both sorted by key).
    exits_.clear();
    current_.clear();
    std::size_t o = 0, n = 0;
    // Merges two sorted lists. With old pairs (1,2), (1,3) and new pairs (1,3), (2,4), it yields
    // exit (1,2), stay (1,3) and enter (2,4).
    while (o < pairs_.size() || n < found_.size()) {
        if (n == found_.size() || (o < pairs_.size() && KeyLess(pairs_[o].idA, pairs_[o].idB,
                                                                found_[n].idA, found_[n].idB))) {
            exits_.push_back(pairs_[o++]);
        } else if (o == pairs_.size() ||
                   KeyLess(found_[n].idA, found_[n].idB, pairs_[o].idA, pairs_[o].idB)) {
            current_.emplace_back(found_[n++], Phase::Enter);
        } else {
            // The same two colliders; a change of kind (isTrigger flipped) ends one contact
            // and starts the other.
            if (pairs_[o].trigger == found_[n].trigger) {
                current_.emplace_back(found_[n], Phase::Stay);
            } else {
                exits_.push_back(pairs_[o]);
                current_.emplace_back(found_[n], Phase::Enter);
            }
            ++o;
            ++n;
        }
    }
    // Done before any callback, so contactCount() and EndContacts already work on this step's
    // pairs. The loops below walk exits_ and current_, which hold copies, so erasing from pairs_
    // during a callback does not disturb them.
    pairs_.swap(found_);

    for (const Pair& p : exits_)
        Dispatch(p, Phase::Exit, false);
    for (const auto& [p, phase] : current_)
        Dispatch(p, phase, false);
}

void PhysicsWorld::EndContacts(Collider& collider) {
    const uint64_t id = collider.physicsId();
    std::vector<Pair> ended;
    // The pairs leave pairs_ before any exit is raised, so a callback that comes back here cannot
    // end the same contact twice, and the next Step does not report it again.
    std::erase_if(pairs_, [&](const Pair& p) {
        if (p.idA != id && p.idB != id) return false;
        ended.push_back(p);
        return true;
    });
    for (const Pair& p : ended)
        Dispatch(p, Phase::Exit, true);
}

void PhysicsWorld::Dispatch(const Pair& pair, Phase phase, bool fromDestruction) {
    Collider* a = pair.a.Get();
    Collider* b = pair.b.Get();
    if (!a || !b) return;
    Vec3 point(0);
    // Only collision callbacks carry a point, so triggers skip the work. The shapes are computed
    // again and reflect moves made by earlier callbacks.
    if (!pair.trigger) point = ContactPoint(a->ComputeWorldShape(), b->ComputeWorldShape());
    Deliver(*a, *b, phase, pair.trigger, point, fromDestruction);
    // A callback may have ended the world of the first side (a scene load); check again.
    if (!pair.a || !pair.b) return;
    Deliver(*b, *a, phase, pair.trigger, point, fromDestruction);
}

void PhysicsWorld::Deliver(Collider& self, Collider& other, Phase phase, bool trigger,
                           const Vec3& point, bool fromDestruction) {
    GameObject& object = self.gameObject();
    if (fromDestruction && object.IsDestroyRequested()) return;
    // Snapshot: a callback may add components to this object.
    std::vector<Ref<Component>> targets;
    // Refs rather than plain pointers, so a listener destroyed by an earlier callback reads as
    // null in the loop below.
    for (const auto& c : object.components())
        if (dynamic_cast<ContactListener*>(c.get())) targets.emplace_back(c.get());
    Ref<Collider> otherRef(other);
    const Collision collision{&other, &other.gameObject(), point};
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        // Tested before every call, since the previous listener may have destroyed the other
        // collider or disabled this component.
        if (!c || !otherRef || !c->IsActiveAndEnabled()) continue;
        // The object may live on while a single component of it is being destroyed; that component
        // hears nothing either.
        if (fromDestruction && c->IsDestroyRequested()) continue;
        // Cannot be null, because targets holds only components that passed this same cast.
        auto* listener = dynamic_cast<ContactListener*>(c);
        if (trigger) {
            switch (phase) {
            case Phase::Enter:
                listener->OnTriggerEnter(other);
                break;
            case Phase::Stay:
                listener->OnTriggerStay(other);
                break;
            case Phase::Exit:
                listener->OnTriggerExit(other);
                break;
            }
        } else {
            switch (phase) {
            case Phase::Enter:
                listener->OnCollisionEnter(collision);
                break;
            case Phase::Stay:
                listener->OnCollisionStay(collision);
                break;
            case Phase::Exit:
                listener->OnCollisionExit(collision);
                break;
            }
        }
    }
}

std::optional<RaycastHit> Raycast(Runtime& runtime, const Ray& ray, float maxDistance,
                                  LayerMask layerMask, TriggerQuery triggers) {
    return runtime.Service<PhysicsWorld>().Raycast(ray, maxDistance, layerMask, triggers);
}

} // namespace engine
