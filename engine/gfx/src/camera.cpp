/*
 * Registers each camera with its runtime, picks the main one and converts between screen pixels,
 * world space and clip space. OnCreate adds to a per-runtime list that Main later walks in
 * creation order. Camera space here looks along +Z with +Y up, while screen y grows downwards.
 * ScreenPointToRay and WorldToScreenPoint share the same half-angle tangent and aspect, so a
 * change to one must be mirrored in the other.
 */
#include "engine/gfx/camera.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/io/json_out.h"

namespace engine {
namespace {

constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;

/// The runtime's cameras in creation order.
class CameraRegistry final : public RuntimeService {
public:
    explicit CameraRegistry(Runtime&) {}
    std::vector<Ref<Camera>> cameras;
};

// Both conversions divide by these sizes, so zero must stop here.
void CheckScreen(Vec2 screenSize) {
    NB_ASSERT(screenSize.x > 0 && screenSize.y > 0, "screen size must be positive");
}

} // namespace

NB_DEFINE_COMPONENT(Camera)

void Camera::OnCreate() {
    auto& list = runtime().Service<CameraRegistry>().cameras;
    // References to destroyed cameras read as empty; dropping them here keeps the list from
    // growing as cameras come and go.
    std::erase_if(list, [](const Ref<Camera>& c) { return !c; });
    list.emplace_back(*this);
}

Camera* Camera::Main(Runtime& runtime) {
    auto* registry = runtime.FindService<CameraRegistry>();
    if (!registry) return nullptr;
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : registry->cameras) {
        Camera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // The first active camera with isMain wins at once; otherwise the first active one does.
        // With A plain, B main but disabled and C plain, the result is A.
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

Vec2 Camera::screenSize() const {
    return runtime().platform().ScreenSize();
}

Ray Camera::ScreenPointToRay(Vec2 screenPx, Vec2 size) const {
    CheckScreen(size);
    const float tanHalf = Tan(fieldOfView * 0.5f * kDeg2Rad);
    const float aspect = size.x / size.y;
    // Maps pixels to -1..1: on an 800 pixel wide screen, x = 0 gives -1, 400 gives 0 and 800 gives
    // 1.
    const float ndcX = 2 * screenPx.x / size.x - 1;
    const float ndcY = 1 - 2 * screenPx.y / size.y;
    // Direction in camera space, scaled so that its z is 1: the near-plane point is this
    // times the near distance.
    const Vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1);
    const Quat q = transform().rotation();
    Ray ray;
    ray.origin = transform().position() + q * (local * nearPlane);
    ray.direction = glm::normalize(q * local);
    return ray;
}

Ray Camera::ScreenPointToRay(Vec2 screenPx) const {
    return ScreenPointToRay(screenPx, screenSize());
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, Vec2 size) const {
    CheckScreen(size);
    // Only rotation and position are undone, so the node's scale does not affect the projection.
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const float tanHalf = Tan(fieldOfView * 0.5f * kDeg2Rad);
    const float aspect = size.x / size.y;
    // A point in the camera's plane has no screen position; put it at the centre.
    const float z = std::fabs(local.z) > 1e-12f ? local.z : 1e-12f;
    const float ndcX = local.x / (z * tanHalf * aspect);
    const float ndcY = local.y / (z * tanHalf);
    // The returned z is the signed depth along the view direction. Behind the camera it is
    // negative and x and y come out mirrored, so test z before using them.
    return {(ndcX + 1) * 0.5f * size.x, (1 - ndcY) * 0.5f * size.y, local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return WorldToScreenPoint(world, screenSize());
}

Mat4 Camera::ViewMatrix() const {
    // Inverse of the camera's rigid world transform, then flip Z so forward is -Z.
    const Mat4 rigid =
        glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    NB_ASSERT(aspect > 0, "aspect must be positive");
    return Perspective(fieldOfView * kDeg2Rad, aspect, nearPlane, farPlane);
}

Result<void> Camera::ValidateData(const Camera& c, const JsonReader& fields) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(c.nearPlane > 0 && std::isfinite(c.nearPlane)))
        return fields.Field("nearPlane")
            .Error("the near plane must lie in front of the camera (above 0), found " +
                   FormatFloat(c.nearPlane));
    if (!(c.farPlane > c.nearPlane && std::isfinite(c.farPlane)))
        return fields.Field("farPlane")
            .Error("the far plane must lie beyond the near plane (" + FormatFloat(c.nearPlane) +
                   "), found " + FormatFloat(c.farPlane));
    return {};
}

} // namespace engine
