#pragma once
// A fixture for whole headless runs of the game inside the test process: a fresh data folder and
// the run's standard output and error captured. Each run has a runtime of its own, so the game's
// statics and the SDKs start as a new process would find them.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/support/game_app.h"
#include "support/temp_dir.h"

namespace app {

class InProcessGameTest : public ::testing::Test {
protected:
    /// Runs the game with `args` on `assets`; returns its exit code, fills `out` and `err`.
    int Run(const std::vector<std::string>& args,
            const std::filesystem::path& assets = NB_ASSETS_DIR) {
        out.str("");
        err.str("");
        return RunGame(args, "navalbattle", assets.string(), {}, out, err);
    }

    testing_support::TempDir dir;
    std::ostringstream out, err;
};

} // namespace app
