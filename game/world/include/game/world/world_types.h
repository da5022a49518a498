#pragma once
// Registers the world's component types (sea, wakes, rocking, decorative motion, label facing,
// contact relay, render scale, frame counter) and their fields for documents.

/// Registers Water, ShipWaterParticles, WiggleAnimation, MovingObject, MovingObjectsSpawner,
/// HPText, ChildCollisionTrigger, RenderScaleManager and UFPS.
void RegisterWorldTypes();
