// An animal pen: a fenced paddock (solid fence that keeps the animals'
// navmesh an island), its zone reaching a little beyond the fence so the
// avatar is served from outside, the animals spread over the paddock, the
// feed trough, the spot where products are laid out, the timer, and the
// animals' house standing behind the back fence (-Z; the front, +Z, is
// where the avatar comes up to it). The pen's AnimalController sits on the
// zone's object; each animal walks on the paddock's navmesh island with its
// AnimalAutoMove and dozes under its sleep effect.
#include <cmath>

#include "core/layout/LayoutContext.h"
#include "core/layout/LayoutParts.h"
#include "core/layout/PrefabValues.h"
#include "effects/ProjectedText.h"
#include "farm/AnimalAutoMove.h"
#include "farm/AnimalController.h"
#include "farm/FarmPrefabs.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "player/SleepFx.h"

namespace {

// Fence segments along one side: `count` 2 m pieces starting at `from`,
// each turned by `yaw`, plus a post at the far end.
void FenceSide(tb::GameObject& fence, LayoutContext& context, const std::string& where, const std::string& name,
               glm::vec3 from, glm::vec3 step, float yaw, int count) {
    for (int i = 0; i < count; ++i) {
        tb::GameObject& seg = fence.CreateChild(name + "_" + std::to_string(i));
        seg.transform().SetLocalPosition(from + step * (float(i) + 0.5f));
        seg.transform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        context.AddModel(seg, "pen_fence", where);
    }
    tb::GameObject& post = fence.CreateChild(name + "_End");
    post.transform().SetLocalPosition(from + step * float(count));
    context.AddModel(post, "fence_post", where);
}

}  // namespace

