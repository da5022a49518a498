#pragma once
// UButtonAnimation: the appear, idle and press animation of a HUD button.
//
// The button starts at scale 0 (invisible). Each time it is enabled it grows to 1.1 over
// `buttonAppearenceDuration` seconds and then breathes without end: a punch of its scale by
// -0.1 on each axis over 0.75 s (one swing, full elasticity) and a 0.1 s pause, again and
// again. OnButtonClick (bound to the button's click in the scene data) squashes it over 0.1 s:
// Y to 0.7 and X to 1.1 times their current values. Scales are the UI node's local scale.

#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"
#include "engine/ui/rect_node.h"

class UButtonAnimation : public engine::Component {
    NB_COMPONENT(UButtonAnimation, engine::Component)
    NB_FIELDS_FRIEND(UButtonAnimation)
public:
    /// Seconds of the grow to 1.1 when the button appears.
    float buttonAppearenceDuration = 0.4f;

    /// The press squash.
    void OnButtonClick();

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    /// The UI node of the button, on this object.
    engine::Ref<engine::RectNode> buttonTransform;
    /// The appear-then-idle sequence of the current enabling.
    engine::Sequence appearSequence_;
};

NB_DECLARE_FIELDS(UButtonAnimation)
