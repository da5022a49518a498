#pragma once
// The built-in player's profiles: how players of three levels of skill play the battle on a
// phone, as one table of parameters (autoplayer_profiles.cpp; docs/balance.md says where each
// figure comes from). The player (autoplayer.h) reads nothing else to decide how it plays.
//
//   novice  about a second to react, its eyes on one lane at a time; it feeds the gun it looks
//           at, a few units more than the ship there will cost, and taps rather than holds;
//   casual  about half a second, answers the lane of the biggest ship, and now and then sends a
//           unit to the wrong gun or looks away and answers a new ship late;
//   expert  a quarter of a second, plans across the lanes: the lane short of the most units
//           first, holding a gun that is short of many. It draws no random number.

#include <span>
#include <string>
#include <string_view>

namespace app {

/// Which lane a player feeds when several are short of units.
enum class LaneChoice {
    Planned,    ///< the lane short of the most units (on a tie, the gun holding fewest)
    Threatened, ///< the lane whose ship will cost its gun the most
    Watched,    ///< the lane it is looking at, whatever happens elsewhere
};

/// One player profile. Times in seconds, shares from 0 to 1.
struct PlayerProfile {
    const char* name;
    double reaction;       ///< from a ship coming into view to the first answer to it
    double reactionSpread; ///< each ship's reaction is drawn within reaction +- this
    int lanesWatched;      ///< 3: takes in every lane at each look; 1: one lane at a time
    double laneDwell;      ///< with one lane watched: about how long the eyes stay on it
    LaneChoice choice;
    int overfeed;        ///< units a gun is fed beyond what its ship will cost it
    double wrongLane;    ///< share of presses that land on another gun than meant
    double lateReaction; ///< share of new ships answered late (the player looked away)
    double lateBy;       ///< about how much later such an answer comes
    int holdFrom;        ///< holds a gun short of this many units or more; 0: never holds
    double pace;         ///< presses a second at most
    double lookPeriod;   ///< between two looks at the battle
};

/// The profiles, from the least skilled to the most.
std::span<const PlayerProfile> PlayerProfiles();
/// The profile named `name`, or null.
const PlayerProfile* FindPlayerProfile(std::string_view name);
/// The profiles' names, "novice, casual, expert", for messages.
std::string PlayerProfileNames();

/// The slowest and the fastest pace a player may be given, presses a second: slower than a
/// press in ten seconds plays nothing, and a finger gives up long before 20.
constexpr double kMinPace = 0.1;
constexpr double kMaxPace = 20;
/// Reads a pace, a plain decimal number from kMinPace to kMaxPace; false for anything else.
bool ParsePace(std::string_view text, double& pace);
/// "taps per second from 0.1 to 20", for messages.
std::string PaceRange();

/// What --autoplay asked for: a profile, at a pace of at most `pace` presses a second.
struct AutoplaySetting {
    /// The expert at `taps` presses a second (--autoplay=TAPS, and --autoplay alone at 3).
    AutoplaySetting(double taps); // NOLINT: implicit, a pace stands for the expert at it
    /// `profile` at its own pace.
    AutoplaySetting(const PlayerProfile& profile); // NOLINT: implicit, like the pace
    const PlayerProfile* profile;
    double pace;
};

} // namespace app
