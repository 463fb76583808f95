// A fruit tree: its zone, a solid trunk agents walk around, the shaking part
// (the tree model) with the fruits hanging at the model's fruit stalks in
// drop order, the timer and the close-up camera spot in front (+Z).
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "farm/FarmPrefabs.h"
#include "platform/scene/GameObject.h"

void BuildTreePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    ReadProductId(values, "product");
    const std::string model = values.Text("model");
    const std::string fruit = values.Text("fruit");
    const int fruits = values.Int("fruits", 5, 1, 5);

    layout::AddZone(at, {0.0f, 1.25f, 0.0f}, {3.2f, 2.5f, 3.2f});
    layout::AddSolid(at, {0.0f, 0.75f, 0.0f}, {0.5f, 1.5f, 0.5f});

    tb::GameObject& shake = at.CreateChild("Shake");
    if (!model.empty()) context.AddModel(shake, model, values.Where("model"));
    tb::GameObject& hanging = shake.CreateChild("Fruits");
    for (int i = 0; i < fruits; ++i) {
        glm::vec3 pivot(0.0f, 2.0f, 0.6f);
        const std::string part = "fruit" + std::to_string(i);
        if (!model.empty() && context.HasModel(model) && !context.PartPivot(model, part, pivot))
            values.Error("model", "model \"" + model + "\" has no part \"" + part + "\" to hang a fruit from");
        tb::GameObject& f = layout::AddAnchor(hanging, "Fruit_" + std::to_string(i), pivot);
        if (!fruit.empty()) context.AddModel(f, fruit, values.Where("fruit"));
    }
    layout::AddAnchor(at, "Timer", {0.0f, 3.6f, 0.0f}, false);
    tb::GameObject& view = layout::AddAnchor(at, "CameraView", {0.0f, 2.4f, 4.5f}, false);
    view.transform().SetLocalEulerAngles({10.0f, 180.0f, 0.0f});
}
