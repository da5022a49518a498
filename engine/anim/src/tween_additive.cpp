#include "tween_additive.h"

#include <cmath>

#include "engine/core/transform.h"
#include "tween_math.h"

namespace engine::tween_detail {
namespace {

constexpr float kHalfDegToRad = 3.14159265358979323846f / 360.0f;

// Rotation of `degrees` about the x (0), y (1) or z (2) axis.
inline Quat AxisRotation(int axis, float degrees) {
    float s, c;
    SinCos(degrees * kHalfDegToRad, s, c);
    Quat q(c, 0, 0, 0);
    q[axis] = s; // x, y, z are components 0, 1, 2
    return q;
}

int SingleAxis(const Vec3& e) {
    const int nonZero = (e.x != 0) + (e.y != 0) + (e.z != 0);
    if (nonZero > 1) return -1;
    return e.y != 0 ? 1 : e.z != 0 ? 2 : 0;
}

} // namespace

AdditiveRotations::Node* AdditiveRotations::NodeFor(Transform& node,
                                                    const std::shared_ptr<const LifeToken>& token) {
    auto it = nodeOf_.find(&node);
    // A node record whose token differs belongs to a destroyed object at the same address.
    if (it != nodeOf_.end() && it->second->token == token) return it->second;
    Node* n;
    if (!freeNodes_.empty()) {
        n = freeNodes_.back();
        freeNodes_.pop_back();
    } else {
        n = nodes_.emplace_back(Make<Node>()).get();
    }
    n->transform = &node;
    n->token = token;
    n->channels.clear();
    n->live = true;
    nodeOf_[&node] = n;
    return n;
}

AdditiveRotations::Slot AdditiveRotations::AddMember(std::vector<Channel*>& rootChannels,
                                                     Transform& node,
                                                     const std::shared_ptr<const LifeToken>& token,
                                                     const Vec3& eulerDegrees) {
    Node* n = NodeFor(node, token);
    Channel* c = nullptr;
    for (Channel* rc : rootChannels)
        if (rc->node == n) c = rc;
    if (!c) {
        if (!freeChannels_.empty()) {
            c = freeChannels_.back();
            freeChannels_.pop_back();
        } else {
            c = channels_.emplace_back(Make<Channel>()).get();
        }
        c->node = n;
        c->axis = -1;
        c->members.clear();
        c->live = true;
        n->channels.push_back(c);
        rootChannels.push_back(c);
    }
    Member m;
    m.euler = eulerDegrees;
    const auto axis = static_cast<int8_t>(SingleAxis(eulerDegrees));
    c->axis = c->members.empty() || c->axis == axis ? axis : int8_t{-1};
    c->members.push_back(m);
    return {c, static_cast<uint32_t>(c->members.size() - 1)};
}

namespace {
// The summed angle of members that all turn about axis A, in degrees. A is a constant so that
// picking the component costs nothing.
template <int A, class Members> float AngleAbout(const Members& members) {
    float angle = 0;
    members.ForEach([&](const AdditiveRotations::Member& m) { angle += m.euler[A] * m.progress; });
    return angle;
}

// The cosine and sine of half the summed angle of a single-axis channel (its rotation's w and
// its one non-zero vector component).
[[gnu::always_inline]] inline void HalfCosSin(const AdditiveRotations::Channel& c, float& cos,
                                              float& sin) {
    const float angle = c.axis == 0   ? AngleAbout<0>(c.members)
                        : c.axis == 1 ? AngleAbout<1>(c.members)
                                      : AngleAbout<2>(c.members);
    SinCos(angle * kHalfDegToRad, sin, cos);
}
} // namespace

// Inline: the usual case of the per-frame rebuild, one angle about one axis.
[[gnu::always_inline]] inline Quat AdditiveRotations::Value(const Channel& c) {
    if (c.axis < 0) return GeneralValue(c);
    float cos, sin;
    HalfCosSin(c, cos, sin);
    return c.axis == 0   ? Quat(cos, sin, 0, 0)
           : c.axis == 1 ? Quat(cos, 0, sin, 0)
                         : Quat(cos, 0, 0, sin);
}

Quat AdditiveRotations::GeneralValue(const Channel& c) {
    Quat v = Identity();
    bool identity = true;
    auto multiply = [&](const Quat& q) {
        v = identity ? q : v * q;
        identity = false;
    };
    int runAxis = -1;
    float runAngle = 0;
    auto flushRun = [&] {
        if (runAxis >= 0 && runAngle != 0) multiply(AxisRotation(runAxis, runAngle));
        runAxis = -1;
        runAngle = 0;
    };
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        const Member& m = c.members[i];
        if (m.progress == 0) continue;
        const int axis = SingleAxis(m.euler);
        if (axis >= 0) {
            if (axis != runAxis) {
                flushRun();
                runAxis = axis;
            }
            runAngle += m.euler[axis] * m.progress;
        } else {
            flushRun();
            multiply(EulerToQuat(m.euler * m.progress));
        }
    }
    flushRun();
    return v;
}

