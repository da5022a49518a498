#include "engine/ui/image.h"

namespace engine {

NB_DEFINE_COMPONENT(Image)

} // namespace engine
