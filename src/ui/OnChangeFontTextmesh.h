// Gives the label on its object the current language's font: when it
// starts, whenever it becomes active again and on OnChangeFont. Outlined
// labels get the language's outlined font.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Text;
}

class OnChangeFontTextmesh : public tb::Component {
    TB_COMPONENT(OnChangeFontTextmesh)
public:
    tb::Handle<tb::Text> text;  // the label on the same object
    bool isOutline = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void OnChangeFont();
};
