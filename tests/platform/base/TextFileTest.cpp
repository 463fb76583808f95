// Reading text files and parsing JSON without exceptions, and the short,
// printable excerpts that error messages quote.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/base/TextFile.h"
#include "support/TempDir.h"

namespace {

TEST(TextFile, ReadsFilesAndSaysPlainlyWhyNot) {
    test::TempDir dir;
    std::ofstream(dir.File("a.json"), std::ios::binary) << std::string("{\"a\":\0}", 7);
    std::filesystem::create_directory(dir.File("folder.json"));
    std::string text, why;
    ASSERT_TRUE(tb::ReadTextFile(dir.File("a.json"), text, why)) << why;
    EXPECT_EQ(text.size(), 7u) << "an embedded NUL does not end the text";
    EXPECT_FALSE(tb::ReadTextFile(dir.File("none.json"), text, why));
    EXPECT_EQ(why, "cannot be read: no such file");
    EXPECT_FALSE(tb::ReadTextFile(dir.File("folder.json"), text, why));
    EXPECT_EQ(why, "cannot be read: it is a folder, not a file");
}

TEST(TextFile, ParsesOrExplainsWithoutThrowing) {
    struct Case {
        std::string text;
        bool ok;
        const char* why;  // start of the reason
    };
    const Case cases[] = {
        {R"({"a":[1,2,{"b":"[[[[{{{{"}]})", true, ""},  // brackets inside strings do not count
        {std::string(64, '[') + std::string(64, ']'), true, ""},
        {std::string(65, '[') + std::string(65, ']'), false, "nested deeper than 64 levels"},
        {"[1e400]", false, "a number is out of range (number overflow parsing '1e400')"},
        {"[-1e400]", false, "a number is out of range"},
        {"{\"a\":", false, "not valid JSON: parse error at line 1, column 6"},
        {"", false, "not valid JSON"},
        {"[\"" + std::string(10000, 'z'), false, "not valid JSON"},
    };
    for (const Case& c : cases) {
        nlohmann::json j;
        std::string why;
        EXPECT_EQ(tb::ParseJsonText(c.text, j, why), c.ok) << c.text.substr(0, 40) << ": " << why;
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_LT(why.size(), 250u) << "a reason quotes only an excerpt";
    }
}

TEST(TextFile, ExcerptsArePrintableShortAndKeepWholeCharacters) {
    EXPECT_EQ(tb::Printable(std::string("a\0b\n\x01\\", 6)), "a\\0b\\n\\x01\\\\");
    EXPECT_EQ(tb::Excerpt("short"), "short");
    EXPECT_EQ(tb::Excerpt(std::string(100, 'a'), 10), "aaaaaaaaaa...");
    // "é" is two bytes: a cut in its middle backs up to before it.
    EXPECT_EQ(tb::Excerpt("abcdefghi\xc3\xa9xyz", 10), "abcdefghi...");
    // Invalid UTF-8 in a value does not make the excerpt throw.
    EXPECT_EQ(tb::JsonExcerpt(nlohmann::json(std::string("\xff"))), "\"\xef\xbf\xbd\"");
}

}  // namespace
