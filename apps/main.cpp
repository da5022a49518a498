// The game executable's entry point: `navalbattle assets ...` runs the asset tool,
// `navalbattle balance ...` the balance report; anything else starts the game (see
// apps/support/game_app.h and the README for the options).

#include "apps/support/assets_command.h"
#include "apps/support/balance_command.h"
#include "apps/support/game_app.h"

#include "apps/support/window_loader.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// The window front end's module beside the executable; "" in a build without a window, which
// then runs headless and says so.
constexpr const char* kWindowModule = NB_WINDOW_MODULE;

app::WindowFactory WindowFrontEnd() {
    if (*kWindowModule == '\0') return {};
    return app::WindowModuleFactory(kWindowModule);
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "navalbattle";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!args.empty() && args[0] == "assets")
        return app::RunAssetsCommand({args.begin() + 1, args.end()}, program, std::cout, std::cerr);
    if (!args.empty() && args[0] == "balance")
        return app::RunBalanceCommand({args.begin() + 1, args.end()}, program, std::cout,
                                      std::cerr);
    return app::RunGame(args, program, app::FindShippedAssets(program), WindowFrontEnd(), std::cout,
                        std::cerr);
}
