// Draws a model (assets/models/<model>.json) at its object's transform.
// An animator may pose the model's named parts through partPose: one matrix
// per part of the model, each turning the part about its pivot relative to
// its parent part (identity = the rest pose). See docs/models.md.
#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace tb {

class MeshRenderer : public Component {
    TB_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::string modelName) : model(std::move(modelName)) {}

    std::string model;           // model name
    glm::vec4 tint{1.0f};        // multiplies the vertex colours; alpha < 1 draws transparent
    bool castShadows = true;
    bool unlit = false;
    std::vector<glm::mat4> partPose;  // empty: rest pose (see SceneView::PartIndex)

    // The view's cache of the model id for `model` (0: not resolved yet).
    uint32_t resolvedModel = 0;
    std::string resolvedName;
};

}  // namespace tb
