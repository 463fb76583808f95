// Shared vocabulary of the layout pass: the sizes a layout element reports,
// the hash through which a canvas notices that layout inputs changed, and
// the interfaces components implement to take part.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/ui/UiTypes.h"

namespace tb {

class UiTextEngine;
class UiSpriteLookup;

// Sizes along one axis, canvas units. A negative value means "no opinion"
// (a LayoutElement field that is not set).
struct UiLayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

// Services the layout pass may need (text measurement, sprite sizes).
struct UiLayoutEnv {
    UiTextEngine* text = nullptr;
    const UiSpriteLookup* sprites = nullptr;
};

// FNV-1a over everything that affects layout. A canvas lays out again only
// when the hash of its tree differs from the one after its last layout.
class LayoutHasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof(T));
    }
    void Add(std::string_view s) {
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

// A component whose settings or contents affect layout.
class ILayoutInput {
public:
    virtual ~ILayoutInput() = default;
    virtual void HashLayout(LayoutHasher& hash) const = 0;
};

// A component that tells layout groups and size fitters how big its object
// wants to be. `otherAxisSize` is the object's size on the other axis
// (heights of wrapped text depend on the width).
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual UiLayoutSizes GetLayoutSizes(RectAxis axis, float otherAxisSize, const UiLayoutEnv& env) = 0;
    // A higher priority replaces lower ones field by field (LayoutElement: 1).
    virtual int LayoutPriority() const { return 0; }
};

}  // namespace tb
