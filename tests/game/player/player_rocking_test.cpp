// The player's ship rocking on the water with durations a configuration should never hold: the
// axis stays still with one warning, and the game goes on.

#include <gtest/gtest.h>

#include "engine/io/log.h"
#include "player_fixture.h"

using namespace engine;
using namespace playertest;

namespace {

class PlayerRocking : public PlayerTest {};

TEST_F(PlayerRocking, AZeroOrNegativeDurationKeepsThatAxisStillAndWarnsOnce) {
    config->wiggleAnimationProperties.playerXRotationDuration = -0.5f;
    config->wiggleAnimationProperties.playerZRotationDuration = 0.0f;
    LogCapture log;
    Build();
    const Vec3 tilt = player->transform().eulerAngles();
    Steps(90);
    const Vec3 after = player->transform().eulerAngles();
    EXPECT_NEAR(after.x, tilt.x, 1e-4) << "no pitch swing";
    EXPECT_NEAR(after.z, tilt.z, 1e-4) << "no roll swing";
    EXPECT_FALSE(player->rollSequence().IsActive());
    EXPECT_FALSE(player->pitchSequence().IsActive());
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.find("for the player's ship to rock") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(log.Contains("playerXRotationDuration"));
    EXPECT_TRUE(log.Contains("playerZRotationDuration"));
}

} // namespace
