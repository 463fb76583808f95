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

// A hash of the layout settings of one component (FNV-1a, eight bytes at a
// step): the interface service compares it frame to frame to notice plain
// field writes (`text.text = "12"`) without any dirty call.
class LayoutHasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; size -= 8, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        for (; size > 0; --size, ++p) Mix(*p);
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
    void Mix(uint64_t v) {
        h_ ^= v;
        h_ *= 1099511628211ull;
    }
    uint64_t h_ = 1469598103934665603ull;
};

class UiSystem;

// A component whose settings or contents affect layout through plain
// fields. While it is enabled on an active object the interface service
// watches it (UiSystem::WatchLayoutInput from OnEnable, UnwatchLayoutInput
// from OnDisable): a changed hash marks its canvas for a new layout.
class ILayoutInput {
public:
    ILayoutInput() = default;
    // A copy (Instantiate) starts unwatched.
    ILayoutInput(const ILayoutInput&) {}
    ILayoutInput& operator=(const ILayoutInput&) { return *this; }
    virtual ~ILayoutInput();
    virtual void HashLayout(LayoutHasher& hash) const = 0;

private:
    friend class UiSystem;
    UiSystem* watcher_ = nullptr;
    uint32_t watchIndex_ = 0;
    uint64_t watchedHash_ = 0;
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
