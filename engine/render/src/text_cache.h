#pragma once
// Internal to engine/render: strings rasterised by SDL_ttf into GL textures, cached per
// (text, pixel size, weight, outline, shadow offset). A label's three layers (drop shadow,
// outline, fill) are baked into one texture, one coverage a channel, and drawn as one quad whose
// shader mixes in the colours: a third of the blended pixels of drawing each layer as a quad of
// its own, which counts on a software rasteriser. Colours stay out of the key, so one texture
// serves every colour and fade. An entry unused for a number of frames is freed, so changing
// labels (a frame counter) do not pile up textures.

#include "gl_api.h"

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// One coverage image (0..255 a pixel, rows top to bottom).
struct CoverageImage {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> pixels;
};

/// A label's layers side by side in one RGBA8 image: red is the fill's coverage, green the
/// outline's, blue the shadow's (alpha is unused). `offset` is where the image's top-left pixel
/// lies relative to the fill's top-left.
struct TextLayers {
    glm::ivec2 size{0};
    glm::ivec2 offset{0};
    std::vector<std::uint8_t> rgba;
};

/// Bakes the layers of one label. The outline image (may be empty) lies `outlineWidth` pixels
/// up and left of the fill; the shadow is the outline (the fill when there is none) moved by
/// `shadowOffset`, which may be fractional: it is resampled the way a bilinear texture fetch
/// of the moved quad would be. A zero offset means no shadow. The result is cropped to the
/// pixels that any layer covers.
TextLayers ComposeTextLayers(const CoverageImage& fill, const CoverageImage& outline,
                             int outlineWidth, glm::vec2 shadowOffset);

/// A rasterised string: one texture of its layers (see TextLayers), `origin` the texture's
/// top-left relative to the fill's, and the fill's size, by which text is aligned.
struct TextImage {
    GLuint texture = 0;
    glm::ivec2 size{0};
    glm::ivec2 origin{0};
    glm::ivec2 fillSize{0};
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
    const TextImage* Get(std::string_view text, int pixelSize, bool bold, int outlineWidth,
                         glm::vec2 shadowOffset);
    /// Size of a string's fill in pixels without rasterising it.
    glm::ivec2 Measure(std::string_view text, int pixelSize, bool bold);
    /// Advances the frame counter and frees entries unused for `maxIdleFrames` frames.
    void EndFrame(int maxIdleFrames = 120);
    /// Frees every texture and font (the GL context must still be current).
    void Clear();

private:
    TTF_Font* Font(int pixelSize, bool bold, int outlineWidth);
    bool Render(const std::string& text, int pixelSize, bool bold, int outlineWidth,
                CoverageImage* image);

    // Text, pixel size, bold, outline width, shadow offset in 1/64 pixels.
    using Key = std::tuple<std::string, int, bool, int, int, int>;
    std::map<Key, TextImage, std::less<>> images_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    std::string regularPath_;
    std::string boldPath_;
    long long frame_ = 0;
    bool ready_ = false;
};

} // namespace engine
