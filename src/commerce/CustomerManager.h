// The farm's customer spawner: from level 4 on it sends a customer from the
// pool to a free waiting spot at the counter every 10 to 14 seconds, at
// most six at a time (every 2 seconds and one at a time during the
// tutorial). A customer holds its spot and counts towards the cap from the
// moment it is sent until it has walked out again.
#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Routine;
class Scene;
}  // namespace tb

// One waiting spot at the counter and the customer holding it.
struct PosWait {
    tb::Handle<tb::GameObject> posWait;
    tb::Handle<tb::GameObject> customerWait;
};

class CustomerManager : public tb::Component {
    TB_COMPONENT(CustomerManager)
public:
    static constexpr int kMaxTutorial = 1;
    static constexpr int kMax = 6;
    static constexpr double kTutorialWait = 2.0;
    static constexpr int kWaitMin = 10, kWaitMax = 14;  // whole seconds, both included
    static constexpr int kFirstLevel = 4;
    static constexpr int kTutorialSpot = 4;  // the fifth free spot

    static CustomerManager* instance;

    std::vector<tb::Handle<tb::GameObject>> prefCustomers;  // templates, one drawn per spawn
    std::vector<tb::Handle<tb::GameObject>> posSpawn;       // where customers enter and leave
    std::vector<PosWait> ListPosWait;                       // in scene order
    std::vector<tb::Handle<tb::GameObject>> customerControllers;  // present: walking in, waiting, leaving
    int MaxCustomer = kMaxTutorial;
    int tempX = 0;  // spawn counter: 0, 1, 2, 0 ...

    // One spawn attempt; false when skipped (cap reached, no free spot, no template).
    bool SpawnCustomer();
    void RemoveCustomer(tb::GameObject& customer);
    // The spot index a customer holds; -1 when it holds none.
    int SpotOf(const tb::GameObject& customer) const;
    // Every "customer_spawn" point of the scene, in scene order.
    static std::vector<tb::Handle<tb::GameObject>> FindSpawnPoints(tb::Scene& scene);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    tb::Routine SpawnLoop();
};
