/*
 * Checks the size and pixel count, wraps the caller's pixels in an SDL surface and lets SDL_image
 * write the PNG.
 */
#include "render/ImageWriter.h"

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopToBottom,
              std::string* error) {
    // Returns false so that each check can fill in the message and leave in one statement; a null
    // error just drops the message.
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    if (path.empty()) {
        if (error) *error = "cannot write a PNG: no file name";
        return false;
    }
    if (width <= 0 || height <= 0)
        return fail("bad image size " + std::to_string(width) + "x" + std::to_string(height));
    // Keeps SDL from reading past the vector: a 2x2 picture must bring exactly 16 bytes.
    if (rgbaTopToBottom.size() != size_t(width) * size_t(height) * 4)
        return fail("expected " + std::to_string(size_t(width) * size_t(height) * 4) + " bytes of pixels, got " +
                    std::to_string(rgbaTopToBottom.size()));
    // The surface only borrows the pixels; IMG_SavePNG reads them and nothing writes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgbaTopToBottom.data()), width,
                                                              height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return fail(SDL_GetError());
    int rc = IMG_SavePNG(surface, path.c_str());
    // Freed before the result is looked at, so both outcomes release it. The pixels stay with the
    // caller.
    SDL_FreeSurface(surface);
    if (rc != 0) return fail(SDL_GetError());
    return true;
}

}  // namespace eng
