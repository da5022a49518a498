// The game executable's entry point: `navalbattle assets ...` runs the asset tool; the game
// itself is started from here once it is wired up.

#include "apps/assets_command.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "navalbattle";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!args.empty() && args[0] == "assets")
        return app::RunAssetsCommand({args.begin() + 1, args.end()}, program, std::cout, std::cerr);
    std::cout << "usage: " << program << " assets <check|new|format> ...\n"
              << "(the game itself is not wired up yet)\n";
    return 0;
}
