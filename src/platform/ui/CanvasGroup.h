// A panel group: opacity, input and ray blocking for an object and
// everything under it. Effective values multiply (alpha) and combine with
// "and" (interactable, blocksRaycasts) through the groups above, unless
// ignoreParentGroups starts afresh here. A group at alpha 0 that still
// blocks rays keeps taking the pointer: hide popups by switching
// blocksRaycasts off as well.
#pragma once
#include <cstdint>

#include "platform/scene/Component.h"

namespace tb {

class CanvasGroup : public Component {
    TB_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Grows whenever a group is made or destroyed anywhere, so whoever keeps
    // the groups above an object can tell that its list may be stale (a
    // move to another parent is told by OnTransformParentChanged).
    static uint64_t StructureVersion() { return structureVersion_; }

private:
    // Counts each group made (also by copying) and destroyed.
    struct Counted {
        Counted() { ++structureVersion_; }
        Counted(const Counted&) { ++structureVersion_; }
        Counted& operator=(const Counted&) { return *this; }
        ~Counted() { ++structureVersion_; }
    };
    static inline uint64_t structureVersion_ = 0;
    Counted counted_;
};

// Effective values at an object (groups on it and above it).
float EffectiveGroupAlpha(const GameObject& object);
bool EffectiveGroupInteractable(const GameObject& object);

// Clips everything under its object to the object's rectangle (axis-aligned
// bounding box on screen), in drawing and in hit-testing.
class RectMask2D : public Component {
    TB_COMPONENT(RectMask2D)
};

}  // namespace tb
