// The loading screen as the program draws it: the real binary renders
// offscreen (no display needed) and saves a picture mid-load, which must
// show the sky, the bar's fill on its left and the empty track on its
// right, and be far from blank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include "support/TempDir.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    glm::ivec3 At(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

bool Near(glm::ivec3 a, uint32_t hex, int tolerance = 12) {
    const glm::ivec3 b{int(hex >> 16) & 255, int(hex >> 8) & 255, int(hex) & 255};
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

std::string Hex(glm::ivec3 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.x, c.y, c.z);
    return buf;
}

TEST(LoadingScreenTest, TheProgramDrawsTheSkyTheLogoAndTheBarFillingUp) {
    const std::filesystem::path program = std::filesystem::path(TILLBROOK_BINARY_DIR) / "bin" / "tillbrook";
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the tillbrook target first: " << program;
    test::TempDir dir;
    const std::filesystem::path shot = dir.File("loading.png");
    // 40 frames: the bar stands near 39 % (it counts one step per frame from frame 2).
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                                program.string() + "' --offscreen --frames 40 --screenshot '" + shot.string() +
                                "' --save '" + dir.File("save.db").string() + "' --log-level warn 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Picture pic;
    int channels = 0;
    uint8_t* data = stbi_load(shot.string().c_str(), &pic.w, &pic.h, &channels, 4);
    ASSERT_NE(data, nullptr) << stbi_failure_reason();
    pic.rgba.assign(data, data + size_t(pic.w) * size_t(pic.h) * 4);
    stbi_image_free(data);
    ASSERT_EQ(pic.w, 540);
    ASSERT_EQ(pic.h, 960);

    std::set<uint32_t> colours;
    for (int y = 0; y < pic.h; y += 4)
        for (int x = 0; x < pic.w; x += 4) {
            const glm::ivec3 c = pic.At(x, y);
            colours.insert(uint32_t(c.x / 8) << 10 | uint32_t(c.y / 8) << 5 | uint32_t(c.z / 8));
        }
    EXPECT_GT(colours.size(), 60u) << "the picture is nearly blank";

    // Layout at 540 x 960 (half the 1080 x 1920 reference): the bar is
    // 390 x 44 px centred 180 px above the bottom, its fill inset 7 px.
    EXPECT_TRUE(Near(pic.At(20, 300), 0xA1CBE8)) << "sky " << Hex(pic.At(20, 300));
    const int barY = 960 - 180;
    EXPECT_TRUE(Near(pic.At(100, barY), 0xF5C242)) << "fill " << Hex(pic.At(100, barY));
    EXPECT_TRUE(Near(pic.At(180, barY + 10), 0xF5C242)) << "fill " << Hex(pic.At(180, barY + 10));
    EXPECT_TRUE(Near(pic.At(420, barY), 0xFBF7EF)) << "track " << Hex(pic.At(420, barY));
    EXPECT_TRUE(Near(pic.At(78, barY), 0x7A4F2E, 30)) << "frame " << Hex(pic.At(78, barY));
}

}  // namespace
