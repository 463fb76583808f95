// PNG writing for the text tests (stb_image_write, kept static so it cannot
// clash with another library's copy).
#include "TextPicture.h"

#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace test {

bool WritePng(const tb::RgbaImage& image, const std::filesystem::path& path) {
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) !=
           0;
}

std::filesystem::path PreviewDir(const std::filesystem::path& fallback) {
    if (const char* dir = std::getenv("TILLBROOK_TEXT_PREVIEW_DIR"); dir && *dir) {
        std::filesystem::create_directories(dir);
        return dir;
    }
    return fallback;
}

}  // namespace test
