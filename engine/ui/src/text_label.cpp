#include "engine/ui/text_label.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

NB_DEFINE_COMPONENT(TextLabel)

float TextLabel::ScreenFontSize() const {
    // The canvas node carries the canvas scale, so the world scale holds both factors.
    return fontSize * std::abs(transform().lossyScale().y);
}

} // namespace engine
