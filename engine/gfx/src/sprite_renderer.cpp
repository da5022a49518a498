/*
 * Supplies the out-of-line definitions for the SpriteRenderer component through one macro.
 */
#include "engine/gfx/sprite_renderer.h"

namespace engine {

NB_DEFINE_COMPONENT(SpriteRenderer)

} // namespace engine
