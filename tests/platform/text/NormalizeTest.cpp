// NFC normalisation and UTF-8 decoding: the Vietnamese mark combinations
// written by hand, then the Unicode conformance file when it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/text/Normalize.h"
#include "platform/text/Utf8.h"

namespace tb {
namespace {

// Compares NormalizeNfc, CanonicalCombiningClass and the UTF-8 functions with expected results.
// NfcCase pairs input code points with their composed form and a phrase printed on failure. The
// hand-written tables always run and need no outside data. The conformance test reads its cases
// through a bzcat pipe and skips itself when the data file or the tool is absent, so the tables
// are then the only coverage.
struct NfcCase {
    std::u32string input;
    std::u32string expected;
    const char* what;
};

TEST(Normalize, ComposesVietnameseAndLatinMarks) {
    // Marks are sorted by combining class before composing: in a + U+0302 (230) + U+0323 (220) the
    // dot moves first, a + U+0323 gives U+1EA1, and adding U+0302 gives U+1EAD. Precomposed input
    // such as U+00E2 + U+0323 must be decomposed first to reach the same result. For the Hangul
    // case, the first two jamo give U+AC00 and the final one adds 1, giving U+AC01.
    const NfcCase cases[] = {
        {U"a\u0323\u0302", U"\u1EAD", "a + dot below + circumflex"},
        {U"a\u0302\u0323", U"\u1EAD", "marks in the other order are reordered first"},
        {U"A\u0306\u0323", U"\u1EB6", "breve and dot below"},
        {U"u\u031B\u0303", U"\u1EEF", "horn and tilde"},
        {U"o\u031B\u0309", U"\u1EDF", "horn and hook above"},
        {U"O\u031B\u0301", U"\u1EDA", "horn and acute"},
        {U"E\u0302\u0300", U"\u1EC0", "circumflex and grave"},
        {U"e\u0302\u0303", U"\u1EC5", "circumflex and tilde"},
        {U"y\u0309", U"\u1EF7", "hook above"},
        {U"i\u0323", U"\u1ECB", "dot below"},
        {U"\u00E2\u0323", U"\u1EAD", "precomposed base plus a mark"},
        {U"\u1EA1\u0302", U"\u1EAD", "partly composed input"},
        {U"\u0111", U"\u0111", "d with stroke has no decomposition"},
        {U"e\u0301", U"\u00E9", "Latin-1"},
        {U"c\u030C", U"\u010D", "Latin Extended-A"},
        {U"Z\u0307", U"\u017B", "Latin Extended-A dot above"},
        {U"a\u0308\u0301", U"\u00E4\u0301", "no precomposed a with diaeresis and acute"},
        {U"q\u0323", U"q\u0323", "no precomposed q with dot below"},
        {U"\u212B", U"\u00C5", "singleton decomposition (angstrom sign)"},
        {U"\u0344", U"\u0308\u0301", "composition exclusion of a non-starter"},
        {U"\u1100\u1161\u11A8", U"\uAC01", "Hangul jamo compose"},
        {U"\u6536\u83B7", U"\u6536\u83B7", "Chinese is unchanged"},
        {U"\u0301a", U"\u0301a", "a leading mark has nothing to combine with"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeNfc(c.input), c.expected) << c.what;
}

TEST(Normalize, Utf8DecomposedVietnameseEqualsPrecomposed) {
    // "Nhiệm vụ hoàn thành" typed with combining marks.
    const std::string decomposed = "Nhie\xCC\xA3\xCC\x82m vu\xCC\xA3 hoa\xCC\x80n tha\xCC\x80nh";
    // CC A3 is U+0323 and CC 82 is U+0302, so e with both becomes U+1EC7, encoded as E1 BB 87.
    EXPECT_EQ(NormalizeNfc(decomposed), "Nhi\xE1\xBB\x87m v\xE1\xBB\xA5 ho\xC3\xA0n th\xC3\xA0nh");
    EXPECT_EQ(NormalizeNfc(std::string_view("Harvest")), "Harvest");
}

TEST(Normalize, CombiningClasses) {
    EXPECT_EQ(CanonicalCombiningClass('a'), 0);
    // Lower classes sort first, so a horn (216) precedes a dot below (220), which precedes a
    // circumflex (230). Class 0 marks a starter, which is never reordered.
    EXPECT_EQ(CanonicalCombiningClass(0x0323), 220);
    EXPECT_EQ(CanonicalCombiningClass(0x0302), 230);
    EXPECT_EQ(CanonicalCombiningClass(0x031B), 216);
    EXPECT_EQ(CanonicalCombiningClass(0x4E00), 0);
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    // A malformed sequence gives one U+FFFD, not one per byte: the four bytes F4 90 80 80 yield a
    // single character. Literals are split after a hex escape because "\x80b" would take the b as
    // another hex digit.
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"a\x80"
         "b",
         U"a\uFFFDb"},                    // stray continuation byte
        {"\xC0\xAF", U"\uFFFD"},          // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD"},      // surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
        {"\xE6\x94", U"\uFFFD"},          // truncated at the end
        {"\xE6\x94"
         "A",
         U"\uFFFD"
         "A"},                                // truncated before a letter
        {"\xF0\x9F\x8C\xBE", U"\U0001F33E"},  // four bytes
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << "bytes: " << c.bytes.size();
    // Covers encodings of one, three and four bytes.
    const std::u32string round = U"Thu ho\u1EA1ch \u6536\u83B7 \uF005 \U0001F33E";
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(round)), round);
}

