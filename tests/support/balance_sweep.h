#pragma once
// Reads the JSON of `navalbattle balance` (one row per run) into one cell per level and player:
// the runs, the wins and what the wins left, for tests that check what a sweep shows (the
// report's own table, the difficulty curve of the shipped levels).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

/// One level and player of a sweep, over its seeds.
struct SweepCell {
    int runs = 0;
    int wins = 0;
    std::vector<int> leftAtWin;  ///< units left at each win
    std::vector<int> givenAtWin; ///< units handed out by each win

    /// Wins over runs (0 without runs).
    double WinRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
};

/// The cells of a report, by level number and player name.
using Sweep = std::map<std::pair<int, std::string>, SweepCell>;

/// The cells of the report `report` (its "runs" rows); throws nlohmann::json errors on a row
/// that lacks a field.
Sweep ReadSweep(const nlohmann::json& report);

} // namespace testing_support
