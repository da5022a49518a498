/*
 * Formats a content error as text and logs it.
 */
#include "engine/io/content_error.h"

#include "engine/io/log.h"

namespace engine {

std::string ContentError::ToString() const {
    std::string out = file;
    if (line > 0) {
        out += ':' + std::to_string(line);
        if (column > 0) out += ':' + std::to_string(column);
    }
    if (!out.empty()) out += ": ";
    if (!jsonPath.empty()) out += jsonPath + ": ";
    out += message;
    return out;
}

void LogContentError(const ContentError& error) {
    Log::Error(error.ToString());
}

} // namespace engine
