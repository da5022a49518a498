#include "game/world/wiggle_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/log.h"

NB_DEFINE_COMPONENT(WiggleAnimation)
NB_FIELDS(WiggleAnimation, NB_FIELD(xMaxRotation), NB_FIELD(xRotationDuration),
          NB_FIELD(zMaxRotation), NB_FIELD(zRotationDuration))

namespace {

// One endless back-and-forth loop about one axis; a loop of no length cannot repeat, so an
// axis without a positive duration keeps still (and says so if it was meant to swing).
engine::Sequence SwingLoop(engine::Transform& node, const engine::Vec3& swing, float duration,
                           const char* axis) {
    if (!(duration > 0)) {
        if (swing.x != 0 || swing.z != 0)
            engine::Log::Warning("WiggleAnimation on '" + node.gameObject().name() + "': " + axis +
                                 "RotationDuration must be above 0 for the " + axis +
                                 " swing; that axis stays still");
        return {};
    }
    engine::Sequence loop = engine::MakeSequence(node);
    loop.Append(engine::LocalRotateBy(node, swing, duration))
        .Append(engine::LocalRotateBy(node, -swing, duration))
        .SetLoops(engine::kEndlessLoops);
    return loop;
}

} // namespace

void WiggleAnimation::OnCreate() {
    StartShipWaterShaking();
}

void WiggleAnimation::StartShipWaterShaking() {
    engine::Transform& node = transform();
    node.SetRotation(node.rotation() * engine::EulerToQuat({-xMaxRotation, 0, -zMaxRotation}));
    rollSequence_ = SwingLoop(node, {0, 0, zMaxRotation}, zRotationDuration, "z");
    pitchSequence_ = SwingLoop(node, {xMaxRotation, 0, 0}, xRotationDuration, "x");
}
