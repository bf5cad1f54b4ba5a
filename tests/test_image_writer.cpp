#include "render/ImageWriter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

std::string outputDir() {
    std::string dir = std::string(HANGETS_TEST_OUTPUT_DIR) + "/image_writer";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ImageWriter, PngRoundTripKeepsRowOrderAndAlpha) {
    // 3x2: every pixel different, alpha included, so a swapped channel or a
    // flipped row shows.
    const std::vector<uint8_t> px = {
        255, 0,   0,   255, 0,   255, 0,   255, 0,  0,  255, 255,  // top row
        10,  20,  30,  40,  200, 100, 50,  128, 1,  2,  3,   0,    // bottom row
    };
    const std::string path = outputDir() + "/roundtrip.png";
    std::string error;
    ASSERT_TRUE(eng::writePng(path, 3, 2, px, &error)) << error;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 3);
    ASSERT_EQ(rgba->h, 2);
    for (int y = 0; y < 2; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int i = 0; i < 12; ++i) {
            if (px[size_t(y * 12 + i)] == 0 && i % 4 != 3 && px[size_t(y * 12 + (i / 4) * 4 + 3)] == 0)
                continue;  // colour of a fully transparent pixel may be dropped
            EXPECT_EQ(row[i], px[size_t(y * 12 + i)]) << "row " << y << " byte " << i;
        }
    }
    SDL_FreeSurface(rgba);
}

TEST(ImageWriter, FailuresSayWhichFileAndWhy) {
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    std::string error;
    const std::string missing = outputDir() + "/no/such/dir/x.png";
    EXPECT_FALSE(eng::writePng(missing, 4, 4, px, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(outputDir() + "/no")) << "must not create directories";

    error.clear();
    EXPECT_FALSE(eng::writePng(outputDir() + "/short.png", 5, 4, px, &error));
    EXPECT_NE(error.find("bytes"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(eng::writePng(outputDir() + "/zero.png", 0, 4, px, &error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(eng::writePng("", 4, 4, px, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
