#pragma once
// Pointer-down and pointer-up bindings of a UI element. The element is the object carrying
// this component; a raycast-target graphic on it or below it catches the pointer. `onPointerDown`
// is raised on the press; `onPointerUp` on the release that ends that press, wherever the
// pointer is by then. A disabled target, or one on an inactive object, hears nothing.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class PointerDownUpTarget : public Component {
    NB_COMPONENT(PointerDownUpTarget, Component)
public:
    ListenerEvent<> onPointerDown;
    ListenerEvent<> onPointerUp;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::PointerDownUpTarget)
