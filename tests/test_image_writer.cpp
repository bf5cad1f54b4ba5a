/*
 * Checks PNG writing and picture reading on real files in one shared output directory, where the
 * tests keep apart by using different file names. What writePng produces is read back through
 * SDL_image, so the writer is not judged by its own reader. The size and format tests go the other
 * way: files from writePng, from SDL or built byte by byte in writeRawPng are given to eng::Image,
 * and the quick loadSize is held against the full loadFile. Failures are expected as a false
 * result with a text in the error string.
 */
#include "render/ImageWriter.h"

#include "base/Crc32.h"
#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// An existing directory is fine, so each test may call this. Files from an earlier run stay and
// are overwritten. If the directory cannot be made, the exception fails the test.
std::string outputDir() {
    std::string dir = std::string(HANGETS_TEST_OUTPUT_DIR) + "/image_writer";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ImageWriter, PngRoundTripKeepsRowOrderAndAlpha) {
    // 3x2: every pixel different, alpha included, so a swapped channel or a
    // flipped row shows.
    const std::vector<uint8_t> px = {
        255, 0,  0,  255, 0,   255, 0,  255, 0, 0, 255, 255,  // top row
        10,  20, 30, 40,  200, 100, 50, 128, 1, 2, 3,   0,    // bottom row
    };
    const std::string path = outputDir() + "/roundtrip.png";
    std::string error;
    ASSERT_TRUE(eng::writePng(path, 3, 2, px, &error)) << error;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader may pick any pixel format. RGBA32 means the bytes R, G, B, A in memory on every
    // machine, which is the layout of px.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the next check, so a failed conversion does not leak the loaded surface.
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    // The size has to be right before the loop, which reads two rows of 12 bytes from the surface.
    ASSERT_EQ(rgba->w, 3);
    ASSERT_EQ(rgba->h, 2);
    for (int y = 0; y < 2; ++y) {
        // Rows are stepped by the surface's pitch, which may be larger than the 12 bytes of
        // pixels.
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
    // 64 bytes: exactly one 4x4 RGBA picture.
    const std::vector<uint8_t> px(4 * 4 * 4, 255);
    std::string error;
    const std::string missing = outputDir() + "/no/such/dir/x.png";
    EXPECT_FALSE(eng::writePng(missing, 4, 4, px, &error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(outputDir() + "/no")) << "must not create directories";

    // Cleared before each try, so that an old message cannot satisfy the next check.
    error.clear();
    // 5x4 needs 80 bytes and 64 are given; the writer must notice instead of reading past the end.
    EXPECT_FALSE(eng::writePng(outputDir() + "/short.png", 5, 4, px, &error));
    EXPECT_NE(error.find("bytes"), std::string::npos) << error;
    error.clear();
    // Here the buffer is large enough, so it is the zero width that has to be refused.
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
    // Width and height differ, so swapping them would show.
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
    // The same Image object is used again: the 37x11 of the PNG must be replaced by 5x3. A BMP has
    // no PNG header, so this takes the decoding path.
    ASSERT_TRUE(image.loadSize(dir + "/size.bmp", &error)) << error;
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);

    // a PNG signature followed by garbage, a file cut short, and no file at all
    const std::string broken[] = {std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, 'x'),
                                  std::string("\x89PNG\r\n\x1a\n", 8)};
    // The first text is 24 bytes long, just enough to reach the end of the place where width and
    // height stand in a PNG, so checking the length is not sufficient. The second ends right after
    // the signature.
    for (const std::string& bytes : broken) {
        FILE* f = std::fopen((dir + "/broken.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closed before loading, so all bytes are on disk when the reader opens the file.
        std::fclose(f);
        error.clear();
        EXPECT_FALSE(image.loadSize(dir + "/broken.png", &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
    error.clear();
    EXPECT_FALSE(image.loadSize(dir + "/absent.png", &error));
    EXPECT_FALSE(error.empty());
}

// A PNG of any colour type, 8 bits a sample, written by hand (one stored deflate block) so that
// each kind the decoder and the header reader must agree on can be made.
void writeRawPng(const std::string& path, int w, int h, uint8_t colourType, const std::vector<uint8_t>& samples,
                 const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& trns = {}) {
    std::string file("\x89PNG\r\n\x1a\n", 8);
    // PNG numbers have the highest byte first: 37 is written as 0, 0, 0, 37.
    auto put32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
    };
    // The length counts the data alone, while the checksum covers the four type letters and the
    // data. A decoder refuses the chunk if the two are mixed up.
    auto chunk = [&](const char* type, const std::string& data) {
        put32(file, uint32_t(data.size()));
        const std::string body = type + data;
        file += body;
        put32(file, eng::crc32(0, body.data(), body.size()));
    };
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Sample depth 8 and the colour type, then the standard compression, the standard filter set
    // and no interlacing. With width and height this makes the 13 bytes the header must have.
    ihdr += std::string{char(8), char(colourType), 0, 0, 0};
    chunk("IHDR", ihdr);
    // PNG wants the palette before the transparency and both before the image data. Empty ones are
    // left out, since the mere presence of tRNS changes the expected format.
    if (!palette.empty()) chunk("PLTE", std::string(palette.begin(), palette.end()));
    if (!trns.empty()) chunk("tRNS", std::string(trns.begin(), trns.end()));
    // The row length follows from the samples: 18 bytes of RGB over 2 rows give 9. So h must not
    // be zero and must divide the sample count evenly.
    const size_t row = samples.size() / size_t(h);
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        raw.append(samples.begin() + long(size_t(y) * row), samples.begin() + long(size_t(y + 1) * row));
    }
    // Taken over the uncompressed bytes, the filter byte of each row included.
    uint32_t a = 1, b = 0;  // Adler-32
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Two bytes of zlib header, then the start of a block marked as last and stored without
    // compression.
    std::string zlib{char(0x78), char(0x01), char(0x01)};
    const auto len = uint16_t(raw.size());
    // The length and its complement, lowest byte first, unlike the rest of the PNG. For the 3x2
    // RGB picture raw has 2 * (1 + 9) = 20 bytes, giving 14 00 EB FF in hex. The field has 16
    // bits, so raw must stay below 65536 bytes.
    zlib += std::string{char(len & 0xff), char(len >> 8), char(~len & 0xff), char((~len >> 8) & 0xff)};
    zlib += raw;
    put32(zlib, (b << 16) | a);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << file;
}

// Pictures that can hold no transparency become RGB (3 bytes a pixel) textures: the header
// reader (headless) and the decoder (GL) must say the same of every kind of PNG, and the
// decoded RGB rows (9 bytes, not a multiple of 4) must keep their pixels.
TEST(ImageFormat, OpaquePicturesComeAsRgbAndTheHeaderAgreesWithTheDecoder) {
    struct Case {
        const char* name;
        uint8_t colourType;
        std::vector<uint8_t> samples;  // 3x2
        std::vector<uint8_t> palette, trns;
        // The format expected when RGB is allowed, from the header and from the decoder alike.
        eng::PixelFormat format;
    };
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 200, 100, 50, 1, 2, 3};
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < rgb.size(); i += 3) rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    const std::vector<uint8_t> grey = {0, 50, 100, 150, 200, 250};
    const std::vector<uint8_t> greyAlpha = {0, 255, 50, 255, 100, 0, 150, 255, 200, 255, 250, 255};
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 4, 5};
    const std::vector<uint8_t> palette = rgb;  // six colours, index i is pixel i
    // What tRNS holds depends on the colour type. For RGB it names one colour with two bytes a
    // sample, here 255, 0, 0, the first pixel; for grey it names one level, here 50, the second
    // pixel. For a palette it lists alphas from index 0 on, so index 1 becomes half transparent
    // and the unlisted ones stay opaque.
    const Case cases[] = {
        {"rgb", 2, rgb, {}, {}, eng::PixelFormat::Rgb8},
        {"rgb_trns", 2, rgb, {}, {0, 255, 0, 0, 0, 0}, eng::PixelFormat::Rgba8},
        {"rgba_all_opaque", 6, rgba, {}, {}, eng::PixelFormat::Rgba8},  // the colour type decides
        {"grey", 0, grey, {}, {}, eng::PixelFormat::Rgb8},
        {"grey_trns", 0, grey, {}, {0, 50}, eng::PixelFormat::Rgba8},
        {"grey_alpha", 4, greyAlpha, {}, {}, eng::PixelFormat::Rgba8},
        {"palette", 3, indices, palette, {}, eng::PixelFormat::Rgb8},
        {"palette_trns", 3, indices, palette, {255, 128}, eng::PixelFormat::Rgba8},
    };
    const std::string dir = outputDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/format_" + c.name + ".png";
        writeRawPng(path, 3, 2, c.colourType, c.samples, c.palette, c.trns);
        std::string error;
        eng::Image header, decoded, rgbaOnly;
        ASSERT_TRUE(header.loadSize(path, &error)) << error;
        // The last argument allows RGB for opaque pictures; the call below leaves it out and must
        // get RGBA.
        ASSERT_TRUE(decoded.loadFile(path, &error, true)) << error;
        ASSERT_TRUE(rgbaOnly.loadFile(path, &error)) << error;
        EXPECT_EQ(int(header.format), int(c.format));
        EXPECT_EQ(int(decoded.format), int(c.format));
        EXPECT_EQ(int(rgbaOnly.format), int(eng::PixelFormat::Rgba8)) << "RGBA unless asked otherwise";
        EXPECT_EQ(decoded.width, 3);
        EXPECT_EQ(decoded.height, 2);
        // 18 bytes for RGB and 24 for RGBA, so rows must be packed without padding.
        EXPECT_EQ(decoded.pixels.size(), size_t(3 * 2 * eng::bytesPerPixel(c.format)));
        EXPECT_EQ(rgbaOnly.pixels.size(), size_t(3 * 2 * 4));
        // The grey pictures hold other values, so these comparisons with rgb are for the RGB and
        // palette kinds.
        if (c.colourType == 2 || c.colourType == 3) {
            if (c.format == eng::PixelFormat::Rgb8) {
                EXPECT_EQ(decoded.pixels, rgb);
            }
            // Alpha is left out because tRNS changes it for some pixels. The colour must survive
            // even so: the first pixel of rgb_trns is transparent and is still expected to be 255,
            // 0, 0.
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(std::vector<uint8_t>(rgbaOnly.pixels.begin() + long(i * 4),
                                               rgbaOnly.pixels.begin() + long(i * 4 + 3)),
                          std::vector<uint8_t>(rgb.begin() + long(i * 3), rgb.begin() + long(i * 3 + 3)))
                    << "pixel " << i;
        }
    }
    // A PNG cut short before its image data is broken.
    std::ifstream in(dir + "/format_rgb_trns.png", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The 10 bytes before the letters are the IDAT length (4), the tRNS checksum (4) and the last
    // 2 bytes of the tRNS data. The size header is therefore whole, and loadSize must read on past
    // it to notice the damage.
    std::ofstream(dir + "/format_cut.png", std::ios::binary) << bytes.substr(0, idat - 10);
    eng::Image cut;
    std::string error;
    EXPECT_FALSE(cut.loadSize(dir + "/format_cut.png", &error));
    EXPECT_NE(error.find("PNG"), std::string::npos) << error;
}

}  // namespace
