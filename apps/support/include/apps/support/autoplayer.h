#pragma once
// The built-in player (--autoplay): plays the battle through the pointer, the way a person
// would, and never calls into the game. At each look it takes in what a player sees (the guns'
// unit counts, the hit points over the enemy ships of each lane, the base's count, the result
// panels) and answers with pointer presses and releases at screen positions projected through
// the main camera, so a rocking ship or another screen size still works.
//
// How it plays comes from its profile (autoplayer_profiles.h): at most `pace` presses a second,
// a reaction time before it answers a ship it has not seen yet, the lanes it watches and which
// one it feeds. Strategy: every gun facing a ship is kept above the units that ship will cost it
// (about half a distance ship's hit points, plus a margin; a suicide ship costs nothing but must
// be shot at, so its gun needs a couple of units), plus the profile's overfeeding; a gun short
// of many units is held rather than tapped while the base can pay; with nothing threatening,
// units are saved except that no gun is left empty. When a win or lose panel appears, its button
// is pressed after a moment.
//
// Its view of the battle is kept from look to look: the guns and the base are found once per
// scene, the enemy ships come from the stage registry the game keeps of them, and the panels
// are looked for only once the level has ended. The imperfections of a profile (reaction
// spread, wrong lanes, late answers, where the eyes go) draw on a sequence of the player's own,
// seeded from the game's seeded sequence without drawing from it: the game draws exactly what
// it would without the player, so a recorded session (which holds only pointer events) replays
// to the same state.

#include <array>
#include <cstdint>
#include <vector>

#include "apps/support/autoplayer_profiles.h"
#include "engine/core/platform.h"
#include "engine/core/ref.h"
#include "engine/io/app_services.h"

namespace engine {
class Camera;
class Runtime;
class Scene;
} // namespace engine
class PlayerGun;
class PlayerShipBase;
class StageProgressManager;
class WarObject;

namespace app {

class Autoplayer {
public:
    /// A player of `setting`'s profile and pace (> 0); `seed` starts its own random sequence.
    Autoplayer(const AutoplaySetting& setting, uint64_t seed);

    /// Appends the pointer events of the frame that begins at unscaled time `now` (seconds)
    /// to `out`, from what `runtime`'s scene shows now.
    void Plan(engine::Runtime& runtime, double now, std::vector<engine::PointerEvent>& out);

    /// The profile it plays.
    const PlayerProfile& profile() const { return profile_; }
    /// Presses made so far (taps, holds and button presses).
    std::int64_t presses() const { return presses_; }
    /// Presses that were holds.
    std::int64_t holds() const { return holds_; }
    /// Unscaled time of the latest press, seconds (far in the past before the first).
    double lastPress() const { return lastPress_; }

private:
    struct Seen {
        engine::Ref<WarObject> ship;
        double answerAt = 0; // when the player first answers it
    };
    struct Lane {
        bool hasGun = false;
        engine::Vec2 screen{0, 0};
        int units = 0; // units on the gun and on their way to it
        int need = 0;  // what the ship of the lane will cost the gun, plus the margin
    };
    /// The time the player answers `ship` from (drawn when it is first seen at `now`).
    double AnswerAt(WarObject* ship, double now);
    /// The guns in view: where each is on the screen and the units it has or has coming.
    void LookAtGuns(engine::Camera& camera, std::array<Lane, 3>& lanes) const;
    /// The enemy ships in view (into ships_), with what each will cost its gun.
    void LookAtShips();
    /// Finds the guns and the base again after a scene load.
    void RefreshView(engine::Scene& scene);
    /// The lane to feed now, or -1.
    int ChooseLane(const std::array<Lane, 3>& lanes) const;
    /// Where a tap meant for `target` lands: now and then, by the profile, on another gun.
    engine::Vec2 Aim(const std::array<Lane, 3>& lanes, int target);
    /// An enemy ship in view this look.
    struct InView {
        WarObject* ship;
        int lane;
        int need;
    };
    /// True for a ship the player has not seen before.
    bool IsNew(const WarObject* ship) const;
    /// With one lane watched: keeps the eyes on their lane while a ship is there and their
    /// time on it lasts, then moves them to a new ship, or a lane with a ship, or any gun.
    void MoveEyes(const std::array<Lane, 3>& lanes, double now);
    void Press(engine::Vec2 at, double now, double releaseAt,
               std::vector<engine::PointerEvent>& out);
    /// A uniform draw in [0, 1) from the player's own sequence.
    double Draw();

    const PlayerProfile& profile_;
    double interval_;
    engine::Random random_;
    bool down_ = false;
    double releaseAt_ = 0;
    double lastPress_ = -1e9;
    double nextLook_ = 0;
    double panelSince_ = -1;
    int watched_ = -1; // the lane the eyes are on (one lane watched)
    double watchUntil_ = 0;
    std::vector<Seen> seen_;
    std::vector<InView> ships_; // this look's, kept for its capacity
    std::int64_t presses_ = 0;
    std::int64_t holds_ = 0;
    // The view of the battle, for the scene whose registry `registry_` is.
    engine::Ref<StageProgressManager> registry_;
    std::vector<engine::Ref<PlayerGun>> guns_; // in scene order
    engine::Ref<PlayerShipBase> base_;
};

} // namespace app
