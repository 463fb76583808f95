// A production machine: the machine model on a solid body agents walk
// around, its zone all round, the steam puffing out of its top while it
// works, the timer above it, one spot per production line in front (+Z)
// where the finished product is laid out (copies of the line's template), and a check mark over those spots
// while something is ready. The production lines are read and checked here
// (product and material ids against the catalogue) and the MachineController
// is wired to all of it.
#include "core/DataManager.h"
#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "effects/ProjectedText.h"
#include "farm/FarmPrefabs.h"
#include "farm/MachineController.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/view/ParticleEmitter.h"

namespace {

// Font Awesome's check mark, in UTF-8.
constexpr const char* kCheckMark = "\xEF\x80\x8C";

// Soft white puffs rising from the machine's top, for as long as it works.
void AddSteam(tb::GameObject& fx) {
    tb::ParticleSettings s;
    s.maxParticles = 48;
    s.loop = true;
    s.duration = 1.0f;
    s.emissionRate = 7.0f;
    s.lifetimeMin = 1.1f;
    s.lifetimeMax = 1.6f;
    s.speedMin = 0.35f;
    s.speedMax = 0.7f;
    s.gravity = {0.0f, 0.35f, 0.0f};
    s.spreadDegrees = 18.0f;
    s.shapeRadius = 0.12f;
    s.sizeStart = 0.22f;
    s.sizeEnd = 0.55f;
    s.colorOverLife = {{0.0f, {1.0f, 1.0f, 1.0f, 0.0f}},
                       {0.15f, {1.0f, 0.98f, 0.94f, 0.8f}},
                       {1.0f, {0.92f, 0.9f, 0.86f, 0.0f}}};
    fx.AddComponent<tb::ParticleEmitter>(s);
}

}  // namespace

void BuildMachinePrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& machine = at.AddComponent<MachineController>();
    const std::string model = values.Text("model");
    machine.IdNameMachine = values.Int("IdNameMachine", 0, 100000);
    const glm::vec3 size = values.Vec3("size", {2.2f, 2.2f, 1.8f});
    std::vector<PrefabValues> lines = values.Objects("lines", 1);
    for (PrefabValues& line : lines) {
        ListProduce produce;
        produce.idProduct = ReadProductId(line, "product");
        for (PrefabValues& material : line.Objects("materials", 1)) {
            ItemMaterial m;
            m.id = ReadProductId(material, "id");
            m.totalNeed = material.Int("count", 1, 999);
            material.ReportUnknown();
            produce.itemMaterials.push_back(m);
        }
        line.ReportUnknown();
        machine.listProduce.push_back(std::move(produce));
    }

    tb::GameObject& body = at.CreateChild("Body");
    if (!model.empty()) {
        context.AddModel(body, model, values.Where("model"));
        machine.anim = &body.AddComponent<tb::Animator>("machine");
    }
    layout::AddSolid(body, {0.0f, size.y * 0.5f, 0.0f}, size);
    tb::Collider& zone = layout::AddZone(at, {0.0f, 1.0f, 0.0f}, {size.x + 2.0f, 2.0f, size.z + 2.0f});
    machine.collider = &zone;

    tb::GameObject& fx = layout::AddAnchor(at, "Fx", {0.0f, size.y + 0.3f, 0.0f}, false);
    AddSteam(fx);
    machine.objFx = &fx;
    machine.timerAnchor = &layout::AddAnchor(at, "Timer", {0.0f, size.y + 1.0f, 0.0f}, false);

    tb::GameObject& spots = at.CreateChild("PosProducts");
    tb::GameObject& templates = at.CreateChild("ProductTemplates");
    const int n = int(lines.size());
    const DataManager* data = DataManager::instance;
    for (int i = 0; i < n; ++i) {
        const float x = (float(i) - float(n - 1) * 0.5f) * 0.7f;
        machine.listPosProduct.push_back(
            &layout::AddAnchor(spots, "PosProduct_" + std::to_string(i), {x, 0.0f, size.z * 0.5f + 0.5f}));
        // The laid-out product's template: the pool hands out its copies.
        tb::GameObject* templ = nullptr;
        const ItemProduct* product = data ? data->Product(machine.listProduce[size_t(i)].idProduct) : nullptr;
        if (product && !product->obj.empty() && context.HasModel(product->obj)) {
            templ = &layout::AddAnchor(templates, "Product_" + std::to_string(i), glm::vec3(0.0f), false);
            context.AddModel(*templ, product->obj, values.Where("lines"));
        }
        machine.productTemplates.emplace_back(templ);
    }
    tb::GameObject& ready = layout::AddAnchor(at, "Ready", {0.0f, 1.1f, size.z * 0.5f + 0.5f}, false);
    auto& mark = ready.AddComponent<ProjectedText>();
    mark.text = kCheckMark;
    mark.fontSize = 64.0f;
    mark.color = {0.498f, 0.710f, 0.290f, 1.0f};
    machine.objReady = &ready;
}
