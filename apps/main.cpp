// The game executable's entry point: `navalbattle assets ...` runs the asset tool,
// `navalbattle balance ...` the balance report; anything else starts the game (see
// apps/support/game_app.h and the README for the options).

#include "apps/assets_command.h"
#include "apps/balance_command.h"
#include "apps/support/game_app.h"

#if NB_HAS_WINDOW
#include "engine/io/preference_store.h"
#include "engine/render/window_platform.h"
#endif

#include <iostream>
#include <string>
#include <vector>

namespace {

app::WindowFactory WindowFrontEnd() {
#if NB_HAS_WINDOW
    return [](const app::GameOptions& options, const std::filesystem::path& assets,
              std::string* error) -> std::unique_ptr<engine::Platform> {
        engine::WindowPlatformOptions window;
        window.assetsRoot = assets;
        window.fixedStep = options.dt.value_or(0.0); // 0: the real clock
        window.sound = !options.mute;                // a muted run never opens the device
        if (options.screenGiven) {
            window.window.width = options.screenWidth;
            window.window.height = options.screenHeight;
        }
        window.window.fullscreen = options.fullscreen;
        window.screenshotFolder = engine::PreferenceStore::DataDirectory(options.dataDir);
        auto platform = engine::WindowPlatform::Create(window, error);
        if (platform && !options.screenshotFile.empty()) {
            if (options.screenshotAt)
                platform->RequestScreenshotAt(options.screenshotFile, *options.screenshotAt);
            else if (options.frames)
                platform->RequestScreenshot(options.screenshotFile, *options.frames);
        }
        return platform;
    };
#else
    return {};
#endif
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
