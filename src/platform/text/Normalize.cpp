// NFC: full canonical decomposition, canonical ordering of combining marks,
// then canonical composition (Unicode Standard Annex #15). Hangul syllables
// are decomposed and composed arithmetically; everything else comes from the
// generated tables.
#include "platform/text/Normalize.h"

#include <algorithm>

#include "platform/text/NormalizationTables.h"
#include "platform/text/Utf8.h"

namespace tb {
namespace {

// Brings text to composed form in three passes: Decompose expands each code point, runs of
// combining marks are sorted by class, and Compose merges characters back into the latest starter.
// The UTF-8 overload wraps the 32-bit one with decoding and encoding. Text that cannot change
// returns early from either overload. The lookups are binary searches and depend on the tables
// being sorted by their keys.
constexpr char32_t kHangulSBase = 0xAC00, kHangulLBase = 0x1100, kHangulVBase = 0x1161, kHangulTBase = 0x11A7;
constexpr int kHangulLCount = 19, kHangulVCount = 21, kHangulTCount = 28;
// One leading consonant covers 21 * 28 = 588 syllables, and 19 * 588 = 11172 exist in all.
// Trailing index 0 stands for no trailing consonant.
constexpr int kHangulNCount = kHangulVCount * kHangulTCount, kHangulSCount = kHangulLCount * kHangulNCount;

// Below this every code point is a starter with no decomposition.
constexpr char32_t kFirstAffected = 0x300;

void Decompose(char32_t cp, std::u32string& out) {
    if (cp >= kHangulSBase && cp < kHangulSBase + kHangulSCount) {
        // For U+D55C, s is 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 gives vowel 0,
        // U+1161, and 10588 % 28 = 4 gives U+11AB.
        int s = static_cast<int>(cp - kHangulSBase);
        out.push_back(kHangulLBase + s / kHangulNCount);
        out.push_back(kHangulVBase + (s % kHangulNCount) / kHangulTCount);
        if (s % kHangulTCount != 0) out.push_back(kHangulTBase + s % kHangulTCount);
        return;
    }
    const auto* begin = unicode::kDecompositions;
    const auto* end = begin + unicode::kDecompositionCount;
    auto it = std::lower_bound(begin, end, cp,
                               [](const unicode::Decomposition& d, char32_t c) { return d.cp < c; });
    if (it != end && it->cp == cp)
        out.append(unicode::kDecompositionPool + it->offset, it->length);
    else
        out.push_back(cp);
}

char32_t Compose(char32_t first, char32_t second) {
    if (first >= kHangulLBase && first < kHangulLBase + kHangulLCount && second >= kHangulVBase &&
        second < kHangulVBase + kHangulVCount)
        return kHangulSBase +
               ((first - kHangulLBase) * kHangulVCount + (second - kHangulVBase)) * kHangulTCount;
    // Only a syllable without a trailing consonant, whose index is a multiple of 28, can take one:
    // U+D558 + U+11AB adds 4 and gives U+D55C.
    if (first >= kHangulSBase && first < kHangulSBase + kHangulSCount &&
        (first - kHangulSBase) % kHangulTCount == 0 && second > kHangulTBase &&
        second < kHangulTBase + kHangulTCount)
        return first + (second - kHangulTBase);
    const auto* begin = unicode::kCompositions;
    const auto* end = begin + unicode::kCompositionCount;
    auto it =
        std::lower_bound(begin, end, std::pair{first, second}, [](const unicode::Composition& c, auto key) {
            return c.first < key.first || (c.first == key.first && c.second < key.second);
        });
    if (it != end && it->first == first && it->second == second) return it->composite;
    return 0;
}

}  // namespace

int CanonicalCombiningClass(char32_t cp) {
    if (cp < kFirstAffected) return 0;
    const auto* begin = unicode::kCombiningClassRuns;
    const auto* end = begin + unicode::kCombiningClassRunCount;
    // Finds the first run starting after cp, so the run before it is the only one that can contain
    // cp. A code point in a gap between runs has class 0.
    auto it = std::upper_bound(begin, end, cp,
                               [](char32_t c, const unicode::CombiningClassRun& r) { return c < r.first; });
    if (it == begin) return 0;
    --it;
    return cp <= it->last ? it->ccc : 0;
}

std::u32string NormalizeNfc(std::u32string_view input) {
    if (std::all_of(input.begin(), input.end(), [](char32_t c) { return c < kFirstAffected; }))
        return std::u32string(input);

    std::u32string d;
    d.reserve(input.size() + 8);
    for (char32_t cp : input) Decompose(cp, d);

    // Canonical ordering: stable sort of each run of non-starters by class.
    for (size_t i = 0; i < d.size();) {
        if (CanonicalCombiningClass(d[i]) == 0) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < d.size() && CanonicalCombiningClass(d[j]) != 0) ++j;
        // The sort must be stable, because the order of marks with equal class is significant.
        std::stable_sort(d.begin() + i, d.begin() + j, [](char32_t a, char32_t b) {
            return CanonicalCombiningClass(a) < CanonicalCombiningClass(b);
        });
        i = j;
    }

    // Canonical composition. `lastClass` is -1 while the current character
    // directly follows the starter; a mark is blocked from the starter when a
    // character of the same or higher class stands between them.
    std::u32string out;
    out.reserve(d.size());
    int starter = -1;
    int lastClass = -1;
    for (char32_t c : d) {
        int cc = CanonicalCombiningClass(c);
        if (starter >= 0 && (lastClass == -1 || (lastClass != 0 && lastClass < cc))) {
            if (char32_t composite = Compose(out[starter], c)) {
                // The merged character is not appended and lastClass stays as it was, so the next
                // mark still meets the starter: "a" + U+0323 becomes U+1EA1, which then takes
                // U+0302 to become U+1EAD.
                out[starter] = composite;
                continue;
            }
        }
        if (cc == 0) {
            // This is the position c is about to take in the output, so it must be read before the
            // push_back below.
            starter = static_cast<int>(out.size());
            lastClass = -1;
        } else {
            lastClass = cc;
        }
        out.push_back(c);
    }
    return out;
}

std::string NormalizeNfc(std::string_view utf8) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(utf8);
    return EncodeUtf8(NormalizeNfc(DecodeUtf8(utf8)));
}

}  // namespace tb
