/*
 * Opens the game's window from a shared library that lies beside the executable. The factory from
 * WindowModuleFactory finds the file, loads and checks the module, turns the game options into a
 * request and calls the module's open; a step that fails fills the error text and ends the chain
 * with null. WindowRequestFor needs no loaded library, so the browser entry point uses it too.
 */
#include "apps/support/window_loader.h"

#include <dlfcn.h>

#include <system_error>

#include "engine/io/preference_store.h"

namespace app {

// Goes by the link to the running program, so the working directory does not matter: for
// /opt/game/bin/app, "w.so" gives /opt/game/bin/w.so. An empty path means failure, with the reason
// in error.
std::filesystem::path BesideExecutable(const std::string& fileName, std::string* error) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute()) {
        *error = "cannot tell where the executable is (/proc/self/exe: " +
                 (ec ? ec.message() : std::string("not an absolute path")) + ")";
        return {};
    }
    return exe.parent_path() / fileName;
}

const engine::WindowModule* LoadWindowModule(const std::filesystem::path& path,
                                             std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = "the window module " + path.string() + " is missing";
        return nullptr;
    }
    // RTLD_NOW: a module that needs a symbol this executable lacks fails here, not mid-frame.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, and a std::string must not be built from null.
        const char* why = ::dlerror();
        *error = "cannot load the window module: " + std::string(why ? why : path.string());
        return nullptr;
    }
    auto entry =
        reinterpret_cast<engine::WindowModuleEntry>(::dlsym(handle, engine::kWindowModuleEntry));
    // A missing symbol, a null module and a null open function all end in the same message below.
    const engine::WindowModule* module = entry ? entry() : nullptr;
    if (!module || !module->open) {
        *error = "the window module " + path.string() + " has no entry point " +
                 engine::kWindowModuleEntry;
        return nullptr;
    }
    // The request struct crosses the library boundary, so both sides must agree on its size as
    // well as the version. If the message shows the same number twice, it was the size that
    // differed.
    if (module->version != engine::kWindowModuleVersion ||
        module->requestSize != sizeof(engine::WindowRequest)) {
        *error = "the window module " + path.string() + " is from another build (contract " +
                 std::to_string(module->version) + ", this executable's is " +
                 std::to_string(engine::kWindowModuleVersion) + ")";
        return nullptr;
    }
    // The library is left loaded, because the caller still has to call open, whose code lives in
    // it.
    return module;
}

engine::WindowRequest WindowRequestFor(const GameOptions& o, const std::filesystem::path& assets) {
    engine::WindowRequest request;
    request.assetsRoot = assets;
    request.fixedStep = o.dt.value_or(0.0); // 0: the real clock
    request.sound = !o.mute;                // a muted run never opens the device
    // Without a given screen size, the request keeps its own default width and height.
    if (o.screenGiven) {
        request.width = o.screenWidth;
        request.height = o.screenHeight;
    }
    request.fullscreen = o.fullscreen;
    request.screenshotFolder = engine::PreferenceStore::DataDirectory(o.dataDir);
    // A screenshot needs a file and a moment to take it. With frames at 300, screenshotFrame is
    // 300; with only screenshotAt given, it is 0.
    if (!o.screenshotFile.empty() && (o.screenshotAt || o.frames)) {
        request.screenshotFile = o.screenshotFile;
        request.screenshotAt = o.screenshotAt;
        request.screenshotFrame = o.frames.value_or(0);
    }
    return request;
}

// Nothing is looked up or loaded until the returned function is called; it keeps its own copy of
// the file name.
WindowFactory WindowModuleFactory(std::string fileName) {
    return
        [fileName = std::move(fileName)](const GameOptions& o, const std::filesystem::path& assets,
                                         std::string* error) -> std::unique_ptr<engine::Platform> {
            const std::filesystem::path path = BesideExecutable(fileName, error);
            if (path.empty()) return nullptr;
            const engine::WindowModule* module = LoadWindowModule(path, error);
            if (!module) return nullptr;
            return module->open(WindowRequestFor(o, assets), error);
        };
}

} // namespace app
