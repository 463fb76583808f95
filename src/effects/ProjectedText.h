// A text that belongs to a point of the world but is drawn by the
// interface: each frame its label on a canvas is put where the main camera
// sees the object, so it stays crisp and outlined at any zoom, and it is
// hidden while the point is behind the camera. The object's own scale
// scales the label (pops), and its colour and outline fade together.
#pragma once
#include <glm/vec4.hpp>

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Canvas;
class Text;
}  // namespace tb

class ProjectedText : public tb::Component {
    TB_COMPONENT(ProjectedText)
public:
    std::string text;
    std::string font = "Bold Outline";
    float fontSize = 72.0f;  // canvas units (reference pixels)
    glm::vec4 color{1.0f};
    glm::vec4 outlineColor{0.227f, 0.180f, 0.157f, 1.0f};  // the house dark brown
    float outlineWidth = 5.0f;
    // Where the label is drawn; empty: the lowest canvas (the farm's, under the HUD).
    tb::Handle<tb::Canvas> canvas;

    glm::vec4 GetColor() const { return color; }
    void SetColor(const glm::vec4& c) { color = c; }
    // The label drawn now (null before the first frame or without a canvas).
    tb::Text* Label() const;
    // Where the label was last put on its canvas; false while hidden.
    bool visible() const { return visible_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Puts the label now (also called every late update).
    void Place();

    // The holder of a canvas's world labels (made on first use).
    static constexpr const char* kHolderName = "WorldLabels";
    static tb::GameObject& WorldLabels(tb::Canvas& canvas);

private:
    tb::GameObject* EnsureLabel();
    tb::Handle<tb::GameObject> label_;
    bool visible_ = false;
};
