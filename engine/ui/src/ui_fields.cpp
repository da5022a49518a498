// Field tables of the UI components: canvases, rect nodes, images, text labels, buttons and
// pointer targets.
//
// A rect node's anchors and pivot are set as values and then the node is refreshed, which keeps
// its anchored position; the anchored position itself lives in the object's Transform and is
// set through SetAnchoredPosition. Fields apply once the whole tree exists, in document order,
// and a parent set up after its child is no problem: the child's local position follows its
// parent's rectangle at the next layout query, so the anchored position written in the
// document is the one the element ends up at.

#include "engine/io/accessor_fields.h"
#include "engine/io/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/rect_node.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_graphic.h"

namespace engine {
namespace {

void RefreshLayout(RectNode& node, const BuildContext& context) {
    // A detached node (data inspection) has no Transform to place.
    if (!IsDetached(context)) node.Refresh();
}
Vec2 AnchoredPosition(const RectNode& node) {
    return node.anchoredPosition();
}
void SetAnchoredPosition(RectNode& node, const Vec2& position, const BuildContext& context) {
    if (!IsDetached(context)) node.SetAnchoredPosition(position);
}
Vec2 NodeSize(const RectNode& node) {
    return node.size();
}

AssetFile ImageSprite(const Image& image) {
    return {image.sprite};
}
void SetImageSprite(Image& image, const AssetFile& file, const BuildContext&) {
    image.SetSprite(file.path);
}

bool ButtonPressed(const Button& button) {
    return button.isPressed();
}

} // namespace
} // namespace engine

NB_FIELDS(engine::Canvas, NB_FIELD(mode), NB_FIELD(referenceResolution),
          NB_FIELD(matchWidthOrHeight), NB_FIELD(sortingOrder))

NB_FIELDS(engine::RectNode, NB_FIELD_AS_THEN(anchorMin_, "anchorMin", &engine::RefreshLayout),
          NB_FIELD_AS_THEN(anchorMax_, "anchorMax", &engine::RefreshLayout),
          NB_FIELD_AS_THEN(pivot_, "pivot", &engine::RefreshLayout),
          NB_FIELD_AS(sizeDelta_, "sizeDelta"),
          NB_ACCESSOR_FIELD("anchoredPosition", engine::Vec2, &engine::AnchoredPosition,
                            &engine::SetAnchoredPosition),
          NB_ACCESSOR_STATE("size", engine::Vec2, &engine::NodeSize))

NB_FIELDS(engine::UiGraphic, NB_FIELD(color), NB_FIELD(raycastTarget))

NB_FIELDS(engine::Image, NB_ACCESSOR_FIELD("sprite", engine::AssetFile, &engine::ImageSprite,
                                           &engine::SetImageSprite))

NB_FIELDS(engine::TextLabel, NB_FIELD(text), NB_FIELD(fontSize), NB_FIELD(horizontalAlign),
          NB_FIELD(verticalAlign), NB_FIELD(bold), NB_FIELD(outlineWidth), NB_FIELD(outlineColor))

NB_FIELDS(engine::Button, NB_FIELD(interactable), NB_FIELD(onClick), NB_FIELD(normalColor),
          NB_FIELD(pressedColor), NB_FIELD(disabledColor),
          NB_ACCESSOR_STATE("isPressed", bool, &engine::ButtonPressed))

NB_FIELDS(engine::PointerDownUpTarget, NB_FIELD(onPointerDown), NB_FIELD(onPointerUp))
