#include "engine/platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/io/atomic_file.h"
#include "engine/io/log.h"

// The page's functions (web/library_page.js).
extern "C" {
void nb_page_data_saved();         // a file under the data folder was saved: copy the folder out
void nb_page_game_ended(int code); // the run is over with this exit code
int nb_page_software_webgl();      // 1: WebGL is drawn on the CPU
}

namespace engine::web {

namespace {

struct FrameLoop {
    std::function<bool()> step;
    std::function<int()> exitCode;
};

void Frame(void* loop) {
    auto& l = *static_cast<FrameLoop*>(loop);
    if (l.step()) return;
    emscripten_cancel_main_loop();
    nb_page_game_ended(l.exitCode());
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string text = path.lexically_normal().string();
    const std::string prefix = folder.lexically_normal().string() + "/";
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

void UseBrowserDrivers() {
    // SDL's drivers in a page are its browser ones. The game looks for a display and a sound
    // output before it opens either, and these names are how it learns that both are there.
    ::setenv("SDL_VIDEODRIVER", "emscripten", 0);
    ::setenv("SDL_AUDIODRIVER", "emscripten", 0);
}

WindowRequest CanvasRequest(WindowRequest request, const char* canvas) {
    double width = 0, height = 0;
    emscripten_get_element_css_size(canvas, &width, &height);
    request.width = std::max(1, static_cast<int>(width));
    request.height = std::max(1, static_cast<int>(height));
    request.highDensity = true;
    request.hostPaced = true;
    request.screenshotFolder.clear(); // a page saves no screenshot files
    // As natively on a software rasteriser, which the renderer cannot tell by WebGL's name:
    // multisampling would cost it a quarter of the frame or more.
    if (nb_page_software_webgl()) {
        Log::Info("window: WebGL is drawn on the CPU: no multisampling");
        request.msaaSamples = 0;
    }
    return request;
}

void NotifyPageOfSaves(std::filesystem::path folder) {
    SetFileSavedListener([folder = std::move(folder)](const std::filesystem::path& path) {
        if (Inside(path, folder)) nb_page_data_saved();
    });
}

void RunEveryFrame(std::function<bool()> step, std::function<int()> exitCode) {
    static FrameLoop loop;
    loop = {std::move(step), std::move(exitCode)};
    emscripten_set_main_loop_arg(&Frame, &loop, 0, false);
}

} // namespace engine::web
