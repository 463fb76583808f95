// One decoration slot's anchor in the room: it shows the slot's current
// decoration ("DecoCurrent" + id) as a pooled copy of the decoration's model
// at the anchor, and swaps it when the shop posts OnChangeDeco for its slot.
// A slot whose current number is -1 (or names no decoration) stays empty.
#pragma once
#include "platform/scene/Component.h"

class ItemDecoOnRoom : public tb::Component {
    TB_COMPONENT(ItemDecoOnRoom)
public:
    int idDeco = 0;  // the slot it shows

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnChangeDeco(int slot);

private:
    void Place();
};
