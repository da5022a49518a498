/*
 * Holds the fixed table of simulated players and turns typed names or paces into settings. Lookups
 * hand out pointers into that constant table, which lasts for the whole program, so callers free
 * nothing.
 */
#include "apps/support/autoplayer_profiles.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/io/number_text.h"

namespace app {
namespace {

// The figures and where they come from are in docs/balance.md ("The players").
// clang-format off
constexpr std::array<PlayerProfile, 3> kProfiles = {{
    // name      react  +-    lanes dwell choice                overfeed wrong late lateBy hold pace look
    {"novice", 1.00, 0.30, 1, 1.5, LaneChoice::Watched, 3, 0.05, 0.00, 0.0, 0, 2, 0.25},
    {"casual", 0.50, 0.15, 3, 0.0, LaneChoice::Threatened, 0, 0.05, 0.10, 2.0, 4, 3, 0.20},
    {"expert", 0.25, 0.00, 3, 0.0, LaneChoice::Planned, 0, 0.00, 0.00, 0.0, 4, 3, 0.10},
}};
// clang-format on

constexpr const PlayerProfile& kExpert = kProfiles[2];

} // namespace

std::span<const PlayerProfile> PlayerProfiles() {
    return kProfiles;
}

// The match is exact, case included; an unknown name gives null.
const PlayerProfile* FindPlayerProfile(std::string_view name) {
    for (const PlayerProfile& p : kProfiles)
        if (name == p.name) return &p;
    return nullptr;
}

std::string PlayerProfileNames() {
    std::string names;
    // The separator precedes every name but the first: "novice, casual, expert".
    for (const PlayerProfile& p : kProfiles)
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

bool ParsePace(std::string_view text, double& pace) {
    double p = 0;
    // NaN compares false with both bounds, so the range test alone would let it through; `pace`
    // stays untouched on failure.
    if (engine::ParseDecimal(text, p) != engine::ParseStatus::Ok || !std::isfinite(p) ||
        p < kMinPace || p > kMaxPace)
        return false;
    pace = p;
    return true;
}

std::string PaceRange() {
    char text[64];
    std::snprintf(text, sizeof text, "taps per second from %g to %g", kMinPace, kMaxPace);
    return text;
}

// A bare pace takes its other traits from the table's third row, so reordering rows changes this
// player.
AutoplaySetting::AutoplaySetting(double taps) : profile(&kExpert), pace(taps) {}

AutoplaySetting::AutoplaySetting(const PlayerProfile& p) : profile(&p), pace(p.pace) {}

} // namespace app
