// The mission panel: the tutorial's current task with its picture, text and
// progress, and the two guidance arrows. Progress messages (OnUpdateMission)
// count only for the current mission; completing it pays its gold, moves
// the index on (5 is followed by 7) and plays the tick before the next task
// shows. Once the list is done the panel stays hidden and OnChangeTutorial
// tells the HUD. Each frame the on-screen arrow points at the task's place
// while it is out of view; near it or once it is in view, the world arrow
// floats over it, its tip on the place as the player sees it.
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
    // Heights and distances are tuned in farm units; our farm is built in
    // metres around a 1.8 m farmer, where a farm unit is 0.4 m.
    static constexpr float kMetresPerFarmUnit = 0.4f;
    // Nearer than this (10 farm units) the world arrow takes over; it also
    // does as soon as its spot is in view, so one arrow always shows.
    static constexpr float kNearDistance = 10.0f * kMetresPerFarmUnit;
    // The part of the view (0..1, y up) in which a spot counts as seen: clear
    // of the screen's edges and of the HUD along the top.
    static constexpr float kViewMarginX = 0.06f;
    static constexpr float kViewBottom = 0.06f;
    static constexpr float kViewTop = 0.82f;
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
    static float ArrowHeight(int mission);
    // Where the world arrow's tip goes for a spot seen from `eye`: `height`
    // above the spot's ground level, on the line of sight from the eye to the
    // spot, so that the tip touches the spot on screen instead of marking
    // whatever stands behind it. Straight over the spot when the eye is no
    // higher than that.
    static glm::vec3 ArrowSpot(const glm::vec3& spot, const glm::vec3& eye, float height);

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
    bool InView(const glm::vec3& world) const;
    int MissionCount() const;
    tb::Subscription hideStep_;
    tb::Subscription nextStep_;
};
