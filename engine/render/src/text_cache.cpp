/*
 * Turns a string into one cropped texture and keeps it for reuse. Get reduces its arguments to a
 * key and looks that up; on a miss it renders the fill and the outline through SDL_ttf, composes
 * them with the shadow on the CPU and uploads the result. Fonts and images sit in two maps filled
 * on demand: EndFrame drops images that have gone idle, while fonts stay open until Clear. Init
 * has to succeed before Get or Measure give a result, and creating or deleting textures needs the
 * GL context current.
 */
#include "text_cache.h"

#include "engine/io/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {

// Get and Measure clamp to the same range, so a size outside it is measured as it is drawn. The
// upper bound also limits the shadow offset in Get.
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;

// The coverage (alpha) of a blended SDL_ttf surface; its colour is the white it was drawn in.
bool ReadCoverage(SDL_Surface* surface, CoverageImage* image) {
    // RGBA32 means the byte order R, G, B, A on any machine, so a pixel's alpha is its fourth
    // byte, the + 3 below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    image->size = {rgba->w, rgba->h};
    image->pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
    // Surface rows lie pitch bytes apart, which can be more than width * 4; the image is packed
    // without padding.
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            image->pixels[static_cast<std::size_t>(y * rgba->w + x)] =
                bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch) +
                      static_cast<std::size_t>(x) * 4 + 3];
    SDL_FreeSurface(rgba);
    return true;
}

// The layers are drawn one texel to one pixel at whole-pixel positions, so nearest sampling
// reads exactly what bilinear would, for less work.
GLuint UploadLayers(const TextLayers& layers) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layers.size.x, layers.size.y, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, layers.rgba.data());
    // The default minification filter expects mipmaps. Only level 0 is uploaded, so the texture
    // would be incomplete if this were left unset.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Resetting the image clears the texture id too, so freeing it again deletes nothing.
void FreeImage(TextImage& image) {
    if (image.texture) glDeleteTextures(1, &image.texture);
    image = {};
}

std::uint8_t At(const CoverageImage& image, int x, int y) {
    // The image must not be empty: a size of 0 would make the upper bound -1, below the lower one,
    // which std::clamp does not allow.
    x = std::clamp(x, 0, image.size.x - 1); // a texture fetch clamps to the edge
    y = std::clamp(y, 0, image.size.y - 1);
    return image.pixels[static_cast<std::size_t>(y * image.size.x + x)];
}

} // namespace

