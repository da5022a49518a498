#include "game/world/water_rocking.h"

namespace {

engine::Sequence SwingLoop(engine::Transform& node, const engine::Vec3& swing, float duration,
                           char axis, const std::function<void(char)>& stillAxis) {
    if (!(duration > 0)) {
        if (stillAxis && (swing.x != 0 || swing.z != 0)) stillAxis(axis);
        return {};
    }
    engine::Sequence loop = engine::MakeSequence(node);
    loop.Append(engine::LocalRotateBy(node, swing, duration))
        .Append(engine::LocalRotateBy(node, -swing, duration))
        .SetLoops(engine::kEndlessLoops);
    return loop;
}

} // namespace

void RockOnTheWater(engine::Transform& node, const RockingParameters& r, engine::Sequence& roll,
                    engine::Sequence& pitch, const std::function<void(char axis)>& stillAxis) {
    // The tilt puts the object at one end of each swing, so the swings rock it between its rest
    // pose and the tilt rather than around the rest pose.
    node.SetRotation(node.rotation() * engine::EulerToQuat({-r.xMaxRotation, 0, -r.zMaxRotation}));
    roll.Kill();
    roll = SwingLoop(node, {0, 0, r.zMaxRotation}, r.zRotationDuration, 'z', stillAxis);
    pitch.Kill();
    pitch = SwingLoop(node, {r.xMaxRotation, 0, 0}, r.xRotationDuration, 'x', stillAxis);
}
