/*
 * Goes through the report row by row, adding each run to its cell, which the map creates on first
 * use.
 */
#include "support/balance_sweep.h"

namespace testing_support {

Sweep ReadSweep(const nlohmann::json& report) {
    Sweep sweep;
    for (const nlohmann::json& run : report.at("runs")) {
        SweepCell& cell = sweep[{run.at("level").get<int>(), run.at("player").get<std::string>()}];
        ++cell.runs;
        // Unit fields are read only from wins, so both lists stay as long as `wins`.
        if (run.at("result") != "win") continue;
        ++cell.wins;
        cell.leftAtWin.push_back(run.at("unitsLeft").get<int>());
        cell.givenAtWin.push_back(run.at("unitsGiven").get<int>());
    }
    return sweep;
}

} // namespace testing_support
