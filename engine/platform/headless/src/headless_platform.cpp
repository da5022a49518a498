/*
 * Feeds pointer events to the frame loop without a window: ReadPointer advances an index through
 * the time-ordered script, then applies and clears the injected events, so each queued event is
 * applied once.
 */
#include "engine/platform/headless/headless_platform.h"

#include "engine/core/assert.h"

namespace engine {

void HeadlessPlatform::SetScript(std::vector<PointerEvent> events) {
    // ReadPointer stops at the first event still in the future, so a misplaced late event would
    // hold back those behind it.
    for (std::size_t i = 1; i < events.size(); ++i)
        NB_ASSERT(events[i - 1].time <= events[i].time, "pointer script must be in time order");
    script_ = std::move(events);
    next_ = 0;
}

void HeadlessPlatform::Inject(PointerEvent::Kind kind, Vec2 position) {
    // The zero time is a filler, since injected events are applied without checking it.
    injected_.push_back({0, kind, position});
}

namespace {
void Apply(PointerState& p, const PointerEvent& e) {
    switch (e.kind) {
    case PointerEvent::Kind::Down:
        p.Press(e.position);
        break;
    case PointerEvent::Kind::Move:
        p.Move(e.position);
        break;
    case PointerEvent::Kind::Up:
        p.Release();
        break;
    }
}
} // namespace

void HeadlessPlatform::ReadPointer(PointerState& pointer, double now) {
    // Events stamped up to the end of this frame belong to it (tolerance for summed steps).
    while (next_ < script_.size() && script_[next_].time <= now + 1e-7)
        Apply(pointer, script_[next_++]);
    for (const PointerEvent& e : injected_)
        Apply(pointer, e);
    injected_.clear();
}

} // namespace engine
