// Fuzzes the command line reader on arbitrary argument lists (the input split at NUL bytes).
// Besides the sanitizers, these oracles abort on a wrong answer:
//  - a refused list gets a one-line message, even when an argument it quotes holds a line break;
//  - no option takes another option ("--log --headless") as its value.

#include "apps/support/game_options.h"
#include "oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using nb_fuzz::Fail;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = nb_fuzz::CommandLineOf(data, size);
    const app::ParsedOptions parsed = app::ParseGameOptions(args);
    if (!parsed.ok()) {
        if (parsed.error.find_first_of("\r\n") != std::string::npos)
            Fail("a message of several lines", parsed.error);
        return 0;
    }
    const app::GameOptions& o = parsed.options;
    for (const std::string* value : {&o.logFile, &o.inputFile, &o.dumpStateFile})
        if (value->rfind("--", 0) == 0) {
            // Only NAME=--x may give such a value.
            bool spelled = false;
            for (const std::string& a : args)
                if (a.find("=" + *value) != std::string::npos) spelled = true;
            if (!spelled) Fail("an option took another option as its value", *value);
        }
    (void)app::GameUsage("navalbattle");
    return 0;
}
