#pragma once
// Base of the UI elements that draw (images, text labels): a colour and whether the element
// catches the pointer. An element is placed by the RectNode on its object; one without a
// RectNode is not drawn and not hit. Colours are RGBA 0..1 and multiply the element's look;
// alpha fades it, and a fully transparent element still catches the pointer when it is a
// raycast target.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class RectNode;

class UiGraphic : public Component {
    NB_COMPONENT(UiGraphic, Component)
public:
    Color color;
    /// True if the element catches the pointer (and hides what lies under it from it).
    bool raycastTarget = true;

    /// Sets the colour.
    void SetColor(const Color& c) { color = c; }
    /// The RectNode on the same object, or null.
    RectNode* rectNode() const;
    /// `color` times the tint of a button on the same object, if any (what the backend draws).
    Color DrawColor() const;

protected:
    UiGraphic() = default;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::UiGraphic)
