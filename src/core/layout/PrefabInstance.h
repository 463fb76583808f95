// Marks the root object of a prefab instance built from a layout file: the
// prefab type and the per-instance values as the file wrote them. Tools,
// tests and the automation read it; behaviour components take their values
// in the prefab function itself.
#pragma once
#include <string>

#include "platform/scene/Component.h"

class PrefabInstance : public tb::Component {
    TB_COMPONENT(PrefabInstance)
public:
    std::string type;    // the prefab type name
    std::string values;  // compact JSON object of the entry's values
};
