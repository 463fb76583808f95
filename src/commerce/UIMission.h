// The mission panel: the tutorial's current task with its picture, text and
// progress, and the two guidance arrows. Progress messages (OnUpdateMission)
// count only for the current mission; completing it pays its gold, moves
// the index on (5 is followed by 7) and plays the tick before the next task
// shows. Once the list is done the panel stays hidden and OnChangeTutorial
// tells the HUD. Each frame the on-screen arrow points at the task's place
// while the avatar is far from it; near it, the world arrow floats over it.
#pragma once
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

namespace tb {
class Image;
class RectTransform;
class Text;
class UiLayoutLoader;
}  // namespace tb
class BaseUI;
class DataManager;
struct MessageMission;

class UIMission : public tb::Component {
    TB_COMPONENT(UIMission)
public:
    static constexpr int kLastMission = 8;         // the tutorial's missions are 0 .. 8
    static constexpr float kNearDistance = 10.0f;  // metres: the world arrow takes over
    static constexpr float kArrowBob = -150.0f;    // anchored Y the on-screen arrow bobs to
    static constexpr float kTickSeconds = 0.5f;    // the tick's bounce, then the hide
    static constexpr double kNextSeconds = 1.0;    // hidden this long before the next task

    static UIMission* instance;

    tb::Handle<DataManager> dataManager;
    tb::Handle<BaseUI> popup;
    tb::Handle<tb::Image> icon;
    tb::Handle<tb::Image> imgFill;
    tb::Handle<tb::GameObject> iconComplete;
    tb::Handle<tb::Text> txtDes;
    tb::Handle<tb::Text> txtNumberOf;
    tb::Handle<tb::RectTransform> arrowRectTrans;
    tb::Handle<tb::GameObject> target;  // what the on-screen arrow points at; none: no arrow
    glm::vec4 colorNotComplete{0.227f, 0.18f, 0.157f, 1.0f};
    glm::vec4 colorComplete{0.31f, 0.541f, 0.231f, 1.0f};

    // Height above targetArrowLookat[m] at which the world arrow floats, in metres.
    static constexpr float kMetresPerFarmUnit = 0.4f;
    static float ArrowHeight(int mission);

    void SetInfoMission(int id);
    void OnUpdateMission(const MessageMission& m);
    void OnAnimationEndLoading();
    // Show action: fills the panel for the current mission.
    void OnOpen();
    // Hide action: nothing to do.
    void OnClose();

    // The layout type "UIMission": icon, imgFill, iconComplete, txtDes,
    // txtNumberOf, arrowRectTrans (paths), colorNotComplete, colorComplete.
    static void RegisterLayout(tb::UiLayoutLoader& loader);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    void ActionComplete();
    void OnChangeLaguage();
    void PointArrowAt(tb::RectTransform& arrow, const glm::vec3& world);
    int MissionCount() const;
    tb::Subscription hideStep_;
    tb::Subscription nextStep_;
};
