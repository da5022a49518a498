/*
 * Mirrors the base's refill progress on a ring of dots and answers a tap on an empty base with a
 * blip and a sideways shake. OnCreate gathers the ring's Image children, subscribes to the base's
 * event and notes where the shaken node rests. After that two paths run apart: OnUpdate polls the
 * refill fraction and passes a dot count to ShowLit, while OnEmptyBaseTap plays the feedback when
 * the base reports a tap.
 */
#include "game/ui/base_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/easing.h"
#include "engine/io/fields.h"
#include "game/player/player_ship_base.h"
#include "game/world/sound_effect.h"

NB_DEFINE_COMPONENT(UBaseFeedback)
NB_FIELDS(UBaseFeedback, NB_FIELD(playerShipBase), NB_FIELD(refillRing), NB_FIELD(litColor),
          NB_FIELD(unlitColor), NB_FIELD(shakeNode), NB_FIELD(shakeDistance),
          NB_FIELD(shakeDuration), NB_FIELD(emptyBlip), NB_FIELD(feedbackInterval))

int LitRefillDots(float fraction, int count) {
    // Written as !(fraction > 0) so that NaN also ends here, before the cast to int, which is
    // undefined for it. With 5 dots, 0.5 gives floor(2.5001) = 2.
    if (count <= 0 || !(fraction > 0)) return 0;
    // The small allowance keeps a wait of exactly i / count from missing its dot to rounding.
    return std::clamp(static_cast<int>(std::floor(fraction * static_cast<float>(count) + 1e-4f)), 0,
                      count);
}

void UBaseFeedback::OnCreate() {
    if (engine::GameObject* ring = refillRing.Get()) {
        engine::Transform& node = ring->transform();
        for (std::size_t i = 0; i < node.childCount(); ++i)
            if (engine::Image* dot = node.GetChild(i).gameObject().GetComponent<engine::Image>())
                dots_.emplace_back(dot);
    }
    if (PlayerShipBase* base = playerShipBase.Get())
        base->OnEmptyBaseTapEvent.AddListener(this, &UBaseFeedback::OnEmptyBaseTap);
    // Read once, before a shake can move the node, so that later shakes swing around the true rest
    // position.
    if (engine::Transform* node = shakeNode.Get()) shakeRest_ = node->localPosition();
    ShowLit(0);
}

void UBaseFeedback::OnUpdate() {
    const PlayerShipBase* base = playerShipBase.Get();
    ShowLit(base ? LitRefillDots(base->RefillFraction(), static_cast<int>(dots_.size())) : 0);
}

void UBaseFeedback::ShowLit(int lit) {
    if (lit == lit_) return;
    lit_ = lit;
    for (std::size_t i = 0; i < dots_.size(); ++i)
        if (engine::Image* dot = dots_[i].Get())
            dot->color = static_cast<int>(i) < lit ? litColor : unlitColor;
}

void UBaseFeedback::OnEmptyBaseTap() {
    // lastFeedback_ moves on accepted taps alone, so steady tapping still gets a response about
    // once per interval.
    if (time().time - lastFeedback_ < feedbackInterval) return;
    lastFeedback_ = time().time;
    ++feedbacks_;
    if (SoundEffect* blip = emptyBlip.Get()) blip->Play();
    engine::Transform* node = shakeNode.Get();
    if (!node || !(shakeDuration > 0)) return;
    // A sideways shake that dies out: three swings whose size falls linearly to nothing (the
    // engine's punch curve).
    const engine::Vec3 rest = shakeRest_;
    const float distance = shakeDistance;
    engine::Ref<engine::Transform> target(node);
    // An unfinished shake is stopped first, or two tweens would write the same position.
    shake_.Kill();
    shake_ = engine::FloatTo(
        *this, [] { return 0.0f; },
        [target, rest, distance](float t) {
            if (engine::Transform* n = target.Get()) {
                const float swing = engine::Punch(t, 3, 1.0f) * distance;
                n->SetLocalPosition(rest + engine::Vec3{swing, 0, 0});
            }
        },
        1.0f, shakeDuration);
}
