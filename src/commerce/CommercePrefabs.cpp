#include "commerce/CommercePrefabs.h"

#include "commerce/OderBoardZone.h"
#include "commerce/CustomerController.h"
#include "commerce/CustomerManager.h"

#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "platform/scene/Scene.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/GameObject.h"

void RegisterCommercePrefabs(PrefabRegistry& registry) {
    registry.Add("order_board", BuildOrderBoardPrefab);
    registry.Add("customer_counter", BuildCustomerCounterPrefab);
    registry.Add("customer_spawn", BuildCustomerSpawnPrefab);
}

void BuildOrderBoardPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    tb::GameObject& body = at.CreateChild("Body");
    context.AddModel(body, "order_board", values.Here());
    layout::AddSolid(body, {0.0f, 1.0f, 0.0f}, {1.9f, 2.0f, 0.6f});
    layout::AddZone(at, {0.0f, 1.0f, 1.4f}, {2.4f, 2.0f, 1.8f});
    at.AddComponent<OderBoardZone>();
}

void BuildCustomerCounterPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    // At least five spots, so a full queue of customers always has room.
    const int spots = values.Int("waitingSpots", 5, 5, 12);
    const float spacing = values.Float("spacing", 1.2f, 0.6f, 4.0f);
    const float distance = values.Float("distance", 2.2f, 1.0f, 8.0f);

    tb::GameObject& body = at.CreateChild("Body");
    context.AddModel(body, "customer_counter", values.Here());
    layout::AddSolid(body, {0.0f, 1.0f, 0.0f}, {2.5f, 2.0f, 1.3f});

    // The spots stand in a shallow arc before the stall, each turned to face it.
    tb::GameObject& row = at.CreateChild("WaitingSpots");
    for (int i = 0; i < spots; ++i) {
        const float x = (float(i) - float(spots - 1) * 0.5f) * spacing;
        const float z = distance + 0.08f * x * x;
        tb::GameObject& spot = layout::AddAnchor(row, "PosWait_" + std::to_string(i), {x, 0.0f, z});
        spot.transform().LookAt(at.transform().TransformPoint({0.0f, 0.0f, 0.0f}));
    }

    // The counter runs the customers: its spots, the three customer
    // templates (kept switched off; the pool hands out copies) and every
    // customer_spawn point of the farm.
    auto& manager = at.AddComponent<CustomerManager>();
    for (int i = 0; i < row.childCount(); ++i) manager.ListPosWait.push_back({row.GetChild(i), {}});
    tb::GameObject& templates = at.CreateChild("CustomerTemplates");
    templates.SetActive(false);
    for (const char* model : {"customer_a", "customer_b", "customer_c"}) {
        tb::GameObject& customer = templates.CreateChild(model);
        BuildCustomerPrefab(customer, model, values.Here(), context);
        manager.prefCustomers.push_back(&customer);
    }
    tb::Scene& scene = context.scene();
    tb::Handle<CustomerManager> handle(&manager);
    context.AfterBuild([&scene, handle] {
        if (CustomerManager* m = handle.Get()) m->posSpawn = CustomerManager::FindSpawnPoints(scene);
    });
}

void BuildCustomerPrefab(tb::GameObject& at, const std::string& model, const std::string& where,
                         LayoutContext& context) {
    context.AddModel(at, model, where);
    auto& animator = at.AddComponent<tb::Animator>("customer");
    animator.speed = CustomerController::kAnimSpeed;
    auto& agent = at.AddComponent<tb::NavMeshAgent>();
    agent.speed = 2.2f;
    agent.radius = 0.35f;
    agent.height = 1.7f;
    agent.angularSpeed = 360.0f;
    // The zone reaches out behind the customer, where the avatar walks up;
    // narrow enough that neighbours at the counter do not share it.
    layout::AddZone(at, {0.0f, 1.0f, -0.4f}, {1.0f, 2.0f, 1.8f});
    auto& controller = at.AddComponent<CustomerController>();
    controller.agent = &agent;
    controller.anim = &animator;
    controller.bubbleAnchor = &layout::AddAnchor(at, "BubbleAnchor", {0.0f, 2.0f, 0.0f});
}

void BuildCustomerSpawnPrefab(tb::GameObject&, PrefabValues&, LayoutContext&) {}
