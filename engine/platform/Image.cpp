#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>

namespace eng {

namespace {

enum class PngRead { Ok, NotPng, Broken };

struct PngHeader {
    uint32_t width = 0, height = 0;
    bool opaque = false;
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The signature, IHDR, and the chunk headers up to the first IDAT: whether the picture can be
// transparent is its colour type (grey+alpha, RGBA) or a tRNS chunk, which comes before IDAT.
// Chunk data is skipped, not read.
PngRead readPngHeader(const std::string& path, PngHeader* out, std::string* error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the file";
        return PngRead::Broken;
    }
    // Signature, then IHDR: length 13, "IHDR", width, height, bit depth, colour type, ..., CRC.
    uint8_t head[33] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() < 24 || std::memcmp(head, kSignature, 8) != 0) return PngRead::NotPng;
    const uint32_t w = be32(head + 16), h = be32(head + 20);
    if (in.gcount() < static_cast<std::streamsize>(sizeof head) || be32(head + 8) != 13 ||
        std::memcmp(head + 12, "IHDR", 4) != 0 || w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) {
        if (error) *error = "broken PNG header";
        return PngRead::Broken;
    }
    const uint8_t colourType = head[25];
    if (colourType != 0 && colourType != 2 && colourType != 3 && colourType != 4 && colourType != 6) {
        if (error) *error = "broken PNG header (colour type " + std::to_string(colourType) + ")";
        return PngRead::Broken;
    }
    bool transparency = colourType == 4 || colourType == 6;
    for (;;) {
        uint8_t chunk[8];
        in.read(reinterpret_cast<char*>(chunk), sizeof chunk);
        if (in.gcount() < static_cast<std::streamsize>(sizeof chunk) || be32(chunk) > 0x7fffffff) {
            if (error) *error = "PNG cut short before its image data";
            return PngRead::Broken;
        }
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) break;
        if (std::memcmp(chunk + 4, "tRNS", 4) == 0) transparency = true;
        in.seekg(std::streamoff(be32(chunk)) + 4, std::ios::cur);  // data and CRC
    }
    out->width = w;
    out->height = h;
    out->opaque = !transparency;
    return PngRead::Ok;
}

// For pictures that are no PNG: what the decoder made of them.
bool surfaceOpaque(const SDL_Surface* surface) {
    const SDL_PixelFormat* format = surface->format;
    if (SDL_ISPIXELFORMAT_ALPHA(format->format) || SDL_HasColorKey(const_cast<SDL_Surface*>(surface))) return false;
    if (format->palette)
        for (int i = 0; i < format->palette->ncolors; ++i)
            if (format->palette->colors[i].a != 255) return false;
    return true;
}

}  // namespace

bool Image::loadFile(const std::string& fullPath, std::string* error, bool rgbWhenOpaque) {
    PngHeader header;
    const PngRead png = rgbWhenOpaque ? readPngHeader(fullPath, &header, nullptr) : PngRead::NotPng;
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    // A PNG is judged by its header, as loadSize judges it, so that both give one format.
    const bool rgb = rgbWhenOpaque && (png == PngRead::Ok ? header.opaque : surfaceOpaque(loaded));
    format = rgb ? PixelFormat::Rgb8 : PixelFormat::Rgba8;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, rgb ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        if (error) *error = SDL_GetError();
        return false;
    }
    width = converted->w;
    height = converted->h;
    const size_t row = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel(format));
    pixels.resize(row * static_cast<size_t>(height));
    SDL_LockSurface(converted);
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * row],
                    static_cast<const uint8_t*>(converted->pixels) + static_cast<ptrdiff_t>(y) * converted->pitch, row);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool Image::loadSize(const std::string& fullPath, std::string* error) {
    PngHeader header;
    switch (readPngHeader(fullPath, &header, error)) {
        case PngRead::NotPng: return loadFile(fullPath, error, true);  // let the decoder judge it
        case PngRead::Broken: return false;
        case PngRead::Ok: break;
    }
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    format = header.opaque ? PixelFormat::Rgb8 : PixelFormat::Rgba8;
    pixels.clear();
    return true;
}

}  // namespace eng
