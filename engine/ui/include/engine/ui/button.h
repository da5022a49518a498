#pragma once
// A pressable UI element. Pointer input reaches it through a raycast-target graphic on its
// object or below it (the nearest button or pointer target up the hierarchy takes the press).
// `onClick` is raised when the pointer is released over the same button it was pressed on,
// while the button is interactable, enabled and active. The tint shows the state: the backend
// multiplies it into the graphics on the button's object.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/io/field_table_fwd.h"

namespace engine {

class UiInput;

class Button : public Component {
    NB_COMPONENT(Button, Component)
public:
    bool interactable = true;
    ListenerEvent<> onClick;

    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// True while the pointer holds the button down and is over it.
    bool isPressed() const { return pressed_; }
    /// The tint for the current state (disabled, pressed or normal).
    Color TintColor() const;

private:
    friend class UiInput;
    bool pressed_ = false;
};

} // namespace engine

NB_DECLARE_FIELDS(engine::Button)
