/*
 * Measures the frame rate and writes it, along with the render scale, into two labels. Each update
 * adds to a frame count and a time sum, turns them into a rate when a window ends, then refreshes
 * the labels. Visibility is one flag shared by all instances: SetShown merely stores it, and the
 * labels pick it up on the next update.
 */
#include "game/world/ufps.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/gfx/render_settings.h"
#include "engine/io/fields.h"
#include "engine/io/log.h"
#include "engine/ui/text_label.h"
#include "game/world/render_scale_manager.h"

NB_DEFINE_COMPONENT(UFPS)
NB_FIELDS(UFPS, NB_FIELD(renderScaleText), NB_STATE_AS(frameCount_, "frameCount"),
          NB_STATE_AS(dt_, "dt"), NB_STATE_AS(fps_, "fps"))

namespace {
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.9f, 0.2f, 1};
bool shown = false;
} // namespace

void UFPS::SetShown(bool value) {
    shown = value;
}

bool UFPS::Shown() {
    return shown;
}

void UFPS::OnCreate() {
    txt_ = gameObject().GetComponent<engine::TextLabel>();
    if (!txt_)
        engine::Log::Warning("UFPS on '" + gameObject().name() +
                             "': no TextLabel on the object to show the frame rate in");
    // Hidden from the first frame drawn, not only from the first update.
    if (engine::TextLabel* label = txt_.Get()) label->SetEnabled(shown);
    if (engine::TextLabel* label = renderScaleText.Get()) label->SetEnabled(shown);
}

void UFPS::OnStart() {
    renderScaleManager_ = scene().FindComponent<RenderScaleManager>();
}

void UFPS::OnUpdate() {
    // Counting goes on while the labels are hidden, so the rate is current as soon as they appear.
    ++frameCount_;
    dt_ += time().unscaledDeltaTime;
    const float window = 1.0f / updateRate_;
    if (dt_ > window) {
        fps_ = static_cast<float>(frameCount_) / dt_;
        dt_ -= window;
        frameCount_ = 0;
    }
    if (engine::TextLabel* label = txt_.Get()) {
        label->SetEnabled(shown);
        // The unrounded rate picks the colour, so a value just over kGreenAbove is green even when
        // its text rounds down to the limit.
        label->SetColor(fps_ > kGreenAbove ? kGreen : kYellow);
        label->SetText(std::to_string(std::lround(fps_)));
    }
    if (engine::TextLabel* scaleLabel = renderScaleText.Get()) {
        scaleLabel->SetEnabled(shown);
        // The scale text is left stale while hidden, which saves the lookup and the formatting on
        // those frames.
        if (!shown) return;
        const auto* settings = runtime().FindService<engine::RenderSettings>();
        // Without render settings the label reports full scale, 1.00.
        const float scale = settings ? settings->renderScale() : 1.0f;
        if (const RenderScaleManager* manager = renderScaleManager_.Get())
            scaleLabel->SetText(
                fmt::format("scale {:.2f} \u00b7 level {}", scale, manager->renderScaleLevel()));
        else
            scaleLabel->SetText(fmt::format("scale {:.2f}", scale));
    }
}
