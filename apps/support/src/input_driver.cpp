#include "apps/support/input_driver.h"

#include "engine/io/app_services.h"

namespace app {

InputDriver::InputDriver(std::unique_ptr<engine::Platform> inner,
                         std::optional<AutoplaySetting> autoplay, uint64_t gameSeed)
    : inner_(std::move(inner)) {
    // The player's own sequence starts from the value the game's seeded sequence gives first,
    // read from a copy: a seed decides the player's imperfections, and the game's own draws stay
    // exactly those of a run without the player, which is what a replay runs.
    if (autoplay) {
        engine::Random game(gameSeed);
        autoplayer_ = std::make_unique<Autoplayer>(*autoplay, game.Next());
    }
}

void InputDriver::ReadPointer(engine::PointerState& pointer, double now) {
    const engine::PointerState before = pointer;
    if (autoplayer_) {
        // The built-in player has the pointer to itself: the platform's own (a mouse resting
        // on the window) is read and set aside, so it neither moves nor releases the player's.
        engine::PointerState ignored = pointer;
        inner_->ReadPointer(ignored, now);
    } else {
        inner_->ReadPointer(pointer, now);
    }
    if (autoplayer_ && runtime_) {
        planned_.clear();
        autoplayer_->Plan(*runtime_, now, planned_);
        for (const engine::PointerEvent& e : planned_) {
            switch (e.kind) {
            case engine::PointerEvent::Kind::Down:
                pointer.Press(e.position);
                break;
            case engine::PointerEvent::Kind::Move:
                pointer.Move(e.position);
                break;
            case engine::PointerEvent::Kind::Up:
                pointer.Release();
                break;
            }
        }
    }
    if (!keepRecord_) return;
    // What the frame saw, as the events a script replays in order within that frame.
    using Kind = engine::PointerEvent::Kind;
    if (pointer.pressed) {
        if (before.held && pointer.released) recorded_.push_back({now, Kind::Up, before.position});
        recorded_.push_back({now, Kind::Down, pointer.position});
        if (!pointer.held) recorded_.push_back({now, Kind::Up, pointer.position});
    } else if (pointer.released) {
        recorded_.push_back({now, Kind::Up, pointer.position});
    } else if (pointer.position != before.position) {
        recorded_.push_back({now, Kind::Move, pointer.position});
    }
}

} // namespace app
