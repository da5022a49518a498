#pragma once
// UFPS: an on-screen frame counter. It measures frames per second over windows of one second
// of unscaled time (the excess carries into the next window) and shows the last window's rate
// in the TextLabel on its object, rounded to a whole number: green above 30, yellow otherwise
// (0 in yellow until the first window ends). Beside it, the optional renderScaleText label shows
// the render scale that the scene's RenderScaleManager sets from the same kind of measurement
// ("scale 0.75 · level 3").
//
// The counter is a developer's tool: its labels are hidden unless SetShown(true) (the game's
// --show-fps option, the F key in the window). It measures whether shown or not, so a label that
// appears shows the rate at once. The switch holds for the process, across scene loads.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/io/field_table_fwd.h"

namespace engine {
class TextLabel;
}
class RenderScaleManager;

class UFPS : public engine::Component {
    NB_COMPONENT(UFPS, engine::Component)
    NB_FIELDS_FRIEND(UFPS)
public:
    /// Rates above this show green, frames per second.
    static constexpr float kGreenAbove = 30.0f;

    /// The label that shows the render scale and its level; optional, set in the scene.
    engine::Ref<engine::TextLabel> renderScaleText;

    /// The rate measured at the end of the last window; 0 before the first.
    float fps() const { return fps_; }

    /// Shows (true) or hides every frame counter's labels from their next frame on.
    static void SetShown(bool shown);
    /// True while the counters' labels are shown; false at process start.
    static bool Shown();

protected:
    /// Finds the label on the same object.
    void OnCreate() override;
    /// Finds the scene's render scale manager.
    void OnStart() override;
    /// Counts the frame and refreshes the label.
    void OnUpdate() override;

private:
    int frameCount_ = 0;
    float dt_ = 0;
    float fps_ = 0;
    float updateRate_ = 1;
    engine::Ref<engine::TextLabel> txt_;
    engine::Ref<RenderScaleManager> renderScaleManager_;
};

NB_DECLARE_FIELDS(UFPS)
