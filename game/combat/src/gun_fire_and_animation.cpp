/*
 * Turns a gun's decision to shoot into bullets, muzzle flashes and animation. Shot and StopShoting
 * only switch the animator's flag, and Shot also stores the target; each call of Fire then
 * releases one bullet at that target from the next muzzle in turn. The damage is dealt later, by
 * the bullet itself on arrival. A model lacking fire points or a bullet template is refused by
 * ValidateData and, at run time, reported once.
 */
#include "game/combat/gun_fire_and_animation.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "game/combat/bullet.h"
#include "game/combat/war_object.h"

NB_DEFINE_COMPONENT(GunFireAndAnimation, NB_METHOD(GunFireAndAnimation, Fire))
NB_FIELDS(GunFireAndAnimation, NB_FIELD(fireTransforms), NB_FIELD(gunSkinnedMeshRenderer),
          NB_FIELD(bulletPrefab), NB_STATE_AS(fireIndex_, "fireIndex"))

void GunFireAndAnimation::OnCreate() {
    animator_ = gameObject().GetComponent<engine::Animator>();
    firePS.clear();
    firePS.reserve(fireTransforms.size());
    // Each fire point gets an entry, null when it has no particle child, so firePS and
    // fireTransforms share the same index.
    for (const engine::Ref<engine::Transform>& point : fireTransforms) {
        engine::ParticleSystem* flash = nullptr;
        if (point && point->childCount() > 0)
            flash = point->GetChild(0).gameObject().GetComponent<engine::ParticleSystem>();
        firePS.emplace_back(flash);
    }
}

void GunFireAndAnimation::SetAnimationShotingSpeed(float speed) {
    // Looked up here as well, so the pace can be set even if OnCreate has not yet found the
    // animator.
    if (!animator_) animator_ = gameObject().GetComponent<engine::Animator>();
    // speed works as the time per shot, so it is inverted and must not be 0: 0.5 plays the
    // animation at 2, while 2 plays it at 0.5.
    if (engine::Animator* a = animator_.Get()) a->SetFloat("ShotingSpeed", 1.0f / speed);
}

void GunFireAndAnimation::Shot(WarObject* target) {
    if (engine::Animator* a = animator_.Get()) a->SetBool("isShoting", true);
    targetWarObject = target;
    fireIndex_ = 0;
}

void GunFireAndAnimation::StopShoting() {
    if (engine::Animator* a = animator_.Get()) a->SetBool("isShoting", false);
}

void GunFireAndAnimation::Fire() {
    WarObject* target = targetWarObject.Get();
    if (!target) {
        StopShoting();
        return;
    }
    if (fireTransforms.empty()) {
        ReportUnarmed("has no fire points: add fireTransforms to the gun model");
        return;
    }
    // The index is part of the component's stored state and may not fit the current list, so it is
    // checked before use.
    if (fireIndex_ < 0 || fireIndex_ >= static_cast<int>(fireTransforms.size())) fireIndex_ = 0;
    const std::size_t i = static_cast<std::size_t>(fireIndex_);
    engine::Transform* point = fireTransforms[i].Get();
    if (bulletPrefab && point) {
        engine::GameObject& shot =
            scene().Instantiate(*bulletPrefab, point->position(), engine::Identity(), nullptr);
        if (Bullet* bullet = shot.GetComponent<Bullet>()) bullet->SetTarget(target);
    } else if (!bulletPrefab) {
        ReportUnarmed("has no bulletPrefab: set the bullet template of the gun model");
    }
    // The flash plays even when no bullet could be created.
    if (i < firePS.size())
        if (engine::ParticleSystem* flash = firePS[i].Get()) flash->Play();
    // The muzzles take turns: three points fire as 0, 1, 2, 0.
    fireIndex_ += 1;
    if (fireIndex_ == static_cast<int>(fireTransforms.size())) fireIndex_ = 0;
}

void GunFireAndAnimation::ReportUnarmed(const char* problem) {
    // Every shot would say it again: once is enough to find the model.
    if (reportedUnarmed_) return;
    // One flag serves both problems, so only the first one met is logged.
    reportedUnarmed_ = true;
    engine::Log::Warning("GunFireAndAnimation on '" + gameObject().name() + "' " + problem +
                         "; it fires no bullets");
}

engine::Result<void> GunFireAndAnimation::ValidateData(const GunFireAndAnimation& fire,
                                                       const engine::JsonReader& fields) {
    if (!fire.bulletPrefab)
        return fields.Field("bulletPrefab")
            .Error("the gun model names no bulletPrefab; give it the bullet template it fires");
    if (fire.fireTransforms.empty())
        return fields.Field("fireTransforms")
            .Error("the gun model has no fireTransforms; list the paths of its muzzle points");
    return {};
}
