#pragma once
// Internal to engine/render: the one place the OpenGL ES 3.0 headers come in.

#include <GLES3/gl3.h>

namespace engine::gl {

/// Logs and clears pending GL errors, naming the step that was running; returns true if any.
bool ReportErrors(const char* step);

} // namespace engine::gl
