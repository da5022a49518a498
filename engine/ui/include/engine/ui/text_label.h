#pragma once
// A UI text: a UTF-8 string drawn in the element's rectangle. The font size is in canvas units
// (reference pixels); on screen it grows with the canvas scale and the node's scale. Labels do
// not catch the pointer unless `raycastTarget` is set, so text over the world lets taps through.

#include <string>

#include "engine/io/field_table_fwd.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

class TextLabel : public UiGraphic {
    NB_COMPONENT(TextLabel, UiGraphic)
public:
    TextLabel() { raycastTarget = false; }

    std::string text;
    float fontSize = 36; ///< em height in canvas units
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool bold = false;
    /// Bold labels are drawn with an outline this wide, as a fraction of the font size (0: none),
    /// in this colour (its alpha times the label's).
    float outlineWidth = 1.0f / 18.0f;
    Color outlineColor{0.08f, 0.20f, 0.35f, 1.0f};

    /// Replaces the text.
    void SetText(std::string value) { text = std::move(value); }
    /// The font size in screen pixels (canvas scale and node scale applied).
    float ScreenFontSize() const;
};

} // namespace engine

NB_ENUM(engine::HorizontalAlign, Left, Center, Right)
NB_ENUM(engine::VerticalAlign, Top, Middle, Bottom)
NB_DECLARE_FIELDS(engine::TextLabel)
