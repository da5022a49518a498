#pragma once
// The game executable's run: options, services, the boot of "MainScene" and the frame loop.
//
// At start: the engine log goes to --log FILE (or stdout), the data directory is chosen
// (--data-dir, else the user's data directory) and one preference store is opened there for the
// run. Once the runtime exists, the run's shared random sequences are seeded (--seed), the store
// is handed to its game manager and analytics reporter, and its analytics SDK writes its event
// file there too. The game's types
// are registered, the assets folder is opened and "MainScene" (assets/scenes/MainScene.json)
// is registered and loaded. Then frames run until the window is closed, --frames or --seconds
// is reached, or the process is interrupted (SIGINT, SIGTERM); every frame also delivers the
// ad SDK's notifications. The run is a frame step (apps/support/game_run.h): RunGame calls it in
// a loop, the browser once per animation frame. At exit the application-exit notification fires
// and, with
// --dump-state FILE, the state dump is written.
//
// Front ends: --headless runs with no window at a fixed step, as fast as the machine goes.
// Without it the window front end is used when the executable has one and a display is there;
// otherwise the run falls back to the headless platform paced to real time, and says so.
// Exit codes: 0 done, 1 the game could not start (bad data; an output path that cannot take its
// output, checked before the game starts), 2 a usage error.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "apps/support/game_options.h"
#include "apps/support/game_run.h"
#include "engine/core/platform.h"

namespace app {

/// Opens the window front end for a run, or returns null with one line in `error`.
using WindowFactory = std::function<std::unique_ptr<engine::Platform>(
    const GameOptions& options, const std::filesystem::path& assets, std::string* error)>;

/// Runs the game with the arguments after the program name. `defaultAssets` is the assets
/// folder used without --assets; `window` may be empty (no window front end). Usage text and
/// option errors go to `out` / `err`; everything else to the engine log. Returns the exit code.
int RunGame(const std::vector<std::string>& args, const std::string& program,
            const std::filesystem::path& defaultAssets, const WindowFactory& window,
            std::ostream& out, std::ostream& err);

/// The same run as a frame step that has not started yet: each GameRun::Step() runs one frame
/// (the first also starts the run). The run keeps its own copies of the arguments; `out` and
/// `err` must outlive it.
GameRun StartGame(std::vector<std::string> args, std::string program,
                  std::filesystem::path defaultAssets, WindowFactory window, std::ostream& out,
                  std::ostream& err);

} // namespace app
