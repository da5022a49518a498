/*
 * Creates tweens and sequences as records in the runtime's TweenSystem and hands out light handles
 * for changing them. A factory converts its seconds, creates a record tied to an owner's lifetime
 * token, fills in the target and wraps the index in a handle. Handles hold no record pointer: each
 * operation finds the record again by index and generation, so a stale handle reads as inactive
 * and its setters do nothing. Building a sequence is stricter and asserts that both the sequence
 * and the part are still live.
 */
#include "engine/anim/tween.h"

#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/io/number_text.h"
#include "engine/ui/ui_graphic.h"
#include "tween_system.h"

namespace engine {

using tween_detail::Kind;
using tween_detail::Record;

TweenOwner::TweenOwner(GameObject& object)
    : token(object.Lifetime()), runtime(&object.scene().runtime()) {}
TweenOwner::TweenOwner(Component& component)
    : token(component.Lifetime()), runtime(&component.runtime()) {}
// Delegates to the GameObject constructor, so the token is that of the node's object.
TweenOwner::TweenOwner(Transform& node) : TweenOwner(node.gameObject()) {}

namespace {

// Seconds are given as float (the game's tuning values are floats) and kept as double. 0.1f is
// 0.100000001490116 as a double; loop ends would then drift off the runtime's frame times (sums
// of 1/60 in double) by a little more each loop. The shortest decimal that reads back as the same
// float is the value that was meant, so that is the one kept: 0.1f becomes 0.1.
double Seconds(float s) {
    // Infinity and NaN have no decimal to read back, so they skip the text round trip.
    if (!std::isfinite(s)) return s;
    double d = s;
    ParseDecimal(ShortestText(s), d);
    return d;
}

} // namespace

// ---- handles ----

TweenHandle::TweenHandle(TweenSystem& system, uint32_t index)
    : system_(&system), index_(index), generation_(system.Get(index).generation) {}

namespace {
// Gives null for a handle with no system as well as for a record that is gone. The generation was
// copied from the record when the handle was made, so the index alone is never trusted to mean the
// same tween.
const Record* Live(const TweenHandle& h) {
    return h.system() ? h.system()->Find(h.index(), h.generation()) : nullptr;
}
} // namespace

bool TweenHandle::IsActive() const {
    const Record* r = Live(*this);
    // Finding the record is not enough: it may still be there while no longer alive.
    return r && r->Alive();
}
bool TweenHandle::IsPlaying() const {
    const Record* r = Live(*this);
    return r && r->Alive() && r->playing;
}
bool TweenHandle::IsComplete() const {
    const Record* r = Live(*this);
    // Reads false once the record is gone, so a tween that completed and was then killed does not
    // report completion through its handle.
    return r && r->complete;
}
int TweenHandle::CompletedLoops() const {
    const Record* r = Live(*this);
    return r ? r->loopsDone : 0;
}
double TweenHandle::Duration() const {
    const Record* r = Live(*this);
    return r ? r->duration : 0;
}

// Operations on a handle whose tween is gone do nothing: game code may keep handles to tweens
// that completed and were killed.
#define NB_TWEEN_LIVE_OR_RETURN()                                                                  \
    if (!system_) return;                                                                          \
    Record* r = system_->Find(index_, generation_);                                                \
    if (!r) return

void TweenHandle::DoSetEase(Ease ease) {
    NB_TWEEN_LIVE_OR_RETURN();
    r->ease = ease;
    if (r->nested) system_->NotePartEased();
}
void TweenHandle::DoSetLoops(int loops) {
    NB_TWEEN_LIVE_OR_RETURN();
    // The system takes a bare index here and in the calls below, which is correct only because the
    // generation was checked just before.
    system_->SetLoops(index_, loops);
}
void TweenHandle::DoSetDelay(float seconds) {
    NB_TWEEN_LIVE_OR_RETURN();
    system_->SetDelay(index_, Seconds(seconds));
}
void TweenHandle::DoSetAutoKill(bool autoKill) {
    NB_TWEEN_LIVE_OR_RETURN();
    r->autoKill = autoKill;
}
void TweenHandle::DoOnComplete(std::function<void()> fn) {
    NB_TWEEN_LIVE_OR_RETURN();
    // Assigning replaces an earlier callback; a tween holds one of each sort, not a list.
    r->EnsureCold().onComplete = std::move(fn);
}
void TweenHandle::DoOnLoopComplete(std::function<void()> fn) {
    NB_TWEEN_LIVE_OR_RETURN();
    r->EnsureCold().onLoop = std::move(fn);
}
void TweenHandle::DoPause() {
    NB_TWEEN_LIVE_OR_RETURN();
    system_->Pause(index_);
}
void TweenHandle::DoPlay() {
    NB_TWEEN_LIVE_OR_RETURN();
    system_->Play(index_);
}
void TweenHandle::DoRestart() {
    NB_TWEEN_LIVE_OR_RETURN();
    system_->Restart(index_);
}
void TweenHandle::DoKill() {
    NB_TWEEN_LIVE_OR_RETURN();
    system_->Kill(index_);
}

#undef NB_TWEEN_LIVE_OR_RETURN

// ---- sequences ----

namespace {
// The live sequence record behind `seq`; asserts: building a dead sequence is a logic error.
TweenSystem& Building(const TweenHandle& seq) {
    NB_ASSERT(Live(seq), "the sequence was killed");
    return *seq.system();
}
uint32_t PartOf(const TweenHandle& seq, const TweenHandle& part) {
    // Only the index is passed on, and an index means nothing in another system, so both handles
    // must belong to the same one.
    NB_ASSERT(part.system() == seq.system() && Live(part), "the part was killed or never made");
    return part.index();
}
} // namespace

Sequence& Sequence::Append(const TweenHandle& part) {
    // A time of -1 means that no explicit time was given. The last argument is what separates
    // Append (false) from Join (true).
    Building(*this).Insert(index_, -1, PartOf(*this, part), false);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& part) {
    Building(*this).Insert(index_, -1, PartOf(*this, part), true);
    return *this;
}
Sequence& Sequence::Insert(float atSeconds, const TweenHandle& part) {
    // Besides ruling out negative times, this keeps an explicit time from being mistaken for the
    // -1 that Append and Join pass.
    NB_ASSERT(atSeconds >= 0, "a part's time is 0 or more seconds into the sequence");
    Building(*this).Insert(index_, Seconds(atSeconds), PartOf(*this, part), false);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    Building(*this).AppendInterval(index_, Seconds(seconds));
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Building(*this).InsertCallback(index_, -1, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    NB_ASSERT(atSeconds >= 0, "a callback's time is 0 or more seconds into the sequence");
    Building(*this).InsertCallback(index_, Seconds(atSeconds), std::move(fn));
    return *this;
}

// ---- factories ----

namespace {

TweenSystem& SystemOf(Runtime& runtime) {
    return runtime.Service<TweenSystem>();
}

// A playing record of `kind` on `node`, owned by the node's object.
Record& MakeOn(Transform& node, Kind kind, float seconds, uint32_t& index, TweenSystem*& system) {
    // Both out parameters are set before use; callers declare them uninitialised and need them to
    // build the handle once the record is filled in.
    system = &SystemOf(node.gameObject().scene().runtime());
    index = system->Create(kind, node.Lifetime(), Seconds(seconds));
    Record& r = system->Get(index);
    // A raw pointer, good only while the node lives, which is why the record was created with the
    // node's lifetime token.
    r.transform = &node;
    return r;
}

Tween RotationTween(Transform& node, Kind kind, const Quat& target, float seconds) {
    uint32_t index;
    TweenSystem* system;
    Record& r = MakeOn(node, kind, seconds, index, system);
    // Normalised once here, so the record holds a unit quaternion even if the caller's has drifted
    // in length.
    r.qTo = glm::normalize(target);
    return Tween(*system, index);
}

Tween ScaleTween(Transform& node, Kind kind, int axis, const Vec3& target, float seconds) {
    uint32_t index;
    TweenSystem* system;
    Record& r = MakeOn(node, kind, seconds, index, system);
    // Kind::Scale passes 0 as a placeholder; for Kind::ScaleAxis, the range was checked in
    // ScaleAxisTo() before this narrowing.
    r.axis = static_cast<int8_t>(axis);
    r.to = Vec4(target, 0);
    return Tween(*system, index);
}

} // namespace

Tween RotateTo(Transform& node, const Quat& world, float seconds) {
    return RotationTween(node, Kind::RotateWorld, world, seconds);
}

Tween LocalRotateTo(Transform& node, const Quat& local, float seconds) {
    return RotationTween(node, Kind::RotateLocal, local, seconds);
}

Tween LocalRotateBy(Transform& node, const Vec3& eulerDegrees, float seconds) {
    uint32_t index;
    TweenSystem* system;
    Record& r = MakeOn(node, Kind::RotateBy, seconds, index, system);
    // The angles stay in degrees instead of becoming a quaternion, which could not tell a full
    // turn from none: (0, 360, 0) would end up as the same orientation as (0, 0, 0).
    r.to = Vec4(eulerDegrees, 0);
    return Tween(*system, index);
}

Tween PunchScale(Transform& node, const Vec3& punch, float seconds, int vibrato, float elasticity) {
    uint32_t index;
    TweenSystem* system;
    Record& r = MakeOn(node, Kind::PunchScale, seconds, index, system);
    // Holds the punch vector, where ScaleTo() stores an end scale in the same field.
    r.to = Vec4(punch, 0);
    r.vibrato = vibrato;
    r.elasticity = elasticity;
    return Tween(*system, index);
}

Tween ScaleTo(Transform& node, const Vec3& scale, float seconds) {
    return ScaleTween(node, Kind::Scale, 0, scale, seconds);
}

Tween ScaleTo(Transform& node, float scale, float seconds) {
    return ScaleTween(node, Kind::Scale, 0, Vec3(scale), seconds);
}

Tween ScaleAxisTo(Transform& node, int axis, float scale, float seconds) {
    // Also guards the write to target[axis] below, which would otherwise land outside the vector.
    NB_ASSERT(axis >= 0 && axis <= 2, "a scale axis is 0 (x), 1 (y) or 2 (z)");
    Vec3 target(0.0f);
    // Axis 1 with scale 3 gives (0, 3, 0). The zeros are fillers, not targets; the kind and axis
    // stored in the record say which component counts.
    target[axis] = scale;
    return ScaleTween(node, Kind::ScaleAxis, axis, target, seconds);
}

Tween ScaleXTo(Transform& node, float scale, float seconds) {
    return ScaleAxisTo(node, 0, scale, seconds);
}
Tween ScaleYTo(Transform& node, float scale, float seconds) {
    return ScaleAxisTo(node, 1, scale, seconds);
}
Tween ScaleZTo(Transform& node, float scale, float seconds) {
    return ScaleAxisTo(node, 2, scale, seconds);
}

Tween MoveYTo(Transform& node, float worldY, float seconds) {
    uint32_t index;
    TweenSystem* system;
    Record& r = MakeOn(node, Kind::MoveY, seconds, index, system);
    r.to.y = worldY;
    return Tween(*system, index);
}

Tween FloatTo(const TweenOwner& owner, std::function<float()> get, std::function<void(float)> set,
              float end, float seconds) {
    // Calling an empty std::function throws, so a missing accessor is caught here at creation
    // rather than later when the tween runs.
    NB_ASSERT(get && set, "a float tween needs a getter and a setter");
    TweenSystem& system = SystemOf(*owner.runtime);
    const uint32_t index = system.Create(Kind::Float, owner.token, Seconds(seconds));
    Record& r = system.Get(index);
    r.to.x = end;
    // EnsureCold() has to come first, because the next line goes through r.cold directly.
    r.EnsureCold().getFloat = std::move(get);
    r.cold->setFloat = std::move(set);
    return Tween(system, index);
}

Tween ColorTo(const TweenOwner& owner, std::function<Color()> get,
              std::function<void(const Color&)> set, const Color& end, float seconds) {
    NB_ASSERT(get && set, "a colour tween needs a getter and a setter");
    TweenSystem& system = SystemOf(*owner.runtime);
    const uint32_t index = system.Create(Kind::Color, owner.token, Seconds(seconds));
    Record& r = system.Get(index);
    // The colour travels in the shared Vec4 target as x = r, y = g, z = b, w = a.
    r.to = Vec4(end.r, end.g, end.b, end.a);
    r.EnsureCold().getColor = std::move(get);
    r.cold->setColor = std::move(set);
    return Tween(system, index);
}

Tween MaterialColorTo(MeshRenderer& renderer, std::size_t materialIndex, std::string property,
                      const Color& end, float seconds) {
    MeshRenderer* mr = &renderer; // lives as long as the tween's owner, the renderer itself
    // Both lambdas share this one string, so copying them copies a pointer and not the text.
    auto name = std::make_shared<const std::string>(std::move(property));
    return ColorTo(
        renderer,
        [mr, materialIndex, name] {
            auto& m = mr->materials();
            // The index is checked on each call because the material list may change while the
            // tween exists. Out of range, the getter yields a default colour and the setter does
            // nothing.
            return materialIndex < m.size() ? m[materialIndex].GetColor(*name) : Color{};
        },
        [mr, materialIndex, name](const Color& c) {
            auto& m = mr->materials();
            if (materialIndex < m.size()) m[materialIndex].SetColor(*name, c);
        },
        end, seconds);
}

Tween ColorTo(UiGraphic& graphic, const Color& end, float seconds) {
    UiGraphic* g = &graphic; // lives as long as the tween's owner, the element itself
    return ColorTo(
        graphic, [g] { return g->color; }, [g](const Color& c) { g->SetColor(c); }, end, seconds);
}

Sequence MakeSequence(const TweenOwner& owner) {
    TweenSystem& system = SystemOf(*owner.runtime);
    // Starts with a duration of 0, as a sequence has no parts yet; they are added through the
    // returned handle.
    return Sequence(system, system.Create(Kind::Sequence, owner.token, 0));
}

std::size_t ActiveTweenCount(Runtime& runtime) {
    return SystemOf(runtime).ActiveCount();
}

} // namespace engine
