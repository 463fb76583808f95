// The grow-in of a facility that appears: from nothing to the scale it was
// built with, the same grow-in every bought lot plays. With
// `isNeedCallFunction` unset it plays each time the object becomes active;
// set, only when ScaleFunction is called (the lot that brings the tree).
#pragma once
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

class TreeGrowUp : public tb::Component {
    TB_COMPONENT(TreeGrowUp)
public:
    glm::vec3 originScale{1.0f};  // the scale the object was created with
    bool isNeedCallFunction = false;

    // Plays the grow-in now, ending on `originScale` even when a grow-in
    // was still under way.
    void ScaleFunction();

    void Awake() override;
    void OnEnable() override;

private:
    bool awake_ = false;
};
