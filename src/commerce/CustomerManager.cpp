/*
 * Runs a coroutine that waits, sets the cap for the current stage and tries one spawn per round.
 * An attempt takes a pooled customer, records it both in customerControllers and in a PosWait
 * entry, and hands it to its CustomerController. The two records must stay in step: the list
 * decides the cap, the PosWait handle decides which spot is free. RemoveCustomer clears both;
 * until it is called, a living customer keeps its spot and its place under the cap.
 */
#include "commerce/CustomerManager.h"

#include <algorithm>
#include <functional>
#include <string>

#include "commerce/CustomerController.h"
#include "commerce/UIMission.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "core/layout/PrefabInstance.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SingleInstance.h"
#include "platform/time/Routine.h"

CustomerManager* CustomerManager::instance = nullptr;

namespace {

bool Tutorial() { return PlayerPrefSave::IdMissionCurrent() < CustomerController::kTutorialMissionEnd; }

}  // namespace

void CustomerManager::Awake() { tb::ClaimInstance(instance, *this); }

void CustomerManager::OnDestroy() { tb::ReleaseInstance(instance, *this); }

// A second manager that did not win the instance in Awake starts no loop, so customers are not
// sent twice.
void CustomerManager::Start() {
    if (instance != this) return;
    StartCoroutine(SpawnLoop());
}

// The clone begins with free spots and an empty list, since the recorded customers belong to the
// manager it was copied from.
void CustomerManager::OnCloned(const tb::CloneMap& map) {
    for (auto& t : prefCustomers) map.Remap(t);
    for (auto& p : posSpawn) map.Remap(p);
    for (PosWait& w : ListPosWait) {
        map.Remap(w.posWait);
        w.customerWait.Reset();
    }
    customerControllers.clear();
}

// The stage is read before the wait, so a mission change during a wait takes effect one round
// later.
tb::Routine CustomerManager::SpawnLoop() {
    for (;;) {
        if (Tutorial()) {
            co_await tb::WaitSeconds(kTutorialWait);
            MaxCustomer = kMaxTutorial;
        } else {
            co_await tb::WaitSeconds(double(engine().random().Range(kWaitMin, kWaitMax + 1)));
            MaxCustomer = kMax;
        }
        if (PlayerPrefSave::LevelCurrent() >= kFirstLevel) SpawnCustomer();
    }
}

bool CustomerManager::SpawnCustomer() {
    // A customer that died with its scene no longer counts.
    std::erase_if(customerControllers, [](const tb::Handle<tb::GameObject>& h) { return !h.Get(); });
    std::vector<int> free;
    // A dead customer's handle gives null, so its spot counts as free. Spots whose own object is
    // gone are left out, which is why posWait.Get() is dereferenced below without a check.
    for (size_t i = 0; i < ListPosWait.size(); ++i)
        if (!ListPosWait[i].customerWait.Get() && ListPosWait[i].posWait.Get()) free.push_back(int(i));
    if (int(customerControllers.size()) >= MaxCustomer || free.empty()) return false;

    std::vector<tb::GameObject*> templates;
    for (auto& t : prefCustomers)
        if (tb::GameObject* g = t.Get()) templates.push_back(g);
    std::vector<tb::GameObject*> points;
    for (auto& p : posSpawn)
        if (tb::GameObject* g = p.Get()) points.push_back(g);
    if (templates.empty() || points.empty()) {
        tb::Log::Warn("CustomerManager: no customer template or no spawn point, nobody comes");
        return false;
    }
    tb::Random& random = engine().random();
    tb::GameObject& pick = *templates[size_t(random.Range(0, int(templates.size())))];
    tb::GameObject* customer = SCR_Pool::GetFreeObject(pick);
    CustomerController* controller = customer ? customer->GetComponent<CustomerController>() : nullptr;
    if (!controller) {
        if (customer) customer->SetActive(false);
        tb::Log::Warn("CustomerManager: the template '{}' has no CustomerController", pick.name());
        return false;
    }
    customer->SetName("customer" + std::to_string(tempX));
    customerControllers.push_back(customer);

    int spot = 0;
    glm::vec3 start{0.0f};
    if (Tutorial()) {
        // The index counts among the free spots, not all spots: with six free this takes free[4],
        // with three free it falls back to free[2], the last one.
        spot = free[size_t(std::min<int>(kTutorialSpot, int(free.size()) - 1))];
        start = ListPosWait[size_t(spot)].posWait.Get()->transform().position();
        if (PlayerPrefSave::IdMissionCurrent() == CustomerController::kMissionCustomer) {
            tb::GameObject* at = ListPosWait[size_t(spot)].posWait.Get();
            if (UIMission::instance) UIMission::instance->target = at;
            if (GameManager* gm = GameManager::instance)
                if (gm->targetArrowLookat.size() > size_t(CustomerController::kMissionCustomer))
                    gm->targetArrowLookat[size_t(CustomerController::kMissionCustomer)] = at;
        }
    } else {
        spot = free[size_t(random.Range(0, int(free.size())))];
        start = points[size_t(random.Range(0, int(points.size())))]->transform().position();
    }
    ListPosWait[size_t(spot)].customerWait = customer;
    customer->transform().SetPosition(start);
    // The agent is moved along with the transform, so that it sets out from the new place and not
    // from where the pooled object last stood.
    if (auto* agent = customer->GetComponent<tb::NavMeshAgent>()) agent->Warp(start);

    tb::GameObject& exit = *points[size_t(random.Range(0, int(points.size())))];
    // The counter is passed before it advances, so InitCustomer gets the same 0, 1 or 2 that is in
    // the object's name.
    controller->InitCustomer(exit, *ListPosWait[size_t(spot)].posWait.Get(), tempX);
    tempX = (tempX + 1) % 3;
    return true;
}

void CustomerManager::RemoveCustomer(tb::GameObject& customer) {
    std::erase_if(customerControllers,
                  [&](const tb::Handle<tb::GameObject>& h) { return !h.Get() || h.Get() == &customer; });
    for (PosWait& w : ListPosWait)
        if (w.customerWait.Get() == &customer) w.customerWait.Reset();
}

int CustomerManager::SpotOf(const tb::GameObject& customer) const {
    for (size_t i = 0; i < ListPosWait.size(); ++i)
        if (ListPosWait[i].customerWait.Get() == &customer) return int(i);
    return -1;
}

// Walks depth first, parent before children, and goes on below a match, so nested points are found
// too.
std::vector<tb::Handle<tb::GameObject>> CustomerManager::FindSpawnPoints(tb::Scene& scene) {
    std::vector<tb::Handle<tb::GameObject>> out;
    std::function<void(tb::GameObject&)> walk = [&](tb::GameObject& g) {
        if (const auto* p = g.GetComponent<PrefabInstance>(); p && p->type == "customer_spawn") out.push_back(&g);
        for (const auto& child : g.children()) walk(*child);
    };
    for (const auto& root : scene.roots()) walk(*root);
    return out;
}
