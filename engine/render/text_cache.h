#pragma once
// Internal to engine/render: strings rasterised by SDL_ttf into GL textures, cached per
// (text, pixel size, weight, outline). Text is rendered white and tinted when drawn, so one
// texture serves every colour. An entry unused for a number of frames is freed, so changing
// labels (a frame counter) do not pile up textures.

#include "engine/render/gl_api.h"

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A rasterised string: the fill texture and, when outlined, a larger outline texture whose
/// interior lines up with the fill shifted by the outline width.
struct TextImage {
    GLuint fill = 0;
    GLuint outline = 0;
    glm::ivec2 fillSize{0};
    glm::ivec2 outlineSize{0};
    int outlineWidth = 0;
    long long lastUsedFrame = 0;
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// Starts SDL_ttf and checks that both font files open; returns false with one line in
    /// `error` naming the missing file.
    bool Init(const std::string& regularPath, const std::string& boldPath, std::string* error);
    /// The image of a string (rasterised on first use); null for empty text or if it failed.
    const TextImage* Get(std::string_view text, int pixelSize, bool bold, int outlineWidth);
    /// Size of a string's fill in pixels without rasterising it.
    glm::ivec2 Measure(std::string_view text, int pixelSize, bool bold);
    /// Advances the frame counter and frees entries unused for `maxIdleFrames` frames.
    void EndFrame(int maxIdleFrames = 120);
    /// Frees every texture and font (the GL context must still be current).
    void Clear();

private:
    TTF_Font* Font(int pixelSize, bool bold, int outlineWidth);

    using Key = std::tuple<std::string, int, bool, int>;
    std::map<Key, TextImage, std::less<>> images_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    std::string regularPath_;
    std::string boldPath_;
    long long frame_ = 0;
    bool ready_ = false;
};

} // namespace engine
