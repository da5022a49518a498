#pragma once
// The window front end of the game executable, loaded from its module at the first window run.
//
// The module (engine/platform/window_module.h) is a file beside the executable. It is found from
// the executable's own path (/proc/self/exe), never from the working directory or an
// environment variable, so a run cannot be made to load code that did not ship with the game.
// It is opened with every symbol bound at once, so a module that does not fit this executable
// fails at the open with the loader's message instead of at some later call. Headless runs
// never load it: they map none of the window, GPU or audio libraries.

#include <filesystem>
#include <string>

#include "apps/support/game_app.h"
#include "apps/support/game_options.h"
#include "engine/platform/window_module.h"

namespace app {

/// The path of the file `fileName` in the running executable's folder; empty, with one line in
/// `error`, if the executable's path cannot be read.
std::filesystem::path BesideExecutable(const std::string& fileName, std::string* error);

/// Opens the window module at `path` (an absolute path) and returns its table, or null with one
/// line in `error` (missing file, a library it needs is missing, a symbol this executable does
/// not have, a module of another build). The module stays loaded until the process exits.
const engine::WindowModule* LoadWindowModule(const std::filesystem::path& path, std::string* error);

/// What the window is asked for in a run with options `o` and the assets folder `assets`.
engine::WindowRequest WindowRequestFor(const GameOptions& o, const std::filesystem::path& assets);

/// The window front end for RunGame: on its first call it loads the module `fileName` beside the
/// executable, then opens the window through it.
WindowFactory WindowModuleFactory(std::string fileName);

} // namespace app
