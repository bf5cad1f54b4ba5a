#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>

namespace eng {

bool Image::loadFile(const std::string& fullPath, std::string* error) {
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    width = rgba->w;
    height = rgba->h;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(width) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool Image::loadSize(const std::string& fullPath, std::string* error) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width and height big-endian.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[24] = {};
    {
        std::ifstream in(fullPath, std::ios::binary);
        if (!in) {
            if (error) *error = "cannot open the file";
            return false;
        }
        in.read(reinterpret_cast<char*>(head), sizeof head);
        if (in.gcount() < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, kSignature, 8) != 0)
            return loadFile(fullPath, error);  // not a PNG: let the decoder judge it
    }
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
               uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (std::memcmp(head + 12, "IHDR", 4) != 0 || w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) {
        if (error) *error = "broken PNG header";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    pixels.clear();
    return true;
}

}  // namespace eng