// The Unicode conformance cases (NormalizationTest.txt of unicode-data):
// for every line, c2 == NFC(c1) == NFC(c2) == NFC(c3) and c4 == NFC(c4) == NFC(c5).
TEST(Normalize, UnicodeConformance) {
    const char* path = "/usr/share/unicode/NormalizationTest.txt.bz2";
    // Both files are probed first because popen starts a shell and can succeed even when the
    // command does not exist.
    for (const char* needed : {path, "/usr/bin/bzcat"}) {
        if (std::FILE* f = std::fopen(needed, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << needed << " is not installed (packages unicode-data and bzip2)";
        }
    }
    // pclose as the deleter closes the pipe on every way out of the test; unique_ptr does not call
    // it for a null pointer.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(popen((std::string("bzcat ") + path).c_str(), "r"),
                                                       pclose);
    if (!in) GTEST_SKIP() << "bzcat is not available";
    // Turns a field of space-separated hex numbers into code points: "0061 0323" becomes a
    // followed by U+0323.
    auto parse = [](const std::string& field) {
        std::u32string out;
        std::istringstream s(field);
        std::string hex;
        while (s >> hex) out.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
        return out;
    };
    char buf[1024];
    int checked = 0, failures = 0;
    while (std::fgets(buf, sizeof buf, in.get())) {
        std::string line(buf);
        // Lines starting with # are comments and those starting with @ are part headings.
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::u32string c[5];
        size_t pos = 0;
        // Every column ends with a semicolon; when one is missing, the remaining columns stay
        // empty.
        for (auto& col : c) {
            size_t semi = line.find(';', pos);
            if (semi == std::string::npos) break;
            col = parse(line.substr(pos, semi - pos));
            pos = semi + 1;
        }
        // Drops lines without five filled columns, such as a blank line, which still holds its
        // newline and so passes the empty check above.
        if (c[4].empty()) continue;
        ++checked;
        bool ok = NormalizeNfc(c[0]) == c[1] && NormalizeNfc(c[1]) == c[1] && NormalizeNfc(c[2]) == c[1] &&
                  NormalizeNfc(c[3]) == c[3] && NormalizeNfc(c[4]) == c[3];
        // Every failure is counted, but only the first ten are printed.
        if (!ok && ++failures <= 10) ADD_FAILURE() << "conformance line: " << line;
    }
    // Without this, a pipe that delivered nothing would pass with zero failures.
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tb