Quat AdditiveRotations::NodeProduct(const Node& n, const Channel* skip) {
    Quat q{1, 0, 0, 0};
    bool first = true;
    n.channels.ForEach([&](Channel* c) {
        if (c == skip) return;
        const Quat v = Value(*c);
        q = first ? v : q * v;
        first = false;
    });
    return q;
}

namespace {
// `q` times the rotation whose w is `c` and whose component `axis` is `s` (the value of a
// single-axis channel): the general product with its terms in zero left out. Adding or
// subtracting a zero product leaves a sum as it was, so the result is the general product's.
inline Quat TimesAxis(const Quat& q, int axis, float c, float s) {
    switch (axis) {
    case 0:
        return Quat(q.w * c - q.x * s, q.w * s + q.x * c, q.y * c + q.z * s, q.z * c - q.y * s);
    case 1:
        return Quat(q.w * c - q.y * s, q.x * c - q.z * s, q.w * s + q.y * c, q.z * c + q.x * s);
    default:
        return Quat(q.w * c - q.z * s, q.x * c + q.y * s, q.y * c - q.x * s, q.w * s + q.z * c);
    }
}
} // namespace

// Inline, and without NodeProduct's skip test and first-channel flag: it runs for every rocking
// node every frame. The product is the same, channel by channel in creation order.
inline void AdditiveRotations::Rebuild(Node& n) {
    if (!n.token->alive) return;
    const std::size_t count = n.channels.size();
    if (count == 0) {
        n.transform->SetRotationOffset(Quat{1, 0, 0, 0});
        return;
    }
    Quat q = Value(*n.channels[0]);
    for (std::size_t i = 1; i < count; ++i) {
        const Channel& c = *n.channels[i];
        if (c.axis < 0) {
            q = q * GeneralValue(c);
            continue;
        }
        float cos, sin;
        HalfCosSin(c, cos, sin);
        q = TimesAxis(q, c.axis, cos, sin);
    }
    n.transform->SetRotationOffset(q);
}

void AdditiveRotations::RebuildPending() {
    Node& n = *pending_;
    if (n.live) Rebuild(n);
}

void AdditiveRotations::FlushAncestorsOf(const Transform& node) {
    if (nodeOf_.empty()) return;
    for (const Transform* p = node.parent(); p; p = p->parent()) {
        auto it = nodeOf_.find(p);
        if (it == nodeOf_.end()) continue;
        Node& n = *it->second;
        if (&n == pending_ && n.live && n.token == p->Lifetime()) {
            Rebuild(n);
            pending_ = nullptr;
        }
    }
}

void AdditiveRotations::RemoveChannels(const std::vector<Channel*>& channels) {
    for (Channel* c : channels) {
        if (!c->live) continue;
        Node& n = *c->node;
        if (n.token->alive) {
            // Keep the visible rotation: base * before == base' * after.
            const Quat before = NodeProduct(n, nullptr);
            const Quat after = NodeProduct(n, c);
            Transform& t = *n.transform;
            t.SetBaseLocalRotation(
                glm::normalize(t.baseLocalRotation() * before * glm::inverse(after)));
            t.SetRotationOffset(after);
        }
        n.channels.Remove(c);
        c->live = false;
        removedChannels_.push_back(c);
        if (n.channels.empty()) {
            auto it = nodeOf_.find(n.transform);
            if (it != nodeOf_.end() && it->second == &n) nodeOf_.erase(it);
            if (pending_ == &n) pending_ = nullptr;
            n.live = false;
            n.token.reset();
            n.transform = nullptr;
            freeNodes_.push_back(&n);
        }
    }
}

void AdditiveRotations::ReleaseRemoved() {
    for (Channel* c : removedChannels_) {
        c->members.clear();
        c->node = nullptr;
        freeChannels_.push_back(c);
    }
    removedChannels_.clear();
}

} // namespace engine::tween_detail
