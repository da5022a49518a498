// Fuzzes the balance report's option reader on arbitrary argument lists (the input split at NUL
// bytes). It only reads: no file is touched and nothing runs. Besides the sanitizers, these
// oracles abort on a wrong answer:
//  - a refused list gets a one-line message;
//  - an accepted list has at least one player, each idle or a known profile at a pace in the
//    range --autoplay takes, no player twice, and counts in range;
//  - an accepted list never asks for more runs than one report plays.

#include "apps/support/balance_command.h"
#include "oracle.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using nb_fuzz::Fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = nb_fuzz::CommandLineOf(data, size);
    const app::ParsedBalanceOptions parsed = app::ParseBalanceOptions(args);
    if (!parsed.ok()) {
        if (parsed.error.find_first_of("\r\n") != std::string::npos)
            Fail("a message of several lines", parsed.error);
        return 0;
    }
    const app::BalanceOptions& o = parsed.options;
    if (o.players.empty()) Fail("no player");
    std::set<std::string> names;
    for (const app::BalancePlayer& p : o.players) {
        if (!names.insert(p.name).second) Fail("a player twice", p.name);
        if (p.name == "idle") {
            if (p.profile || p.pace != 0) Fail("an idle player that plays", p.name);
        } else if (!p.profile || !std::isfinite(p.pace) || p.pace < app::kMinPace ||
                   p.pace > app::kMaxPace) {
            Fail("a player out of range", p.name);
        }
    }
    if (o.seeds < 1 || o.seeds > 1000 || o.firstLevel < 1 ||
        (o.lastLevel != 0 && o.lastLevel < o.firstLevel) || o.jobs < 0 || o.seconds < 1)
        Fail("a count out of range");
    const long long levels = o.lastLevel ? o.lastLevel - o.firstLevel + 1 : 1;
    if (levels * static_cast<long long>(o.players.size()) * o.seeds > app::kMaxBalanceRuns)
        Fail("more runs than one report plays");
    (void)app::BalanceUsage("navalbattle");
    return 0;
}
