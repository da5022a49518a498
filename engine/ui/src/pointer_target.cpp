/*
 * Defines the component whose pointer-down and pointer-up events UiInput raises.
 */
#include "engine/ui/pointer_target.h"

namespace engine {

NB_DEFINE_COMPONENT(PointerDownUpTarget)

} // namespace engine
