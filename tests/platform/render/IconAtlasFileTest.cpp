// The icon atlas file the build writes and the game reads: a round trip
// keeps every cell and pixel, and any file that is not exactly one made
// from the same inputs is refused with the reason, leaving the atlas alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render/IconAtlas.h"
#include "support/TempDir.h"

namespace {

// Writes a tiny atlas to a temporary folder and reads it back, then feeds the reader altered
// copies of a good file. The fingerprint given on writing must be given again on reading, which
// ties a file to its inputs. Each refusal is checked three ways: the call fails, the reason
// contains the expected words and the caller's atlas keeps its old content.
tb::IconAtlas SmallAtlas() {
    tb::IconAtlas a;
    a.width = 4;
    a.height = 2;
    a.cellSize = 2;
    a.cells["coin"] = {{0.0f, 0.0f}, {0.5f, 1.0f}};
    a.cells["hen"] = {{0.5f, 0.0f}, {1.0f, 1.0f}};
    // Four bytes per pixel make 32 values from 0 to 217, all different, so a shifted or swapped
    // byte shows up in the comparison.
    for (int i = 0; i < a.width * a.height * 4; ++i) a.pixels.push_back(static_cast<uint8_t>(i * 7));
    return a;
}

TEST(IconAtlasFile, RoundTripKeepsCellsAndPixels) {
    test::TempDir dir;
    // Nothing here creates the icons folder, so the write has to do it.
    const auto file = dir.Path() / "icons" / "atlas.bin";
    std::string error;
    ASSERT_TRUE(tb::WriteIconAtlasFile(file, SmallAtlas(), 42, error)) << error;
    tb::IconAtlas read;
    std::string why;
    ASSERT_TRUE(tb::ReadIconAtlasFile(file, 42, read, why)) << why;
    const tb::IconAtlas want = SmallAtlas();
    EXPECT_EQ(read.width, want.width);
    EXPECT_EQ(read.height, want.height);
    EXPECT_EQ(read.cellSize, want.cellSize);
    EXPECT_EQ(read.pixels, want.pixels);
    ASSERT_EQ(read.cells.size(), 2u);
    EXPECT_FLOAT_EQ(read.Find("hen")->min.x, 0.5f);
    EXPECT_EQ(read.texture, 0u) << "reading makes no texture";
    // No partial file may stay behind once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

TEST(IconAtlasFile, RefusesAnythingButAWholeFileOfTheSameInputs) {
    test::TempDir dir;
    const auto good = dir.Path() / "good.bin";
    std::string error;
    ASSERT_TRUE(tb::WriteIconAtlasFile(good, SmallAtlas(), 42, error)) << error;
    std::ifstream in(good, std::ios::binary);
    // Stream buffer iterators copy the raw bytes, whitespace included. The extra parentheses keep
    // the line from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::string content;
        uint64_t fingerprint;
        const char* reason;
    };
    // Each case changes one thing about the good file. The foreign header replaces exactly 5
    // bytes, so the length stays right and only the start is wrong; the damaged size overwrites
    // bytes 16 to 19.
    const Case cases[] = {
        {"made from other inputs", bytes, 43, "other models"},
        {"empty (the build had no GL)", "", 42, "not an icon atlas"},
        {"another kind of file", "PNG\r\n" + bytes.substr(5), 42, "not an icon atlas"},
        {"pixels cut short", bytes.substr(0, bytes.size() - 3), 42, "cut short"},
        {"bytes after the pixels", bytes + "x", 42, "cut short"},
        {"a damaged size", bytes.substr(0, 16) + std::string(4, '\xff') + bytes.substr(20), 42, "damaged header"},
    };
    for (const Case& c : cases) {
        const auto file = dir.Path() / "case.bin";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        tb::IconAtlas atlas;
        // A marker value that shows whether a refused read has touched the atlas.
        atlas.width = 99;
        std::string why;
        EXPECT_FALSE(tb::ReadIconAtlasFile(file, c.fingerprint, atlas, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(atlas.width, 99) << c.what << ": the atlas is left alone";
    }
    tb::IconAtlas atlas;
    std::string why;
    EXPECT_FALSE(tb::ReadIconAtlasFile(dir.Path() / "missing.bin", 42, atlas, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos);
    tb::IconAtlas empty;
    EXPECT_FALSE(tb::WriteIconAtlasFile(dir.Path() / "none.bin", empty, 1, error)) << "no pixels, no file";
}

}  // namespace
