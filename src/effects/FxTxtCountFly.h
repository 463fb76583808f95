// The floating "+N" of a harvest: each time it is shown its text pops in
// at its object's point, rises by posY metres in one second and then
// switches the object off (back to the pool); the text fades out during
// the second half.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class ProjectedText;

class FxTxtCountFly : public tb::Component {
    TB_COMPONENT(FxTxtCountFly)
public:
    static constexpr float kRiseSeconds = 1.0f;

    float posY = 1.2f;                    // metres risen in one second
    tb::Handle<ProjectedText> txtCount;   // on its first child; found when empty

    // The text becomes "+" followed by i.
    void SetTotal(int i);

    void Awake() override;
    void OnEnable() override;
    void OnCloned(const tb::CloneMap& map) override;
};
