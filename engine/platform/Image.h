#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Decoded RGBA8 pixels, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // Decodes a PNG/JPEG/... file. On failure returns false and describes why in *error.
    bool loadFile(const std::string& fullPath, std::string* error);
    // Reads only the size from a PNG's header (no pixels: `pixels` stays empty); other
    // formats are decoded in full. Same failures as loadFile for a file that is no picture.
    bool loadSize(const std::string& fullPath, std::string* error);
};

}  // namespace eng
