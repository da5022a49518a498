#pragma once
// The browser driver: the SDL driver (engine/platform/sdl) inside a page's canvas, its frames
// paced by the page. In a page nothing may block the thread, so the program starts its run and
// hands the page a frame step that the browser calls from every animation frame.
//
// What it asks of the page (web/library_page.js): whether WebGL is drawn on the CPU, to be told
// after every file saved under the page's data folder (so the page copies it to lasting
// storage), and to be told the exit code once the run ends.

#include <filesystem>
#include <functional>

#include "engine/platform/window_module.h"

namespace engine::web {

/// Points SDL at its browser drivers for video and sound, unless the environment chose others.
/// Call before anything looks for a display or a sound output.
void UseBrowserDrivers();

/// `request` made for the page's canvas (CSS selector `canvas`): its size in CSS pixels, drawn
/// at the display's pixel density, frames paced by the page, no screenshot files, and no
/// multisampling when the page says WebGL is drawn on the CPU.
WindowRequest CanvasRequest(WindowRequest request, const char* canvas);

/// Tells the page after every file saved under `folder` (kept for the program's life).
void NotifyPageOfSaves(std::filesystem::path folder);

/// Calls `step` from every animation frame until it returns false, then tells the page
/// `exitCode()`. Returns at once; `step` and `exitCode` must live as long as the program.
void RunEveryFrame(std::function<bool()> step, std::function<int()> exitCode);

} // namespace engine::web
