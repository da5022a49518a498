/*
 * Range checks for the settings that have one. NaN is asserted against because std::clamp would
 * hand it through; a scale of 2 becomes 1.
 */
#include "engine/gfx/render_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"

namespace engine {

void RenderSettings::SetSyncInterval(int intervals) {
    NB_ASSERT(intervals >= 0, "the sync interval is a count of display refreshes");
    syncInterval_ = intervals;
}

void RenderSettings::SetRenderScale(float scale) {
    NB_ASSERT(!std::isnan(scale), "the render scale is a number");
    renderScale_ = std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

} // namespace engine