// Works in pixels relative to the fill's top-left: finds the box around the layers, writes each
// layer to its own channel of a canvas that size, then copies out the covered part. With a 10x8
// fill, a 14x12 outline of width 2 and a shadow offset of (3, 3), the shadow starts at (1, 1), so
// the box runs from (-2, -2) to (15, 13) and the canvas is 17x15.
TextLayers ComposeTextLayers(const CoverageImage& fill, const CoverageImage& outline,
                             int outlineWidth, glm::vec2 shadowOffset) {
    const bool outlined = outline.size.x > 0 && outline.size.y > 0;
    const CoverageImage& shadowSource = outlined ? outline : fill;
    const glm::vec2 sourceAt = outlined ? glm::vec2(-outlineWidth) : glm::vec2(0.0f);
    const bool shadowed = shadowOffset != glm::vec2(0.0f) && shadowSource.size.x > 0;
    const glm::vec2 shadowAt = sourceAt + shadowOffset;

    // The box every layer fits in, in pixels from the fill's top-left.
    glm::ivec2 lo{0}, hi = fill.size;
    if (outlined) {
        lo = glm::min(lo, glm::ivec2(-outlineWidth));
        hi = glm::max(hi, glm::ivec2(-outlineWidth) + outline.size);
    }
    if (shadowed) {
        // A fractional offset touches partial pixels on both sides, hence floor and ceil: 14
        // texels starting at 1.5 end at 15.5 and need the pixels from 1 up to 16.
        lo = glm::min(lo, glm::ivec2(glm::floor(shadowAt)));
        hi = glm::max(hi, glm::ivec2(glm::ceil(shadowAt + glm::vec2(shadowSource.size))));
    }
    const glm::ivec2 size = hi - lo;
    std::vector<std::uint8_t> canvas(
        static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    // Shifts by lo because box coordinates can be negative. There is no bounds check; the box
    // computed above has to contain each point written.
    auto put = [&](glm::ivec2 p, int channel, std::uint8_t value) {
        const glm::ivec2 c = p - lo;
        canvas[(static_cast<std::size_t>(c.y) * static_cast<std::size_t>(size.x) +
                static_cast<std::size_t>(c.x)) *
                   4 +
               static_cast<std::size_t>(channel)] = value;
    };
    for (int y = 0; y < fill.size.y; ++y)
        for (int x = 0; x < fill.size.x; ++x)
            put({x, y}, 0, fill.pixels[static_cast<std::size_t>(y * fill.size.x + x)]);
    if (outlined)
        for (int y = 0; y < outline.size.y; ++y)
            for (int x = 0; x < outline.size.x; ++x)
                put({x - outlineWidth, y - outlineWidth}, 1,
                    outline.pixels[static_cast<std::size_t>(y * outline.size.x + x)]);
    if (shadowed) {
        // What a bilinear fetch gives the pixels whose centres the moved quad covers: the
        // sample point, in texels, is the centre's distance from the quad's corner.
        // Along one axis: false if the pixel's centre lies outside the moved quad, else the
        // first of the two texels it samples and the weight of the second.
        auto tap = [](int pixel, float quadAt, int texels, int* first, float* weight) {
            // With the quad at 1.5, pixel 4 has its centre 3.0 texels in; the sample is 2.5, so
            // the first texel is 2 and the weight 0.5, an even mix of texels 2 and 3.
            const float t = static_cast<float>(pixel) + 0.5f - quadAt;
            if (t < 0.0f || t >= static_cast<float>(texels)) return false;
            // Texel centres lie at halves. Within half a texel of the quad's edge the first texel
            // can be -1, or the second one past the last; At clamps both.
            const float sample = t - 0.5f;
            *first = static_cast<int>(std::floor(sample));
            *weight = sample - static_cast<float>(*first);
            return true;
        };
        for (int y = lo.y; y < hi.y; ++y) {
            int y0 = 0;
            float fy = 0.0f;
            if (!tap(y, shadowAt.y, shadowSource.size.y, &y0, &fy)) continue;
            for (int x = lo.x; x < hi.x; ++x) {
                int x0 = 0;
                float fx = 0.0f;
                if (!tap(x, shadowAt.x, shadowSource.size.x, &x0, &fx)) continue;
                const float top = glm::mix(static_cast<float>(At(shadowSource, x0, y0)),
                                           static_cast<float>(At(shadowSource, x0 + 1, y0)), fx);
                const float bottom =
                    glm::mix(static_cast<float>(At(shadowSource, x0, y0 + 1)),
                             static_cast<float>(At(shadowSource, x0 + 1, y0 + 1)), fx);
                put({x, y}, 2, static_cast<std::uint8_t>(std::lround(glm::mix(top, bottom, fy))));
            }
        }
    }

    // Crop to what is covered: the pixels drawn are what a software rasteriser pays for.
    glm::ivec2 used0{size}, used1{-1};
    // The bounds start inverted, so the first covered pixel sets both corners, and used1 stays at
    // -1 when no pixel is covered.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                                   static_cast<std::size_t>(x)) *
                                  4;
            if (canvas[i] | canvas[i + 1] | canvas[i + 2]) {
                used0 = glm::min(used0, glm::ivec2(x, y));
                used1 = glm::max(used1, glm::ivec2(x, y));
            }
        }
    TextLayers layers;
    if (used1.x < 0) return layers; // nothing visible (blank text)
    // used1 is the last covered pixel, not one past it, hence the + 1. Adding lo turns a canvas
    // position back into one relative to the fill: lo (-2, -2) and used0 (1, 3) give the offset
    // (-1, 1).
    layers.size = used1 - used0 + 1;
    layers.offset = lo + used0;
    layers.rgba.resize(static_cast<std::size_t>(layers.size.x) *
                       static_cast<std::size_t>(layers.size.y) * 4);
    for (int y = 0; y < layers.size.y; ++y) {
        const auto from =
            canvas.begin() + static_cast<std::ptrdiff_t>(((static_cast<std::size_t>(used0.y + y) *
                                                           static_cast<std::size_t>(size.x)) +
                                                          static_cast<std::size_t>(used0.x)) *
                                                         4);
        std::copy(from, from + layers.size.x * 4,
                  layers.rgba.begin() +
                      static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) *
                                                  static_cast<std::size_t>(layers.size.x) * 4));
    }
    for (std::size_t i = 3; i < layers.rgba.size(); i += 4)
        layers.rgba[i] = 255;
    return layers;
}

// Deletes textures if Clear has not been called before, so the GL context must still be current
// then. After an earlier Clear there is nothing left to free.
TextCache::~TextCache() {
    Clear();
}

bool TextCache::Init(const std::string& regularPath, const std::string& boldPath,
                     std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    // Opening each file once makes a bad path fail here instead of at the first label. The probe's
    // size does not matter, as Font opens the fonts that are drawn with.
    for (const std::string* path : {&regularPath, &boldPath}) {
        TTF_Font* probe = TTF_OpenFont(path->c_str(), 16);
        if (!probe) {
            *error =
                "cannot open font '" + *path + "' (the assets folder's fonts/): " + TTF_GetError();
            return false;
        }
        TTF_CloseFont(probe);
    }
    // Stored only once both files have opened, so a failed call leaves the paths and ready_ as
    // they were.
    regularPath_ = regularPath;
    boldPath_ = boldPath;
    ready_ = true;
    return true;
}

