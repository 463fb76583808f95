// Keeps an object (a hand tool, a hat) on a part of an animated model: after
// each animator step the object is placed so that its grip point sits at
// the part's posed pivot plus a local offset along the part's axes (scaled
// with the model), turned with the part. Its own scale is left alone.
//
// Typical use: the farmer's seed bag, sickle and watering can are children
// of the farmer, each with a PartAttachment on "armR"; the avatar only
// switches them on and off.
#pragma once
#include <glm/vec3.hpp>
#include <string>

#include "platform/scene/Component.h"

namespace tb {

class Animator;

class PartAttachment : public Component {
    TB_COMPONENT(PartAttachment)
public:
    PartAttachment() = default;
    PartAttachment(std::string partName, glm::vec3 offset = glm::vec3(0.0f),
                   glm::vec3 eulerDegrees = glm::vec3(0.0f))
        : part(std::move(partName)), localPosition(offset), localEulerAngles(eulerDegrees) {}
    // Copies the settings, not the registration with the original's animator.
    PartAttachment(const PartAttachment& other)
        : Component(other),
          animator(other.animator),
          part(other.part),
          localPosition(other.localPosition),
          localEulerAngles(other.localEulerAngles),
          grip(other.grip) {}

    // Empty: the nearest Animator on this object's parents.
    Handle<Animator> animator;
    std::string part;
    glm::vec3 localPosition{0.0f};     // model metres along the part's axes, from its pivot
    glm::vec3 localEulerAngles{0.0f};  // degrees, same order as transforms
    // The point of this object (its own local space, e.g. the "grip" pivot
    // of a tool model) that is put on the attach point.
    glm::vec3 grip{0.0f};

    // Places the object now (the animator calls it after each step).
    void Follow();

    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    Animator* Resolve();
    Handle<Animator> registered_;
};

}  // namespace tb
