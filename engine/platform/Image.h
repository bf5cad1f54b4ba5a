#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

namespace eng {

// Decoded pixels, rows top to bottom without padding: RGBA8, or RGB8 for a picture that can
// hold no transparency when the loader is asked to keep it so (`format` says which).
struct Image {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    std::vector<uint8_t> pixels;

    // Decodes a PNG/JPEG/... file. With `rgbWhenOpaque`, a picture without transparency (a PNG
    // whose colour type has no alpha and that has no tRNS chunk; a format without alpha) comes as
    // RGB8. On failure returns false and describes why in *error.
    bool loadFile(const std::string& fullPath, std::string* error, bool rgbWhenOpaque = false);
    // Reads only the size and the format loadFile(..., true) would give from a PNG's header
    // chunks (no pixels: `pixels` stays empty); other formats are decoded in full. Same
    // failures as loadFile for a file that is no picture.
    bool loadSize(const std::string& fullPath, std::string* error);
};

}  // namespace eng
