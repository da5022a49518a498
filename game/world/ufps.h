#pragma once
// UFPS: an on-screen frame counter. It measures frames per second over windows of one second
// of unscaled time (the excess carries into the next window) and shows the last window's rate
// in the TextLabel on its object, rounded to a whole number: green above 30, yellow otherwise
// (0 in yellow until the first window ends).

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/fields.h"

namespace engine {
class TextLabel;
}

class UFPS : public engine::Component {
    NB_COMPONENT(UFPS, engine::Component)
    NB_FIELDS_FRIEND(UFPS)
public:
    /// Rates above this show green, frames per second.
    static constexpr float kGreenAbove = 30.0f;

    /// The rate measured at the end of the last window; 0 before the first.
    float fps() const { return fps_; }

protected:
    /// Finds the label on the same object.
    void OnCreate() override;
    /// Counts the frame and refreshes the label.
    void OnUpdate() override;

private:
    int frameCount_ = 0;
    float dt_ = 0;
    float fps_ = 0;
    float updateRate_ = 1;
    engine::Ref<engine::TextLabel> txt_;
};

NB_DECLARE_FIELDS(UFPS)
