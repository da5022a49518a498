/*
 * Picks a button's tint; disabled takes precedence over pressed, then normal.
 */
#include "engine/ui/button.h"

namespace engine {

NB_DEFINE_COMPONENT(Button)

Color Button::TintColor() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

} // namespace engine
