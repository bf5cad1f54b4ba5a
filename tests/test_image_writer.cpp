#include "render/ImageWriter.h"

#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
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


// Headless textures take their size from the PNG header alone; anything else is decoded.
TEST(ImageSize, ComesFromThePngHeaderWithoutPixelsAndBrokenFilesFail) {
    const std::string dir = outputDir();
    std::string error;
    const std::vector<uint8_t> px(size_t(37) * 11 * 4, 128);
    ASSERT_TRUE(eng::writePng(dir + "/size.png", 37, 11, px, &error)) << error;
    eng::Image image;
    ASSERT_TRUE(image.loadSize(dir + "/size.png", &error)) << error;
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 11);
    EXPECT_TRUE(image.pixels.empty());

    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(SDL_SaveBMP(bmp, (dir + "/size.bmp").c_str()), 0);
    SDL_FreeSurface(bmp);
    ASSERT_TRUE(image.loadSize(dir + "/size.bmp", &error)) << error;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);

    // a PNG signature followed by garbage, a file cut short, and no file at all
    const std::string broken[] = {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, 'x'),
                                  std::string("\x89PNG\r\n\x1a\n", 8)};
    for (const std::string& bytes : broken) {
        FILE* f = std::fopen((dir + "/broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        error.clear();
        EXPECT_FALSE(image.loadSize(dir + "/broken.png", &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
    error.clear();
    EXPECT_FALSE(image.loadSize(dir + "/absent.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
