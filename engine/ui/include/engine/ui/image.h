#pragma once
// A UI picture: a sprite stretched over the element's rectangle, or, with no sprite, the
// rectangle filled with the colour.

#include <string>

#include "engine/io/field_table_fwd.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class Image : public UiGraphic {
    NB_COMPONENT(Image, UiGraphic)
public:
    std::string sprite; ///< image asset relative to assets/; empty: a plain rectangle

    /// Replaces the sprite (empty for none).
    void SetSprite(std::string asset) { sprite = std::move(asset); }
};

} // namespace engine

NB_DECLARE_FIELDS(engine::Image)
