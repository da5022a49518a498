#include "game/combat/bullet.h"

#include <glm/gtx/norm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/io/fields.h"
#include "game/combat/war_object.h"
#include "game/core/game_manager.h"
#include "game/data/game_config.h"

NB_DEFINE_COMPONENT(Bullet)
NB_FIELDS(Bullet, NB_STATE_AS(speed_, "speed"), NB_FIELD(damage), NB_FIELD(explosionPSPrefab),
          NB_STATE_AS(isSpawnedExplosion_, "isSpawnedExplosion"),
          NB_STATE_AS(targetPos_, "targetPos"))

namespace {
// Below this squared distance the bullet counts as standing on its point.
constexpr float kArrivedSquared = 1e-10f;
// Squared cosine of the angle (about 0.01 degrees) within which the bullet already faces its
// point.
constexpr float kFacingCosSquared = 0.99999997f;

engine::Vec3 AimPointOf(const WarObject& target) {
    if (engine::Transform* node = target.warObjTransform()) return node->position();
    return target.transform().position();
}
} // namespace

void Bullet::OnCreate() {
    speed_ = GameManager::ConfigFor(*this).bulletSpeed;
}

void Bullet::SetTarget(WarObject* target) {
    targetWarObject = target;
    if (target) targetPos_ = AimPointOf(*target);
}

void Bullet::OnUpdate() {
    engine::Transform& node = transform();
    engine::Vec3 position = node.position();

    if (!isSpawnedExplosion_ && engine::Distance(position, targetPos_) < kExplosionDistance) {
        if (explosionPSPrefab)
            scene().Instantiate(*explosionPSPrefab, position, engine::Identity(), nullptr);
        isSpawnedExplosion_ = true;
    }

    // Arrival is tested before the move, so the hit lands on the frame after the bullet reached
    // the point; by then a second bullet of the same frame still finds a dying target present.
    if (glm::length2(position - targetPos_) < kArrivedSquared) {
        if (WarObject* target = targetWarObject.Get()) target->MinusHP(damage);
        scene().Destroy(gameObject());
    } else if (WarObject* target = targetWarObject.Get()) {
        targetPos_ = AimPointOf(*target);
    }

    position = engine::MoveTowards(position, targetPos_, speed_ * time().deltaTime);
    node.SetPosition(position);
    // Face the point. Standing on it there is no direction to face: keep the last heading. A
    // bullet already facing it (the usual case on a straight flight) is left as it is, which
    // spares the look-rotation of every bullet every frame.
    const engine::Vec3 toPoint = targetPos_ - position;
    const float distanceSquared = glm::length2(toPoint);
    if (distanceSquared > kArrivedSquared) {
        const float along = glm::dot(toPoint, node.forward());
        if (along <= 0.0f || along * along < kFacingCosSquared * distanceSquared)
            node.LookAt(targetPos_);
    }
}
