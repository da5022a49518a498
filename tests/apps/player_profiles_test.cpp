// The built-in player's profiles: one table, ordered by skill, the pace range shared by
// --autoplay and the balance report, and --autoplay=PLAYER reading that table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/support/autoplayer.h"
#include "apps/support/autoplayer_profiles.h"
#include "apps/support/game_options.h"

namespace {

using app::PlayerProfile;

TEST(PlayerProfiles, OneTableOrderedBySkillThatTheOptionsAndThePlayerRead) {
    const auto profiles = app::PlayerProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(app::PlayerProfileNames(), "novice, casual, expert");
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const PlayerProfile& p = profiles[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(app::FindPlayerProfile(p.name), &p);
        // --autoplay=NAME picks this very entry at its own pace, and the player plays it.
        const app::ParsedOptions parsed =
            app::ParseGameOptions({"--headless", std::string("--autoplay=") + p.name});
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        ASSERT_TRUE(parsed.options.autoplay);
        EXPECT_EQ(parsed.options.autoplay->profile, &p);
        EXPECT_EQ(parsed.options.autoplay->pace, p.pace);
        EXPECT_EQ(&app::Autoplayer(*parsed.options.autoplay, 1).profile(), &p);
        EXPECT_GE(p.pace, app::kMinPace);
        EXPECT_LE(p.pace, app::kMaxPace);
        if (i == 0) continue;
        // Each profile reacts faster and errs no more than the one before it.
        const PlayerProfile& less = profiles[i - 1];
        EXPECT_LT(p.reaction, less.reaction);
        EXPECT_LE(p.wrongLane, less.wrongLane);
        EXPECT_LE(p.overfeed, less.overfeed);
        EXPECT_GE(p.lanesWatched, less.lanesWatched);
    }
    // The expert draws nothing: it is the player that --autoplay=TAPS always was.
    const PlayerProfile& expert = profiles.back();
    EXPECT_EQ(expert.reactionSpread + expert.wrongLane + expert.lateReaction, 0);
    EXPECT_EQ(app::FindPlayerProfile("Expert"), nullptr);
    EXPECT_EQ(app::FindPlayerProfile(""), nullptr);
}

TEST(PlayerProfiles, AutoplayTakesAPlayerOrAPaceInTheSharedRange) {
    struct Case {
        std::vector<std::string> args;
        const char* profile; // null: refused
        double pace;
    };
    const Case cases[] = {
        {{"--autoplay"}, "expert", 3},        {{"--autoplay=2.5"}, "expert", 2.5},
        {{"--autoplay=0.1"}, "expert", 0.1},  {{"--autoplay=20"}, "expert", 20},
        {{"--autoplay=casual"}, "casual", 3}, {{"--autoplay=novice"}, "novice", 2},
        {{"--autoplay=0.0004"}, nullptr, 0},  {{"--autoplay=0"}, nullptr, 0},
        {{"--autoplay=nan"}, nullptr, 0},     {{"--autoplay=inf"}, nullptr, 0},
        {{"--autoplay=20.5"}, nullptr, 0},    {{"--autoplay=+3"}, nullptr, 0},
        {{"--autoplay=pro"}, nullptr, 0},     {{"--autoplay="}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const app::ParsedOptions parsed = app::ParseGameOptions(c.args);
        if (!c.profile) {
            EXPECT_FALSE(parsed.ok());
            EXPECT_NE(parsed.error.find("novice, casual, expert"), std::string::npos)
                << parsed.error;
            EXPECT_NE(parsed.error.find("from 0.1 to 20"), std::string::npos) << parsed.error;
            continue;
        }
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        ASSERT_TRUE(parsed.options.autoplay);
        EXPECT_STREQ(parsed.options.autoplay->profile->name, c.profile);
        EXPECT_EQ(parsed.options.autoplay->pace, c.pace);
    }
}

} // namespace
