#pragma once
// WiggleAnimation: rocks an object on the water for as long as it lives, with its own swing
// sizes (degrees) and half-swing durations (seconds of scaled time).
//
// On creation the object is tilted to the low end of both swings (-x pitch, -z roll); then a
// roll loop (+z, then back) and a pitch loop (+x, then back) run together without end, as
// additive rotations, so each axis swings between its rest angle minus the maximum and its rest
// angle, and other rotations of the object combine with the rocking. An axis whose duration is
// not positive does not swing.

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/io/field_table_fwd.h"

class WiggleAnimation : public engine::Component {
    NB_COMPONENT(WiggleAnimation, engine::Component)
public:
    float xMaxRotation = 0;      ///< pitch swing, degrees
    float xRotationDuration = 0; ///< one half swing of the pitch, seconds
    float zMaxRotation = 0;      ///< roll swing, degrees
    float zRotationDuration = 0; ///< one half swing of the roll, seconds

    /// The rocking loops (inert before the creation step, or for an axis that does not swing).
    const engine::Sequence& rollSequence() const { return rollSequence_; }
    const engine::Sequence& pitchSequence() const { return pitchSequence_; }

protected:
    /// Starts the rocking.
    void OnCreate() override;

private:
    void StartShipWaterShaking();

    engine::Sequence rollSequence_;
    engine::Sequence pitchSequence_;
};

NB_DECLARE_FIELDS(WiggleAnimation)
