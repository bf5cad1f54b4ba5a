#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Saves RGBA8 pixels (rows top to bottom, 4 bytes a pixel, no padding) as a PNG.
// The directory must exist. False with a message naming the file on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopToBottom,
              std::string* error);

}  // namespace eng
