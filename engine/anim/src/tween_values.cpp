// What each kind of tween reads when it really starts and writes as it advances.

#include "engine/core/transform.h"
#include "tween_math.h"
#include "tween_system.h"

namespace engine {

using tween_detail::Kind;
using tween_detail::Record;

namespace {

Quat ParentWorld(const Transform& t) {
    const Transform* p = t.parent();
    return p ? p->rotation() : Identity();
}

// Exact end values at progress 1, whatever rounding the interpolation would give.
float Mix(float a, float b, float p) {
    return p == 1.0f ? b : a + (b - a) * p;
}
Vec3 Mix(const Vec3& a, const Vec3& b, float p) {
    return p == 1.0f ? b : a + (b - a) * p;
}
Vec4 Mix(const Vec4& a, const Vec4& b, float p) {
    return p == 1.0f ? b : a + (b - a) * p;
}

// The short arc from the captured start to the end, as a unit axis and an angle in radians
// (kept in `to`), so that each frame costs one small rotation instead of a full slerp.
void CaptureArc(Record& r) {
    Quat d = glm::conjugate(r.qFrom) * r.qTo;
    if (d.w < 0) d = -d; // q and -q are one rotation: take the way round that is shorter
    const Vec3 v(d.x, d.y, d.z);
    const float len = glm::length(v);
    r.to = len < 1e-9f ? Vec4(0, 1, 0, 0) : Vec4(v / len, 2.0f * Atan2(len, d.w));
}

Quat OnArc(const Record& r, float p) {
    return p == 1.0f ? r.qTo : r.qFrom * tween_detail::UnitAxisRotation(Vec3(r.to), r.to.w * p);
}

} // namespace

void TweenSystem::Capture(Record& r) {
    Transform* t = r.transform;
    switch (r.kind) {
    case Kind::Float:
        additive_.Flush(); // the game's accessors see every rotation written so far
        r.from.x = r.cold->getFloat();
        break;
    case Kind::Color: {
        additive_.Flush();
        const Color c = r.cold->getColor();
        r.from = Vec4(c.r, c.g, c.b, c.a);
        break;
    }
    case Kind::MoveY:
        additive_.FlushAncestorsOf(*t);
        r.from.y = t->position().y;
        break;
    case Kind::Scale:
    case Kind::ScaleAxis:
    case Kind::PunchScale:
        r.from = Vec4(t->localScale(), 0);
        break;
    case Kind::RotateLocal:
        r.qFrom = glm::normalize(t->baseLocalRotation());
        CaptureArc(r);
        break;
    case Kind::RotateWorld:
        additive_.FlushAncestorsOf(*t);
        r.qFrom = glm::normalize(ParentWorld(*t) * t->baseLocalRotation());
        CaptureArc(r);
        break;
    case Kind::RotateBy:
    case Kind::Sequence:
        break;
    }
}

void TweenSystem::Apply(Record& r, float p) {
    Transform* t = r.transform;
    switch (r.kind) {
    case Kind::Float:
        additive_.Flush(); // the game's accessors see every rotation written so far
        r.cold->setFloat(Mix(r.from.x, r.to.x, p));
        break;
    case Kind::Color: {
        additive_.Flush();
        const Vec4 v = Mix(r.from, r.to, p);
        r.cold->setColor(Color{v.x, v.y, v.z, v.w});
        break;
    }
    case Kind::MoveY: {
        additive_.FlushAncestorsOf(*t);
        Vec3 pos = t->position();
        pos.y = Mix(r.from.y, r.to.y, p);
        t->SetPosition(pos);
        break;
    }
    case Kind::Scale:
        t->SetLocalScale(Mix(Vec3(r.from), Vec3(r.to), p));
        break;
    case Kind::ScaleAxis: {
        Vec3 s = t->localScale();
        s[r.axis] = Mix(r.from[r.axis], r.to[r.axis], p);
        t->SetLocalScale(s);
        break;
    }
    case Kind::PunchScale:
        // Punch is exactly 0 at both ends, so the scale lands back on its start value.
        t->SetLocalScale(Vec3(r.from) + Vec3(r.to) * Punch(p, r.vibrato, r.elasticity));
        break;
    case Kind::RotateLocal:
        t->SetBaseLocalRotation(OnArc(r, p));
        break;
    case Kind::RotateWorld:
        additive_.FlushAncestorsOf(*t);
        t->SetBaseLocalRotation(glm::normalize(glm::conjugate(ParentWorld(*t)) * OnArc(r, p)));
        break;
    case Kind::RotateBy:
        if (r.additive.channel) additive_.SetProgress(r.additive, p);
        break;
    case Kind::Sequence:
        break;
    }
}

} // namespace engine
