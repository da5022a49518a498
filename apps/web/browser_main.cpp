// The browser front end's entry point: the game in a page, one animation frame at a time.
//
// Before main runs, the page (web/shell.html) has mounted the saved progress (IndexedDB, at
// /data) and the preloaded assets (/assets), and passes on the few options it reads from its
// address. main starts the run and returns at once, handing the run's frame step to the
// browser, which calls it from every animation frame: a page must never block its thread.
// The window front end (SDL's canvas with a WebGL2 context, touch as the pointer, Web Audio)
// is linked in, there being no loadable modules here.
//
// What the page can call: nb_state_json(), the state dump of the running game as JSON text
// (its tests read the game's own state through it), and nb_frame_count(). What it is told
// (web/library_page.js): after every file saved under /data, so it copies the folder to IndexedDB,
// and the exit code if the run ends.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "apps/support/game_app.h"
#include "apps/support/state_dump.h"
#include "apps/support/window_loader.h"
#include "engine/core/runtime.h"
#include "engine/io/atomic_file.h"
#include "engine/io/json_out.h"
#include "engine/io/log.h"
#include "engine/platform/window_module.h"

// The page's functions (web/library_page.js).
extern "C" {
void nb_page_data_saved();         // a file under /data was saved: copy the folder out
void nb_page_game_ended(int code); // the run is over with this exit code
int nb_page_software_webgl();      // 1: WebGL is drawn on the CPU
}

namespace {

constexpr const char* kDataFolder = "/data";
constexpr const char* kAssetsFolder = "/assets";
constexpr const char* kCanvas = "#canvas";

// The window fills the page's canvas, at the display's own pixel density, and lets the
// browser pace its frames.
app::WindowFactory CanvasWindow() {
    return [](const app::GameOptions& o, const std::filesystem::path& assets,
              std::string* error) -> std::unique_ptr<engine::Platform> {
        engine::WindowRequest request = app::WindowRequestFor(o, assets);
        double width = 0, height = 0;
        emscripten_get_element_css_size(kCanvas, &width, &height);
        request.width = std::max(1, static_cast<int>(width));
        request.height = std::max(1, static_cast<int>(height));
        request.highDensity = true;
        request.hostPaced = true;
        request.screenshotFolder.clear(); // a page saves no screenshot files
        // As natively on a software rasteriser, which the renderer cannot tell by WebGL's name:
        // multisampling would cost it a quarter of the frame or more.
        if (nb_page_software_webgl()) {
            engine::Log::Info("window: WebGL is drawn on the CPU: no multisampling");
            request.msaaSamples = 0;
        }
        return engine_window_module()->open(request, error);
    };
}

void Frame(void* run) {
    auto& game = *static_cast<app::GameRun*>(run);
    if (game.Step()) return;
    emscripten_cancel_main_loop();
    nb_page_game_ended(game.exitCode());
}

bool InDataFolder(const std::filesystem::path& path) {
    const std::string text = path.lexically_normal().string();
    const std::string folder = std::string(kDataFolder) + "/";
    return text.compare(0, folder.size(), folder) == 0;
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
    // SDL's drivers in a page are its browser ones. The game looks for a display and a sound
    // output before it opens either, and these names are how it learns that both are there.
    ::setenv("SDL_VIDEODRIVER", "emscripten", 0);
    ::setenv("SDL_AUDIODRIVER", "emscripten", 0);
    engine::SetFileSavedListener([](const std::filesystem::path& path) {
        if (InDataFolder(path)) nb_page_data_saved();
    });

    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    args.insert(args.end(), {"--data-dir", kDataFolder});
    static app::GameRun run = app::StartGame(std::move(args), "navalbattle", kAssetsFolder,
                                             CanvasWindow(), std::cout, std::cerr);
    emscripten_set_main_loop_arg(&Frame, &run, 0, false);
    return 0;
}
