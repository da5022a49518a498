#pragma once
// A fixture for whole headless runs of the game inside the test process: a fresh data folder,
// the run's standard output and error captured, and the process-wide statics (the game
// manager's and the analytics buffer) reset around each test and before each run, as a new
// process would find them.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/support/game_app.h"
#include "game/core/game_manager.h"
#include "sdk/analytics/analytics_sdk.h"
#include "support/temp_dir.h"

namespace app {

class InProcessGameTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStatics(); }
    void TearDown() override { ResetStatics(); }

    /// Runs the game with `args` on `assets`; returns its exit code, fills `out` and `err`.
    int Run(const std::vector<std::string>& args,
            const std::filesystem::path& assets = NB_ASSETS_DIR) {
        GameManager::ResetStaticsForTests();
        out.str("");
        err.str("");
        return RunGame(args, "navalbattle", assets.string(), {}, out, err);
    }

    testing_support::TempDir dir;
    std::ostringstream out, err;

private:
    static void ResetStatics() {
        GameManager::ResetStaticsForTests();
        sdk::analytics::AnalyticsSdk::Instance().Reset();
    }
};

} // namespace app
