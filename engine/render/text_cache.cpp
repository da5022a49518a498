/*
 * Renders strings in white through SDL_ttf and keeps them as textures, one for the fill and a
 * separate one for the outline. Get looks up the clamped request and, on a miss, renders and
 * uploads both, storing failures as well. EndFrame advances the clock that entries are aged by,
 * and fonts are kept until Clear. Init must succeed first, and the GL context must be current
 * wherever textures are made or freed.
 */
#include "engine/render/text_cache.h"

#include "engine/io/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace engine {
namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;

// Uploads an SDL surface as an RGBA8 texture; the surface is converted to byte order R, G, B, A.
GLuint UploadSurface(SDL_Surface* surface, glm::ivec2* size) {
    // The format names its channels from the high byte down, which on a little-endian machine puts
    // R first in memory, as GL_RGBA with unsigned bytes expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    // Texture 0 tells the caller of the failure; size is left untouched.
    if (!rgba) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows may be padded. GL counts the row length in pixels, so the pitch in bytes is divided by
    // 4.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->pixels);
    // This is context-wide state; left set, it would skew later uploads that expect packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Without mipmaps the default minification filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    *size = {rgba->w, rgba->h};
    SDL_FreeSurface(rgba);
    return texture;
}

void FreeImage(TextImage& image) {
    if (image.fill) glDeleteTextures(1, &image.fill);
    if (image.outline) glDeleteTextures(1, &image.outline);
    image = {};
}

} // namespace

TextCache::~TextCache() {
    Clear();
}

bool TextCache::Init(const std::string& regularPath, const std::string& boldPath,
                     std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        *error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return false;
    }
    // Opens each file once so that a bad path is reported at start, before any text is drawn.
    for (const std::string* path : {&regularPath, &boldPath}) {
        TTF_Font* probe = TTF_OpenFont(path->c_str(), 16);
        if (!probe) {
            *error =
                "cannot open font '" + *path + "' (install fonts-dejavu-core): " + TTF_GetError();
            return false;
        }
        TTF_CloseFont(probe);
    }
    regularPath_ = regularPath;
    boldPath_ = boldPath;
    ready_ = true;
    return true;
}

// Outline width is a property of the font object, so each width needs its own. Null is cached for
// a font that would not open, and callers check for it.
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

// The result points into the map and stays valid while other strings are added, until EndFrame or
// Clear removes the entry.
const TextImage* TextCache::Get(std::string_view text, int pixelSize, bool bold, int outlineWidth) {
    if (!ready_ || text.empty()) return nullptr;
    // Values are clamped before they enter the key, so an outline of 15 and one of 10 at size 20
    // share one entry.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    outlineWidth = std::clamp(outlineWidth, 0, pixelSize / 2);
    Key key{std::string(text), pixelSize, bold, outlineWidth};
    if (auto it = images_.find(key); it != images_.end()) {
        it->second.lastUsedFrame = frame_;
        return it->second.fill ? &it->second : nullptr; // a remembered failure draws nothing
    }
    TextImage image;
    image.outlineWidth = outlineWidth;
    const SDL_Color white{255, 255, 255, 255};
    // Refers into key, which therefore may be moved only after the last use of s.
    const std::string& s = std::get<0>(key);
    if (TTF_Font* font = Font(pixelSize, bold, 0)) {
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), white)) {
            image.fill = UploadSurface(surface, &image.fillSize);
            SDL_FreeSurface(surface);
        }
    }
    // The outline is optional: if it fails, its texture stays 0 and the entry still counts as a
    // success, judged by the fill alone.
    if (image.fill && outlineWidth > 0) {
        if (TTF_Font* font = Font(pixelSize, bold, outlineWidth)) {
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), white)) {
                image.outline = UploadSurface(surface, &image.outlineSize);
                SDL_FreeSurface(surface);
            }
        }
    }
    if (!image.fill) {
        Log::Warning("cannot render text \"" + s + "\": " + TTF_GetError());
        FreeImage(image);
        // Remember the failure so a bad string is not retried (and logged) every frame.
    }
    // Set after FreeImage, which resets every field; otherwise a remembered failure would look
    // unused since frame 0 and could be dropped at once.
    image.lastUsedFrame = frame_;
    auto [it, inserted] = images_.emplace(std::move(key), image);
    return it->second.fill ? &it->second : nullptr;
}

// Measures with the font that Get uses for the fill, so the outline is not included.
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
        // An entry used in frame 10 with a limit of 120 goes when the counter reaches 131.
        if (frame_ - it->second.lastUsedFrame > maxIdleFrames) {
            FreeImage(it->second);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

// Fonts are closed before TTF_Quit, since they belong to the library it shuts down. Both maps end
// up empty, so a second call, such as the destructor's, finds nothing to free.
void TextCache::Clear() {
    for (auto& [key, image] : images_)
        FreeImage(image);
    images_.clear();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ready_ && TTF_WasInit()) TTF_Quit();
    ready_ = false;
}

} // namespace engine
