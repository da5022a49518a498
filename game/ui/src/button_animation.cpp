/*
 * Drives a button's scale through three stages: hidden at zero, a grow followed by an endless
 * pulse, and a squash on click. OnEnabled builds the sequence afresh and OnDisabled kills it, so
 * the two must stay paired; OnButtonClick starts two tweens of its own.
 */
#include "button_animation.h"

#include "engine/core/game_object.h"
#include "engine/io/fields.h"

NB_DEFINE_COMPONENT(UButtonAnimation, NB_METHOD(UButtonAnimation, OnButtonClick))

NB_FIELDS(UButtonAnimation, NB_FIELD(buttonAppearenceDuration), NB_STATE(buttonTransform))

namespace {
constexpr float kAppearScale = 1.1f;
constexpr float kIdlePunch = -0.1f;
constexpr float kIdlePunchDuration = 0.75f;
constexpr float kIdlePause = 0.1f;
constexpr float kClickDuration = 0.1f;
constexpr float kClickScaleY = 0.7f;
constexpr float kClickScaleX = 1.1f;
} // namespace

void UButtonAnimation::OnCreate() {
    buttonTransform = gameObject().GetComponent<engine::RectNode>();
    transform().SetLocalScale({0, 0, 0});
}

void UButtonAnimation::OnEnabled() {
    engine::Transform& node = transform();
    engine::Sequence idle = engine::MakeSequence(node);
    // The endless loop is set on the inner sequence, so the grow plays once and just the punch and
    // pause repeat.
    idle.Append(engine::PunchScale(node, engine::Vec3(kIdlePunch), kIdlePunchDuration, 0, 1))
        .AppendInterval(kIdlePause)
        .SetLoops(engine::kEndlessLoops);
    appearSequence_ = engine::MakeSequence(node);
    appearSequence_.Append(engine::ScaleTo(node, kAppearScale, buttonAppearenceDuration))
        .Append(idle);
}

void UButtonAnimation::OnDisabled() {
    // An endless idle loop left behind would stack with the next enabling's.
    appearSequence_.Kill();
}

void UButtonAnimation::OnButtonClick() {
    engine::Transform& node = transform();
    // Both factors apply to the scale at the click: at 1.1 the targets are about 0.77 for Y and
    // 1.21 for X.
    const engine::Vec3 scale = node.localScale();
    engine::ScaleYTo(node, scale.y * kClickScaleY, kClickDuration);
    engine::ScaleXTo(node, scale.x * kClickScaleX, kClickDuration);
}
