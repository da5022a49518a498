// The browser front end's entry point: the game in a page, one animation frame at a time.
//
// Before main runs, the page (web/shell.html) has mounted the saved progress (IndexedDB, at
// /data) and the preloaded assets (/assets), and passes on the few options it reads from its
// address. main starts the run and returns at once, handing the run's frame step to the
// browser, which calls it from every animation frame: a page must never block its thread.
// The window front end (SDL's canvas with a WebGL2 context, touch as the pointer, Web Audio)
// is linked in, there being no loadable modules here; the browser driver
// (engine/platform/web) does the page's side of it.
//
// What the page can call: nb_state_json(), the state dump of the running game as JSON text
// (its tests read the game's own state through it), and nb_frame_count(). What it is told
// (web/library_page.js): after every file saved under /data, so it copies the folder to IndexedDB,
// and the exit code if the run ends.

#include <emscripten.h>

#include <iostream>
#include <string>
#include <vector>

#include "apps/support/game_app.h"
#include "apps/support/state_dump.h"
#include "apps/support/window_loader.h"
#include "engine/core/runtime.h"
#include "engine/io/json_out.h"
#include "engine/platform/web/page.h"
#include "engine/platform/window_module.h"

namespace {

constexpr const char* kDataFolder = "/data";
constexpr const char* kAssetsFolder = "/assets";
constexpr const char* kCanvas = "#canvas";

// The window fills the page's canvas, at the display's own pixel density, and lets the
// browser pace its frames.
app::WindowFactory CanvasWindow() {
    return [](const app::GameOptions& o, const std::filesystem::path& assets,
              std::string* error) -> std::unique_ptr<engine::Platform> {
        const engine::WindowRequest request =
            engine::web::CanvasRequest(app::WindowRequestFor(o, assets), kCanvas);
        return engine_window_module()->open(request, error);
    };
}

} // namespace

/// The state dump of the running game as JSON text ("null" before it runs); valid until the
/// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* nb_state_json() {
    static std::string text;
    engine::Runtime* runtime = engine::Runtime::Current();
    text = runtime ? engine::ToJsonText(app::DumpState(*runtime)) : "null";
    return text.c_str();
}

/// Frames the running game has stepped (0 before it runs): cheap enough to poll.
extern "C" EMSCRIPTEN_KEEPALIVE double nb_frame_count() {
    engine::Runtime* runtime = engine::Runtime::Current();
    return runtime ? static_cast<double>(runtime->time().frameCount) : 0;
}

int main(int argc, char** argv) {
    engine::web::UseBrowserDrivers();
    engine::web::NotifyPageOfSaves(kDataFolder);

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    args.insert(args.end(), {"--data-dir", kDataFolder});
    static app::GameRun run = app::StartGame(std::move(args), "navalbattle", kAssetsFolder,
                                             CanvasWindow(), std::cout, std::cerr);
    engine::web::RunEveryFrame([] { return run.Step(); }, [] { return run.exitCode(); });
    return 0;
}
