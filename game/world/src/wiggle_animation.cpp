/*
 * Rocks its object endlessly from creation on, by handing its swing settings to RockOnTheWater and
 * keeping the two sequences that it fills in.
 */
#include "game/world/wiggle_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/world/water_rocking.h"

NB_DEFINE_COMPONENT(WiggleAnimation)
NB_FIELDS(WiggleAnimation, NB_FIELD(xMaxRotation), NB_FIELD(xRotationDuration),
          NB_FIELD(zMaxRotation), NB_FIELD(zRotationDuration))

void WiggleAnimation::OnCreate() {
    StartShipWaterShaking();
}

void WiggleAnimation::StartShipWaterShaking() {
    // The braces fill RockingParameters by position, so this order has to match the struct. The
    // callback is used only before RockOnTheWater returns, so the captured this is still alive.
    RockOnTheWater(transform(), {xMaxRotation, xRotationDuration, zMaxRotation, zRotationDuration},
                   rollSequence_, pitchSequence_, [this](char axis) {
                       engine::Log::Warning("WiggleAnimation on '" + gameObject().name() + "': " +
                                            axis + "RotationDuration must be above 0 for the " +
                                            axis + " swing; that axis stays still");
                   });
}
