#pragma once
// `navalbattle balance`: plays every shipped level headless with each player asked for (the
// idle player, the built-in player's profiles, or the expert at given paces) and each seed, in
// parallel processes of the game itself, and reports per level and player the win rate, the
// median time to the outcome, and the units left at a win against the units the level handed
// out; as a table, and on request as JSON (one row per run) and as a self-contained HTML page
// with charts of the win rate and of the margin.
//
//   navalbattle balance [--levels A-B] [--players idle,novice,casual,expert] [--paces 0,2,3]
//                       [--seeds K] [--jobs N] [--json FILE] [--html FILE] [--assets DIR]
//                       [--seconds S]
//
// Every option is checked before anything runs: a bad value, an unknown player, more runs than
// kMaxBalanceRuns or a report file that cannot be written stops it at once. The runs work in a
// fresh private scratch folder (mkdtemp), removed at the end and on SIGINT, SIGTERM or SIGHUP,
// when the runs still going are stopped first.

#include <ostream>
#include <string>
#include <vector>

#include "apps/support/autoplayer_profiles.h"

namespace app {

/// One player of the report: idle (no profile), a profile at its pace, or the expert at a pace
/// given with --paces.
struct BalancePlayer {
    std::string name;                       ///< "idle", "novice", ..., or "3/s" for a pace
    const PlayerProfile* profile = nullptr; ///< null: idle
    double pace = 0;                        ///< presses a second; 0 for idle
    bool byPace = false;                    ///< given with --paces (the child gets the number)
};

struct BalanceOptions {
    int firstLevel = 1, lastLevel = 0;  ///< 0: the last level of the list
    std::vector<BalancePlayer> players; ///< never empty after a successful parse
    int seeds = 1;
    int jobs = 0; ///< 0: one per core
    int seconds = 600;
    std::string jsonFile, htmlFile, assetsDir;
    bool help = false;
};

/// The options, or the first problem as one line.
struct ParsedBalanceOptions {
    BalanceOptions options;
    std::string error; ///< empty on success
    bool ok() const { return error.empty(); }
};

/// The most runs one report plays (levels x players x seeds).
constexpr long long kMaxBalanceRuns = 100000;

/// Reads the arguments after "balance" (apps/support/src/balance_options.cpp); touches no file and
/// runs nothing. Without --players and
/// --paces the players are idle, novice, casual and expert.
ParsedBalanceOptions ParseBalanceOptions(const std::vector<std::string>& args);

/// An error when levels x players x seeds is more runs than one report plays (without a last
/// level yet, counting one level); empty otherwise.
std::string CheckBalanceRunCount(const BalanceOptions& o);

/// The usage text of the balance command.
std::string BalanceUsage(const std::string& program);

/// Runs the balance command with the arguments after "balance"; the table goes to `out`,
/// progress and problems to `err`. Returns the exit code (0 done, 1 a run failed to start or
/// a file cannot be written, 2 a usage error), or 128 + the signal's number when SIGINT, SIGTERM
/// or SIGHUP interrupted it, once its runs are stopped and its scratch folder removed.
int RunBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      std::ostream& out, std::ostream& err);

} // namespace app
