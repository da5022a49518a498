#pragma once
// Pointer scripts for headless runs (--input FILE): one pointer event a line,
//   <seconds> down <x> <y>     press at (x, y)
//   <seconds> move <x> <y>     move the held (or hovering) pointer to (x, y)
//   <seconds> up               release
// Seconds are unscaled time since the start of the run; x and y are screen pixels with the
// origin at the top left, each within +-kMaxPointerCoordinate (far beyond any screen, small enough
// for a camera ray to stay well defined). Fields are separated by spaces or tabs; "#" starts a
// comment that runs to the end of the line; blank lines are ignored. Times never go backwards. A
// line that does not follow these rules is an error that names the file and the line; nothing is
// half-read.

#include "engine/core/platform.h"
#include "engine/io/content_error.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The largest coordinate, in pixels, a pointer script may give.
inline constexpr double kMaxPointerCoordinate = 1e6;

/// Parses the text of a pointer script; `displayName` names it in errors.
engine::Result<std::vector<engine::PointerEvent>>
ParsePointerScript(std::string_view text, const std::string& displayName);

/// Reads and parses the pointer script in `file` (named as given in errors).
engine::Result<std::vector<engine::PointerEvent>>
LoadPointerScript(const std::filesystem::path& file);

} // namespace app