// The outline width is a setting of the TTF_Font itself, so each combination of size, weight and
// width has a font of its own. The map owns the fonts. A failed open is stored as null, so the
// file is not tried again and callers must check the result.
TTF_Font* TextCache::Font(int pixelSize, bool bold, int outlineWidth) {
    const auto key = std::make_tuple(pixelSize, bold, outlineWidth);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outlineWidth > 0) TTF_SetFontOutline(font, outlineWidth);
    }
    fonts_.emplace(key, font);
    return font;
}

bool TextCache::Render(const std::string& text, int pixelSize, bool bold, int outlineWidth,
                       CoverageImage* image) {
    TTF_Font* font = Font(pixelSize, bold, outlineWidth);
    if (!font) return false;
    const SDL_Color white{255, 255, 255, 255};
    // Full white with blending puts the glyph's coverage in the alpha channel, which is what
    // ReadCoverage takes.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!surface) return false;
    const bool read = ReadCoverage(surface, image);
    SDL_FreeSurface(surface);
    return read;
}

// The pointer refers to the map's own entry. Adding other strings does not move it, but EndFrame
// or Clear may remove it, so it should not be kept across frames.
const TextImage* TextCache::Get(std::string_view text, int pixelSize, bool bold, int outlineWidth,
                                glm::vec2 shadowOffset) {
    if (!ready_ || text.empty()) return nullptr;
    // Clamping comes before the key is built, so requests that draw alike share an entry: sizes 2
    // and 4 are both stored as 4. At size 20 the outline is at most 10 pixels.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    outlineWidth = std::clamp(outlineWidth, 0, pixelSize / 2);
    // Sixty-fourths of a pixel: finer than a bilinear fetch resolves, and a bounded key.
    const glm::vec2 limit(static_cast<float>(kMaxPixelSize));
    // An offset of 1.5 becomes 96, and 1.504 rounds to 96 as well, so both find the same image.
    // The layers are composed from this rounded value, not the one passed in, so an image always
    // fits its key.
    const glm::ivec2 shadow(glm::round(glm::clamp(shadowOffset, -limit, limit) * 64.0f));
    Key key{std::string(text), pixelSize, bold, outlineWidth, shadow.x, shadow.y};
    if (auto it = images_.find(key); it != images_.end()) {
        // Failures are refreshed too, so a bad string that is asked for every frame stays
        // remembered.
        it->second.lastUsedFrame = frame_;
        return it->second.fillSize.x > 0 ? &it->second : nullptr; // a remembered failure
    }
    TextImage image;
    // Refers to the string inside key, so key may be moved from only after the last use of s.
    const std::string& s = std::get<0>(key);
    CoverageImage fill, outline;
    const bool rendered = Render(s, pixelSize, bold, 0, &fill);
    // Without its outline the text still reads: draw the fill (and its shadow) alone.
    if (rendered && outlineWidth > 0 && !Render(s, pixelSize, bold, outlineWidth, &outline))
        outline = {};
    if (rendered) {
        const TextLayers layers =
            ComposeTextLayers(fill, outline, outlineWidth, glm::vec2(shadow) / 64.0f);
        // A fill width above zero is what marks an entry as a success. Blank text has one but
        // covers no pixel, so it is returned with texture 0 and size 0, which callers must expect.
        image.fillSize = fill.size;
        image.origin = layers.offset;
        image.size = layers.size;
        if (layers.size.x > 0) image.texture = UploadLayers(layers);
    } else {
        // Remember the failure so a bad string is not retried (and logged) every frame.
        Log::Warning("cannot render text \"" + s + "\": " + TTF_GetError());
    }
    image.lastUsedFrame = frame_;
    auto [it, inserted] = images_.emplace(std::move(key), image);
    return it->second.fillSize.x > 0 ? &it->second : nullptr;
}

// Uses the font without an outline, the same one Get renders the fill with, and opens and caches
// it if needed. A failure gives a zero size.
glm::ivec2 TextCache::Measure(std::string_view text, int pixelSize, bool bold) {
    if (!ready_ || text.empty()) return {0, 0};
    TTF_Font* font = Font(std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize), bold, 0);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h) != 0) return {0, 0};
    return {w, h};
}

void TextCache::EndFrame(int maxIdleFrames) {
    ++frame_;
    for (auto it = images_.begin(); it != images_.end();) {
        // With a limit of 120, an image last used in frame 10 survives frame 130 and is freed when
        // the counter reaches 131.
        if (frame_ - it->second.lastUsedFrame > maxIdleFrames) {
            FreeImage(it->second);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextCache::Clear() {
    for (auto& [key, image] : images_)
        FreeImage(image);
    images_.clear();
    // Fonts have to be closed before TTF_Quit, which shuts down the library they belong to.
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ready_ && TTF_WasInit()) TTF_Quit();
    // Get and Measure return nothing from here on until Init succeeds again.
    ready_ = false;
}

} // namespace engine
