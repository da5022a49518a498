#pragma once
// `navalbattle balance`: plays every shipped level headless with an idle player and with the
// built-in player at several paces, in parallel processes of the game itself, and reports for
// each run the result, the time to the win or loss, the waves cleared, the units left in the
// base and guns, and the presses used; as a table, and on request as JSON and as a single
// self-contained HTML page with a chart.
//
//   navalbattle balance [--levels A-B] [--paces 0,2,3,4] [--seeds K] [--jobs N]
//                       [--json FILE] [--html FILE] [--assets DIR] [--seconds S]

#include <ostream>
#include <string>
#include <vector>

namespace app {

/// The usage text of the balance command.
std::string BalanceUsage(const std::string& program);

/// Runs the balance command with the arguments after "balance"; the table goes to `out`,
/// progress and problems to `err`. Returns the exit code (0 done, 1 a run failed to start or
/// a file could not be written, 2 a usage error).
int RunBalanceCommand(const std::vector<std::string>& args, const std::string& program,
                      std::ostream& out, std::ostream& err);

} // namespace app
