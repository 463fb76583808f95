// The Unicode tables behind NormalizeNfc, generated at build time from the
// Unicode Character Database (tools/unicode). Every table is sorted by its
// first column so lookups are binary searches.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tb::unicode {

// Consecutive code points [first, last] sharing one non-zero combining class.
struct CombiningClassRun {
    char32_t first;
    char32_t last;
    uint8_t ccc;
};

// The full canonical decomposition of `cp`: kDecompositionPool[offset, offset + length).
struct Decomposition {
    char32_t cp;
    uint32_t offset;
    uint32_t length;
};

// `first` followed by `second` composes canonically to `composite`.
struct Composition {
    char32_t first;
    char32_t second;
    char32_t composite;
};

extern const CombiningClassRun kCombiningClassRuns[];
extern const std::size_t kCombiningClassRunCount;
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const char32_t kDecompositionPool[];
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

}  // namespace tb::unicode
