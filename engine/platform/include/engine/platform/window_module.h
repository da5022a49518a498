#pragma once
// The window front end as a module that a program opens at run time, so that a run without a
// window never maps the window, GPU and audio libraries.
//
// The module holds the SDL2 + OpenGL ES 3 backend (this folder) and exports one C entry point,
// `engine_window_module`, that returns the table below. Everything else the backend uses (the
// runtime, its components and services, the log) it takes from the program that opened it: the
// program exports its symbols, so the module and the program share one engine, one runtime and
// one set of services. A module is therefore only for the program of the same build; the table
// carries the contract's version and the request's size so that a module of another build is
// refused before anything is called.
//
// This header names no SDL or GL type: the loading program includes it without the window's
// headers. The platform returned is owned by the caller and must be destroyed before the module
// is unloaded (programs keep the module loaded until they exit).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/platform.h"

namespace engine {

/// What a window run asks of the window front end.
struct WindowRequest {
    int width = 0;  ///< window pixels; 0 (with height 0): the front end's default, 540 x 960
    int height = 0; ///< window pixels
    bool fullscreen = false;  ///< cover the display at its own resolution
    bool highDensity = false; ///< draw at the display's own pixel density (a phone's browser)
    bool hostPaced = false;   ///< the host calls each frame at the display's pace (a page)
    int msaaSamples = -1;     ///< multisampling of the 3D pass; -1: the renderer's own choice
    double fixedStep = 0;     ///< seconds every frame lasts; 0 times frames with the real clock
    bool sound = true;        ///< play the runtime's sounds on the audio device
    std::filesystem::path assetsRoot = "assets"; ///< where models and images are read
    std::filesystem::path screenshotFolder;      ///< where F12 saves a picture ("" : off)
    std::string screenshotFile;                  ///< save one frame as a PNG here ("" : none)
    /// The frame saved: the first presented at this frame count or later...
    std::uint64_t screenshotFrame = 0;
    /// ... or, when set, the first presented at this many seconds of unscaled time or later.
    std::optional<double> screenshotAt;
};

/// The version of this contract; changed whenever WindowRequest or WindowModule change.
inline constexpr std::uint32_t kWindowModuleVersion = 2;

/// The name of the module's entry point, for dlsym.
inline constexpr const char* kWindowModuleEntry = "engine_window_module";

/// The module's table: its contract version and how to open a window.
struct WindowModule {
    std::uint32_t version = kWindowModuleVersion;      ///< the contract it was built with
    std::uint32_t requestSize = sizeof(WindowRequest); ///< sizeof(WindowRequest) in its build
    /// Opens the window and its renderer; null with one line in `error` when it cannot (no
    /// display, no OpenGL ES 3 driver). The caller owns the platform.
    std::unique_ptr<Platform> (*open)(const WindowRequest& request, std::string* error) = nullptr;
};

/// The type of the entry point.
using WindowModuleEntry = const WindowModule* (*)();

} // namespace engine

/// The entry point: the module's table, valid while the module is loaded.
extern "C" const engine::WindowModule* engine_window_module();
