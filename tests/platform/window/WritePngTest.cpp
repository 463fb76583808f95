// Screenshots are written row by row through zlib; a decoder must read back
// exactly the pixels that went in, and a failed write leaves no file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/window/Window.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

namespace fs = std::filesystem;

// Makes test pictures, writes them as PNG files and reads them back with stb_image, expecting the
// same bytes. Kind 0 is a gradient whose sums wrap at 256, kind 1 is noise that hardly compresses,
// and the remaining kind keeps one colour under an alpha checkerboard of 0 and 255. The random
// generator has a fixed seed, so each run writes the same pictures. A second test covers writes
// that must be refused with a message.
std::vector<uint8_t> MakeImage(int width, int height, int kind) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k) {
                switch (kind) {
                    case 0: p[k] = uint8_t(x * 3 + y * 5 + k * 60); break;  // smooth: up/average/Paeth rows
                    case 1: p[k] = uint8_t(rng()); break;                   // noise: several IDAT chunks
                    // Colour stays 200 even where alpha is 0, so a writer that blanked or
                    // premultiplied transparent pixels would fail.
                    default: p[k] = uint8_t(k == 3 ? (x + y) % 2 * 255 : 200); break;  // alpha checks
                }
            }
        }
    return px;
}

TEST(WritePng, DecodesToThePixelsWritten) {
    struct Case {
        int width, height, kind;
    };
    const Case cases[] = {{1, 1, 0}, {3, 2, 0}, {67, 41, 0}, {301, 257, 1}, {16, 9, 2}};
    const fs::path dir = fs::temp_directory_path() / "tb_write_png_test";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " kind " + std::to_string(c.kind));
        const std::vector<uint8_t> px = MakeImage(c.width, c.height, c.kind);
        // The folder sub is not made here, so WritePng has to create it; later cases then
        // overwrite the same file.
        const fs::path file = dir / "sub" / "shot.png";
        std::string error;
        ASSERT_TRUE(tb::WritePng(file, c.width, c.height, px.data(), error)) << error;
        int w = 0, h = 0, n = 0;
        stbi_uc* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        ASSERT_NE(back, nullptr) << stbi_failure_reason();
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // n is the channel count stored in the file, not the 4 asked for, so this shows that the
        // file itself carries alpha.
        EXPECT_EQ(n, 4);
        EXPECT_EQ(std::vector<uint8_t>(back, back + px.size()), px);
        stbi_image_free(back);
    }
    fs::remove_all(dir);
}

TEST(WritePng, RefusesWhatCannotBeWritten) {
    const std::vector<uint8_t> px(4 * 4 * 4, 128);
    std::string error;
    EXPECT_FALSE(tb::WritePng(fs::temp_directory_path() / "x.png", 0, 4, px.data(), error));
    EXPECT_EQ(error, "Empty image");

    // A folder where the file should go.
    const fs::path dir = fs::temp_directory_path() / "tb_write_png_folder";
    fs::create_directories(dir / "shot.png");
    error.clear();
    EXPECT_FALSE(tb::WritePng(dir / "shot.png", 4, 4, px.data(), error));
    EXPECT_NE(error.find("Could not write"), std::string::npos) << error;
    // The failed write must leave alone the folder that stood in its way.
    EXPECT_TRUE(fs::is_directory(dir / "shot.png"));
    fs::remove_all(dir);
}

}  // namespace
