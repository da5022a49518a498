/*
 * Counts frames and unscaled time on every update, turns them into a rate at the end of a window,
 * and writes that rate to the label on the same object.
 */
#include "game/world/ufps.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/io/log.h"
#include "engine/ui/text_label.h"

NB_DEFINE_COMPONENT(UFPS)
NB_FIELDS(UFPS, NB_STATE_AS(frameCount_, "frameCount"), NB_STATE_AS(dt_, "dt"),
          NB_STATE_AS(fps_, "fps"))

namespace {
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.9f, 0.2f, 1};
} // namespace

void UFPS::OnCreate() {
    txt_ = gameObject().GetComponent<engine::TextLabel>();
    if (!txt_)
        engine::Log::Warning("UFPS on '" + gameObject().name() +
                             "': no TextLabel on the object to show the frame rate in");
}

void UFPS::OnUpdate() {
    ++frameCount_;
    dt_ += time().unscaledDeltaTime;
    const float window = 1.0f / updateRate_;
    // With updateRate_ at 1, a first window of 61 frames reaching 1.01 s gives 60.4, shown as 60,
    // and 0.01 s carries over.
    if (dt_ > window) {
        fps_ = static_cast<float>(frameCount_) / dt_;
        dt_ -= window;
        frameCount_ = 0;
    }
    engine::TextLabel* label = txt_.Get();
    // Measuring comes first, so fps() works without a label.
    if (!label) return;
    label->SetColor(fps_ > kGreenAbove ? kGreen : kYellow);
    label->SetText(std::to_string(std::lround(fps_)));
}
