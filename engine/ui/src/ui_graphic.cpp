/*
 * Finds a graphic's layout node and combines its colour with the tint of a button on the same
 * object.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_node.h"

namespace engine {

NB_DEFINE_COMPONENT(UiGraphic)

RectNode* UiGraphic::rectNode() const {
    return gameObject().GetComponent<RectNode>();
}

Color UiGraphic::DrawColor() const {
    const Button* b = gameObject().GetComponent<Button>();
    if (!b) return color;
    const Color t = b->TintColor();
    // Alpha multiplies too: 0.8 under a tint alpha of 0.5 draws at 0.4.
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

} // namespace engine
