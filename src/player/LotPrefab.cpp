#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabRegistry.h"
#include "core/layout/PrefabValues.h"
#include "platform/scene/GameObject.h"
#include "player/GuideArrow.h"
#include "player/PlayerPrefabs.h"
#include "player/UnlockItem.h"
#include "effects/ProjectedText.h"
#include "platform/physics/Collider.h"

void RegisterPlayerPrefabs(PrefabRegistry& registry) {
    registry.Add("lot", BuildLotPrefab);
    registry.Add("guide_arrow", BuildGuideArrowPrefab);
}

void BuildLotPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    // TypeUnlock order: Field, Factory, Animal, Tree.
    const int type = values.Choice("type", {"Field", "Factory", "Animal", "Tree"});
    const int level = values.Int("level", 1, 1000);
    const float price = values.Float("price", 0.0f, 1e9f);
    const bool isTut = values.Bool("isTut", false);
    const std::string brings = values.Text("brings");
    const glm::vec2 size = values.Vec2("size", {4.0f, 4.0f});
    if (size.x < 1.0f || size.y < 1.0f) values.Error("size", "a plot is at least 1 m each way");

    tb::BoxCollider& zone = layout::AddZone(at, {0.0f, 1.0f, 0.0f}, {size.x, 2.0f, size.y});

    // The lock sign: child 0 the sign itself, child 1 the price label,
    // child 2 the level label, both on the sign's board.
    tb::GameObject& lock = layout::AddAnchor(at, "Lock", {size.x * 0.25f, 0.0f, size.y * 0.5f + 0.3f});
    tb::GameObject& sign = lock.CreateChild("Sign");
    context.AddModel(sign, "lot_sign", values.Here());
    glm::vec3 board(0.0f, 1.1f, 0.04f);
    context.PartPivot("lot_sign", "board", board);
    const glm::vec3 face = board + glm::vec3(0.0f, 0.0f, 0.02f);
    // The labels are drawn by the interface at their point of the board, so
    // they face the camera and stay readable at any distance.
    for (const char* name : {"TxtPrice", "TxtLevel"}) {
        auto& label = layout::AddAnchor(lock, name, face).AddComponent<ProjectedText>();
        label.fontSize = 48.0f;
    }

    tb::GameObject& plot = at.CreateChild("Plot");
    plot.transform().SetLocalScale({size.x / 3.9f, 1.0f, size.y / 3.9f});
    context.AddModel(plot, "lot_ground", values.Here());

    auto& item = at.AddComponent<UnlockItem>();
    item.collider = &zone;
    item.typeUnlock = static_cast<TypeUnlock>(type);
    item.levelUnlock = level;
    item.price = price;
    item.isTut = isTut;
    item.objLock = &lock;
    // The bare plot belongs to the locked lot; the facility replaces it.
    item.listLockFollow.push_back(&plot);

    // The facility is one of the entry's own children, built after this.
    const std::string where = values.Where("brings");
    tb::GameObject* lot = &at;
    UnlockItem* unlock = &item;
    context.AfterBuild([&context, lot, unlock, brings, where] {
        if (brings.empty()) return;
        for (const auto& child : lot->children())
            if (child->name() == brings) {
                child->SetActive(false);
                unlock->objUnlock = child.get();
                return;
            }
        context.Error(where, "the lot has no child named \"" + brings + "\" to bring");
    });
}
