// Fills the label on its object with one entry of the translation table in
// the current language: when it starts, whenever it becomes active again
// (so a label hidden during a change is not left stale) and on
// OnChangeLaguage.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Text;
}

class ItemChangeLanguage : public tb::Component {
    TB_COMPONENT(ItemChangeLanguage)
public:
    tb::Handle<tb::Text> text;  // the label on the same object
    int idLanguage = 0;         // the entry to show

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void OnChangeLaguage();
};
