#pragma once
// The built-in player (--autoplay): plays the battle through the pointer, the way a person
// would, and never calls into the game. Each frame it looks at what a player sees (the guns'
// unit counts, the hit points over the enemy ships of each lane, the base's count, the result
// panels) and answers with pointer presses and releases at screen positions projected through
// the main camera, so a rocking ship or another screen size still works.
//
// Pace: at most `tapsPerSecond` presses a second, and about 0.25 s of reaction before it
// answers a ship it has not seen yet. Strategy: every gun facing a ship is kept above the units
// that ship will cost it (about half a distance ship's hit points, plus a margin; a suicide ship
// costs nothing but must be shot at, so its gun needs a couple of units), the lane short of the
// most units first, the weakest gun on ties; a gun short of many units is held rather than
// tapped while the base can pay; with nothing threatening, units are saved except that no gun is
// left empty. When a win or lose panel appears, its button is pressed after a moment.

#include <cstdint>
#include <vector>

#include "engine/core/platform.h"
#include "engine/core/ref.h"

namespace engine {
class Runtime;
}
class WarObject;

namespace app {

class Autoplayer {
public:
    /// A player that presses at most `tapsPerSecond` times a second (> 0).
    explicit Autoplayer(double tapsPerSecond);

    /// Appends the pointer events of the frame that begins at unscaled time `now` (seconds)
    /// to `out`, from what `runtime`'s scene shows now.
    void Plan(engine::Runtime& runtime, double now, std::vector<engine::PointerEvent>& out);

    /// Presses made so far (taps, holds and button presses).
    std::int64_t presses() const { return presses_; }
    /// Presses that were holds.
    std::int64_t holds() const { return holds_; }
    /// Unscaled time of the latest press, seconds (far in the past before the first).
    double lastPress() const { return lastPress_; }

    /// How long a ship is in view before the player answers it, seconds.
    static constexpr double kReactionDelay = 0.25;

private:
    struct Seen {
        engine::Ref<WarObject> ship;
        double since = 0;
    };
    /// The time `ship` was first seen (now, if it is new).
    double FirstSeen(WarObject* ship, double now);
    void Press(engine::Vec2 at, double now, double releaseAt,
               std::vector<engine::PointerEvent>& out);

    double interval_;
    bool down_ = false;
    double releaseAt_ = 0;
    double lastPress_ = -1e9;
    double nextLook_ = 0;
    double panelSince_ = -1;
    std::vector<Seen> seen_;
    std::int64_t presses_ = 0;
    std::int64_t holds_ = 0;
};

} // namespace app