void BuildPenPrefab(tb::GameObject& at, PrefabValues& values, LayoutContext& context) {
    auto& pen = at.AddComponent<AnimalController>();
    pen.idFood = ReadProductId(values, "idFood");
    pen.foodNeed = values.Int("foodNeed", 3, 1, 99);
    pen.idProduct = ReadProductId(values, "idProduct", 1);
    pen.sound = values.Int("sound", -1, -1, 99);
    pen.soundCount = values.Int("sounds", 1, 1, 8);
    const std::string animal = values.Text("animal");
    const int animals = values.Int("animals", 3, 1, 8);
    // The animal's walk and sleep poses, and how tall it stands (the sleep
    // effect puffs from just above its head).
    const bool small = animal == "hen";
    const std::string controller = values.Text("anim", small ? "hen" : "quadruped");
    const float height = values.Float("animalHeight", small ? 0.7f : 1.3f, 0.2f, 4.0f);
    const float speed = values.Float("animalSpeed", small ? 0.7f : 0.9f, 0.1f, 4.0f);
    const std::string house = values.Text("house");
    const glm::vec2 houseSize = values.Vec2("houseSize", {2.0f, 2.0f});
    // The paddock in whole 2 m fence segments.
    const glm::vec2 size = values.Vec2("size", {6.0f, 6.0f});
    const int segX = std::max(1, int(std::lround(size.x / 2.0f)));
    const int segZ = std::max(1, int(std::lround(size.y / 2.0f)));
    if (std::fabs(size.x - 2.0f * float(segX)) > 0.01f || std::fabs(size.y - 2.0f * float(segZ)) > 0.01f)
        values.Error("size", "the paddock is made of 2 m fence pieces: use even sizes");
    const float w = 2.0f * float(segX), d = 2.0f * float(segZ);
    const std::string here = values.Here();

    tb::Collider& zone = layout::AddZone(at, {0.0f, 1.0f, 0.0f}, {w + 1.6f, 2.0f, d + 1.6f});
    pen.collider = &zone;

    tb::GameObject& fence = at.CreateChild("Fence");
    const float hx = w * 0.5f, hz = d * 0.5f;
    FenceSide(fence, context, here, "Front", {-hx, 0.0f, -hz}, {2.0f, 0.0f, 0.0f}, 0.0f, segX);
    FenceSide(fence, context, here, "Back", {hx, 0.0f, hz}, {-2.0f, 0.0f, 0.0f}, 180.0f, segX);
    FenceSide(fence, context, here, "Left", {-hx, 0.0f, hz}, {0.0f, 0.0f, -2.0f}, 90.0f, segZ);
    FenceSide(fence, context, here, "Right", {hx, 0.0f, -hz}, {0.0f, 0.0f, 2.0f}, -90.0f, segZ);
    constexpr float kThick = 0.2f, kHigh = 1.0f;
    layout::AddSolid(fence, {0.0f, kHigh * 0.5f, -hz}, {w + kThick, kHigh, kThick});
    layout::AddSolid(fence, {0.0f, kHigh * 0.5f, hz}, {w + kThick, kHigh, kThick});
    layout::AddSolid(fence, {-hx, kHigh * 0.5f, 0.0f}, {kThick, kHigh, d + kThick});
    layout::AddSolid(fence, {hx, kHigh * 0.5f, 0.0f}, {kThick, kHigh, d + kThick});

    tb::GameObject& home = layout::AddAnchor(at, "House", {0.0f, 0.0f, -(hz + houseSize.y * 0.5f + 0.3f)});
    if (!house.empty()) context.AddModel(home, house, values.Where("house"));
    layout::AddSolid(home, {0.0f, 1.0f, 0.0f}, {houseSize.x, 2.0f, houseSize.y});

    tb::GameObject& trough = layout::AddAnchor(at, "Trough", {hx - 1.2f, 0.0f, -hz + 0.7f});
    context.AddModel(trough, "pen_trough", here);
    layout::AddSolid(trough, {0.0f, 0.2f, 0.0f}, {1.2f, 0.4f, 0.45f}, false);

    // Animals on a loose ring around the paddock's middle, facing about.
    tb::GameObject& herd = at.CreateChild("Animals");
    const float ring = std::min(w, d) * 0.25f;
    for (int i = 0; i < animals; ++i) {
        const float a = 6.2831853f * float(i) / float(animals) + 0.6f;
        tb::GameObject& one =
            layout::AddAnchor(herd, "Animal_" + std::to_string(i), {std::cos(a) * ring, 0.0f, std::sin(a) * ring});
        one.transform().SetLocalEulerAngles({0.0f, float((i * 131) % 360), 0.0f});
        if (!animal.empty()) context.AddModel(one, animal, values.Where("animal"));
        auto& animator = one.AddComponent<tb::Animator>(controller);
        auto& agent = one.AddComponent<tb::NavMeshAgent>();
        agent.speed = speed;
        agent.angularSpeed = 360.0f;
        agent.radius = small ? 0.25f : 0.45f;
        agent.height = height;
        agent.stoppingDistance = 0.1f;
        tb::GameObject& fx = layout::AddAnchor(one, "FxSleep", {0.0f, height + 0.15f, 0.0f}, false);
        fx.AddComponent<SleepFx>().animator = &animator;
        auto& move = one.AddComponent<AnimalAutoMove>();
        move.agent = &agent;
        move.anim = &animator;
        move.fxSleep = &fx;
        // Kept a little off the fence, inside the paddock's island.
        move.area = &at;
        move.areaHalf = {std::max(0.2f, hx - 0.6f), std::max(0.2f, hz - 0.6f)};
        pen.listAnimal.emplace_back(&move);
    }
    // Pieces are laid out around the paddock's middle, clear of the trough.
    tb::GameObject& spot = layout::AddAnchor(at, "PosProduct", {0.0f, 0.0f, 0.0f});
    pen.posProduct = &spot;
    pen.spread = {std::min(2.5f, hx - 0.5f), std::min(2.5f, hz - 0.5f)};
    // The ready mark floats over the laid-out pieces while they wait.
    tb::GameObject& ready = layout::AddAnchor(at, "ReadyMark", {0.0f, 1.4f, 0.0f}, false);
    auto& mark = ready.AddComponent<ProjectedText>();
    mark.text = "\uF058";  // a check in a circle (Font Awesome)
    mark.font = "Bold";
    mark.fontSize = 112.0f;
    mark.outlineWidth = 0.0f;
    mark.color = {0.310f, 0.541f, 0.231f, 1.0f};  // leaf dark: reads on the grass and the soil
    pen.readyMark = &mark;
    pen.timerAnchor = &layout::AddAnchor(at, "Timer", {0.0f, 2.4f, hz}, false);
}
