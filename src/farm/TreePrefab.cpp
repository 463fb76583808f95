// A fruit tree: its zone, a solid trunk agents walk around, the shaking part
// (the tree model) with the fruits hanging at the model's fruit stalks in
// drop order, the growth pill's anchor over the crown, the ready mark, the
// close-up camera in front (+Z) and the falling fruit's template (inactive:
// the pool hands out its copies). The tree's TreeController is wired here.
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "effects/ProjectedText.h"
#include "farm/FarmPrefabs.h"
#include "farm/TreeController.h"
#include "farm/TreeGrowUp.h"
#include "farm/accelerationFruit.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace {

// Over the follow camera's facility view (20), under the customer's (25).
constexpr int kCloseUpPriority = 22;
constexpr float kFruitRadius = 0.14f;
// The leaf green of the interface, for the ready mark.
constexpr glm::vec4 kLeaf{0.498f, 0.710f, 0.290f, 1.0f};
constexpr const char* kCheckIcon = "\xEF\x80\x8C";  // Font Awesome check (F00C)

}  // namespace

void BuildTreePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& tree = at.AddComponent<TreeController>();
    tree.idProduct = ReadProductId(values, "product");
    const std::string model = values.Text("model");
    const std::string fruit = values.Text("fruit");
    const int fruits = values.Int("fruits", 5, 1, 5);

    layout::AddZone(at, {0.0f, 1.25f, 0.0f}, {3.2f, 2.5f, 3.2f});
    layout::AddSolid(at, {0.0f, 0.75f, 0.0f}, {0.5f, 1.5f, 0.5f});

    tb::GameObject& shake = at.CreateChild("Shake");
    if (!model.empty()) context.AddModel(shake, model, values.Where("model"));
    tree.objShake = &shake;
    tb::GameObject& hanging = shake.CreateChild("Fruits");
    for (int i = 0; i < fruits; ++i) {
        glm::vec3 pivot(0.0f, 2.0f, 0.6f);
        const std::string part = "fruit" + std::to_string(i);
        if (!model.empty() && context.HasModel(model) && !context.PartPivot(model, part, pivot))
            values.Error("model", "model \"" + model + "\" has no part \"" + part + "\" to hang a fruit from");
        tb::GameObject& f = layout::AddAnchor(hanging, "Fruit_" + std::to_string(i), pivot);
        if (!fruit.empty()) context.AddModel(f, fruit, values.Where("fruit"));
        tree.listFruitOnTree.emplace_back(&f);
    }
    tree.timerAnchor = &layout::AddAnchor(at, "Timer", {0.0f, 3.6f, 0.0f}, false);

    tb::GameObject& ready = layout::AddAnchor(at, "Ready", {0.0f, 3.3f, 0.0f}, false);
    auto& mark = ready.AddComponent<ProjectedText>();
    mark.text = kCheckIcon;
    mark.fontSize = 80.0f;
    mark.color = kLeaf;
    tree.readyMark = &ready;

    tb::GameObject& view = layout::AddAnchor(at, "CameraView", {1.6f, 5.0f, 7.5f}, false);
    view.transform().SetLocalEulerAngles({10.0f, 180.0f, 0.0f});
    auto& closeUp = view.AddComponent<tb::VirtualCamera>();
    closeUp.priority = kCloseUpPriority;
    closeUp.body = tb::CameraBody::Fixed;
    closeUp.aim = tb::CameraAim::HardLookAt;
    closeUp.lookAt = &at;
    closeUp.lookAtOffset = {0.0f, 1.3f, 0.0f};
    closeUp.lens.fieldOfView = 45.0f;
    tree.CameraView = &view;

    tb::GameObject& falling = layout::AddAnchor(at, "FruitFalling", glm::vec3(0.0f), false);
    if (!fruit.empty()) context.AddModel(falling, fruit, values.Where("fruit"));
    falling.AddComponent<tb::SphereCollider>().radius = kFruitRadius;
    falling.AddComponent<tb::Rigidbody>().mass = 0.2f;
    falling.AddComponent<accelerationFruit>();
    tree.prefFruit = &falling;

    // The lot that brings the tree plays the grow-in when it is bought.
    at.AddComponent<TreeGrowUp>().isNeedCallFunction = true;
}
