#pragma once
// A perspective camera: what the renderer draws from and what screen-point rays start at.
//
// The camera looks along its node's +Z axis with +Y up and +X to the right of the picture
// (the engine's axes; scale of the node is ignored). `fieldOfView` is the vertical angle in
// degrees; the horizontal one follows from the screen's aspect (width / height). Screen points
// are pixels with the origin at the top left, x to the right and y down, as the pointer gives
// them. Distances are world units.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"
#include "engine/io/json_document.h"

namespace engine {

class Runtime;

class Camera : public Component {
    NB_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.3f; // world units
    float farPlane = 1000;  // world units
    bool isMain = false;    // preferred by Main() over other cameras
    Color clearColor{0.19f, 0.30f, 0.47f, 1};

    /// The main camera of a runtime: the first enabled camera on an active object marked
    /// `isMain`, else the first enabled camera on an active object, in creation order; null if
    /// there is none. Valid for the current frame.
    static Camera* Main(Runtime& runtime);

    /// The ray from the near plane through screen pixel `screenPx` on a screen of
    /// `screenSize` pixels; unit direction.
    Ray ScreenPointToRay(Vec2 screenPx, Vec2 screenSize) const;
    /// The same on the runtime's screen.
    Ray ScreenPointToRay(Vec2 screenPx) const;
    /// Screen pixel (x, y, origin top left) of a world point and, as z, its depth in front of
    /// the camera in world units (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world, Vec2 screenSize) const;
    /// The same on the runtime's screen.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    /// World to view space for the renderer: a right-handed view space looking down -Z, as
    /// OpenGL projection matrices expect. The engine's axes are left-handed, so this mirrors
    /// Z: a triangle wound counter-clockwise seen from the front in world space reaches the
    /// screen clockwise.
    Mat4 ViewMatrix() const;
    /// Perspective projection to OpenGL clip space for a screen of `aspect` = width / height.
    Mat4 ProjectionMatrix(float aspect) const;
    /// The runtime's screen size in pixels.
    Vec2 screenSize() const;

    /// A view the renderer can draw: a near plane above 0 and a far plane beyond it.
    static Result<void> ValidateData(const Camera& camera, const JsonReader& fields);

protected:
    void OnCreate() override;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::Camera)
