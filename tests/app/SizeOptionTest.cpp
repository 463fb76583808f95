// The --size option: any window or picture shape can be asked for, and a
// bad one is refused with a clear reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Builds an argv as main would get it, with the program name first. The pointers lead into args,
// so they are taken only after the insert, which may move the strings, and they last until this
// call returns.
bool Parse(std::vector<std::string> args, Options& out, std::string& error) {
    args.insert(args.begin(), "tillbrook");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(int(argv.size()), argv.data(), out, error);
}

TEST(SizeOptionTest, TakesWidthByHeightForAWindowOrAnOffscreenPicture) {
    struct Case {
        std::vector<std::string> args;
        int width, height;
    } cases[] = {
        {{"--size", "1080x2340"}, 1080, 2340},
        {{"--offscreen", "--size", "2560X1080", "--frames", "3", "--screenshot", "a.png"}, 2560, 1080},
        {{"--offscreen", "--script", "s.txt", "--size", "1536x2048"}, 1536, 2048},
        {{}, 0, 0},
    };
    // A capital X is accepted as well, and without the option both sizes stay 0.
    for (const Case& c : cases) {
        Options o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, o, error)) << error;
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
    }
}

TEST(SizeOptionTest, RefusesBadSizesAndSizesWithoutAPicture) {
    // The last two have a well-formed size but a mode that shows no picture. The others fail on
    // the size itself: missing, incomplete, zero, negative, too small, too large or spaced out.
    const std::vector<std::string> bad[] = {
        {"--size"}, {"--size", "1080"}, {"--size", "1080x"}, {"--size", "x1920"}, {"--size", "0x100"},
        {"--size", "1080x-5"}, {"--size", "10x10"}, {"--size", "99999x100"}, {"--size", "1080 x 1920"},
        {"--headless", "--size", "1080x1920"}, {"--control", "--size", "1080x1920"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args.back();
        EXPECT_NE(error.find("--size"), std::string::npos) << error;
    }
}

}  // namespace
