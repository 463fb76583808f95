// The farmer's main house: walking into its zone leads into the decoration
// room. While "Visit your house" (mission 8) is the current task, the visit
// is counted first and the room follows one second later; before that
// mission the house does nothing. Its ring marker shows from mission 8 on
// and grows slightly as the avatar walks in. The mission panel can ask the
// camera to show the house by its object name (ViewCameraFollowName).
#pragma once
#include <glm/vec3.hpp>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class Collider;
}

class MainHouse : public tb::Component {
    TB_COMPONENT(MainHouse)
public:
    static constexpr int kMissionVisit = 8;  // "Visit your house"
    static constexpr double kDelaySeconds = 1.0;
    static constexpr float kRingGrow = 1.2f;
    static constexpr float kRingSeconds = 0.2f;

    MainHouse() = default;
    // A copy takes no pending switch with it.
    MainHouse(const MainHouse& other);

    tb::Handle<tb::GameObject> objCircle;  // the ring marker
    glm::vec3 originScale{1.0f};           // the ring's scale when the house first ran
    tb::Subscription pendingSwitch;        // the one-second delay after the visit is counted

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(tb::Collider& other) override;
    void OnTriggerExit(tb::Collider& other) override;
    void OnCloned(const tb::CloneMap& map) override;

    void ViewCameraFollowName(const std::string& name);
    // Enters the decoration room.
    void ChangeSceneDecor();
    // A switch to the room is under way (delayed or done): further arrivals do nothing.
    bool IsLeaving() const { return leaving_; }

private:
    void TweenRing(float factor);
    bool leaving_ = false;
};
