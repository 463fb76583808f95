/*
 * Leads the player through the missions one at a time. An OnUpdateMission event stores progress
 * and redraws the card; when the need is met, the reward is paid, the saved mission id moves on
 * and ActionComplete plays the tick, hides the card and reopens it for the next mission. Opening
 * the card runs SetInfoMission, which also chooses target. LateUpdate reads target and the saved
 * id and guides the player with either an arrow on the card or one standing in the world.
 */
#include "commerce/UIMission.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>

#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "effects/EffectManager.h"
#include "platform/base/Log.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

// Set by the panel that claims it in Awake and released in OnDestroy.
UIMission* UIMission::instance = nullptr;

namespace {

// The mission whose order board step the tutorial passes over.
constexpr int kMissionBeforeSkip = 5;
// The customer mission: its arrow target is written by the customer spawner.
constexpr int kMissionCustomer = 7;

// Gives null for an index outside the list or an entry whose object is gone, so callers can pass a
// mission id without checking it first.
tb::GameObject* Entry(const std::vector<tb::Handle<tb::GameObject>>& list, int index) {
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].Get() : nullptr;
}

}  // namespace

// Missions 0 and 1 get 5 units, 2 to 6 get 7, mission 7 gets 10 and later ones 15, scaled to
// metres at the end. The order of the tests matters, as each one relies on the smaller ids having
// been taken already.
float UIMission::ArrowHeight(int mission) {
    // Higher for the taller places (a field, a pen or machine, the counter,
    // the house), so the arrow floats clear of each place's roof line.
    float units = 15.0f;
    if (mission <= 1) {
        units = 5.0f;
    } else if (mission <= 6) {
        units = 7.0f;
    } else if (mission == kMissionCustomer) {
        units = 10.0f;
    }
    return units * kMetresPerFarmUnit;
}

// Keeps the arrow visually over its spot when seen from above. With the eye 10 up and 20 away and
// a height of 2, the factor is 2 / 10, so the arrow sits 2 up and 4 towards the eye, on the very
// line the player looks along.
glm::vec3 UIMission::ArrowSpot(const glm::vec3& spot, const glm::vec3& eye, float height) {
    const float above = eye.y - spot.y;
    // With the eye lower than this, the factor would come close to 1, pass it or turn negative,
    // putting the arrow at the camera or behind it. It is raised straight up instead.
    if (above <= height + 0.5f) return spot + glm::vec3(0.0f, height, 0.0f);
    // Slide up the line of sight until the point is `height` above the spot.
    return spot + (eye - spot) * (height / above);
}

// ---- Lifecycle ------------------------------------------------------------------

void UIMission::Awake() {
    // A panel that fails to claim the instance stops here and never hooks into its popup, so
    // opening that popup does not fill the card.
    if (!tb::ClaimInstance(instance, *this)) return;
    if (!dataManager) dataManager = DataManager::instance;
    if (!popup) popup = gameObject().GetComponent<BaseUI>();
    BaseUI* base = popup.Get();
    if (!base) {
        tb::Log::Error("mission panel '{}' has no BaseUI; it cannot show", gameObject().Path());
        return;
    }
    // Weak handles: the lists may outlive this component (a clone copies them).
    const tb::Handle<UIMission> self(this);
    // A fresh entry is appended for this handler, which leaves the entries already in the list as
    // they are. OnOpen then runs on each show, so whoever opens the card need not fill it.
    base->eventShow.emplace_back();
    base->eventShow.back().Add([self] {
        if (UIMission* ui = self.Get()) ui->OnOpen();
    });
    base->eventHide.emplace_back();
    base->eventHide.back().Add([self] {
        if (UIMission* ui = self.Get()) ui->OnClose();
    });
}

void UIMission::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnUpdateMission>(this, &UIMission::OnUpdateMission);
    bus.RegisterListener<EventID::OnAnimationEndLoading>(this, &UIMission::OnAnimationEndLoading);
    bus.RegisterListener<EventID::OnChangeLaguage>(this, &UIMission::OnChangeLaguage);
}

void UIMission::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnUpdateMission>(this, &UIMission::OnUpdateMission);
    EventDispatcherExtension::RemoveListener<EventID::OnAnimationEndLoading>(
        this, &UIMission::OnAnimationEndLoading);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this, &UIMission::OnChangeLaguage);
}

void UIMission::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void UIMission::OnCloned(const tb::CloneMap& map) {
    map.Remap(dataManager);
    map.Remap(popup);
    map.Remap(icon);
    map.Remap(imgFill);
    map.Remap(iconComplete);
    map.Remap(txtDes);
    map.Remap(txtNumberOf);
    map.Remap(arrowRectTrans);
    map.Remap(target);
}

int UIMission::MissionCount() const {
    const DataManager* data = dataManager.Get();
    // Without data the count is 0, so OnAnimationEndLoading treats the missions as finished and
    // does not open the card.
    return data ? data->MissionCount() : 0;
}

// ---- The panel --------------------------------------------------------------------

void UIMission::SetInfoMission(int id) {
    const DataManager* data = dataManager.Get();
    const Mission* mission = data ? data->MissionAt(id) : nullptr;
    // An id past the last mission leaves the card and target as they were.
    if (!mission) return;
    if (tb::Image* picture = icon.Get()) {
        picture->sprite = mission->icon;
        picture->SetNativeSize();
    }
    // The tick is shrunk to nothing rather than deactivated, so ActionComplete can grow it from
    // zero.
    if (tb::GameObject* tick = iconComplete.Get()) tick->transform().SetLocalScale(glm::vec3(0.0f));
    if (tb::Text* text = txtDes.Get())
        text->text = LanguageManager::instance
                         ? LanguageManager::instance->GetValueLanguage(mission->idLanguage)
                         : std::string();
    const int progress = PlayerPrefSave::GetCountMission(id);
    if (tb::Text* count = txtNumberOf.Get())
        count->text = std::to_string(progress) + "/" + std::to_string(mission->CountNeed);
    // Progress 3 of 4 fills 0.75 and 6 of 4 stays at 1. The max keeps a need of 0 from dividing by
    // zero.
    if (tb::Image* fill = imgFill.Get())
        fill->fillAmount = std::clamp(float(progress) / float(std::max(1, mission->CountNeed)), 0.0f, 1.0f);
    // For the other missions the target comes from the manager's list by id, and a missing entry
    // clears it, which hides the card's arrow.
    if (PlayerPrefSave::IdMissionCurrent() != kMissionCustomer)
        target = GameManager::instance ? Entry(GameManager::instance->targetMissionLookat, id) : nullptr;
}

void UIMission::OnOpen() {
    SetInfoMission(PlayerPrefSave::IdMissionCurrent());
}

void UIMission::OnClose() {}

void UIMission::OnUpdateMission(const MessageMission& m) {
    // Progress for a mission other than the current one is dropped, so work done ahead of time
    // does not count towards it.
    if (m.id != PlayerPrefSave::IdMissionCurrent()) return;
    PlayerPrefSave::SetCountMission(m.id, m.count);
    SetInfoMission(m.id);
    const DataManager* data = dataManager.Get();
    const Mission* mission = data ? data->MissionAt(m.id) : nullptr;
    // Every sender adds 1, so the progress meets the need exactly; a stored
    // count already past it (a damaged save) completes instead of sticking.
    if (!mission || PlayerPrefSave::GetCountMission(m.id) < mission->CountNeed) return;

    // The reward is paid before the id moves on; after that, the check at the top turns away
    // further messages for this mission, so it is not paid twice.
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(0, mission->reward, false);
    if (UIController::instance) UIController::instance->ChangeGold(mission->reward);
    // Mission 4 leads to 5, but 5 leads straight to 7. The new id must be saved before
    // ActionComplete, whose timers read it to choose what comes next.
    PlayerPrefSave::SetIdMissionCurrent(m.id + (m.id == kMissionBeforeSkip ? 2 : 1));
    // With the old place forgotten, LateUpdate keeps the card's arrow hidden until a new target is
    // set.
    target = nullptr;
    ActionComplete();
}

void UIMission::ActionComplete() {
    if (tb::Text* text = txtDes.Get()) text->color = colorComplete;
    if (tb::GameObject* tick = iconComplete.Get()) {
        // A tween still running on the tick would fight the new one over the scale.
        tb::KillTweensOf(tick->transform());
        tb::TweenScale(tick->transform(), 1.0f, kTickSeconds).SetEase(tb::Ease::OutBounce);
    }
    // Both pending steps are cancelled, so a completion that follows quickly restarts the sequence
    // instead of having the older timers hide or reopen the card in the middle of it.
    hideStep_.Dispose();
    nextStep_.Dispose();
    // The wait equals the length of the tick's tween, so the card goes away as the tick finishes
    // growing. Both timers are tied to this component and end when it is destroyed.
    hideStep_ = engine().scheduler().Timer(*this, tb::Until::Destroyed, kTickSeconds, [this] {
        if (BaseUI* base = popup.Get()) base->HidePopup(true);
        // Started from inside the first timer, so the pause counts from the moment the card is
        // hidden. Colour and tick are reset during that pause, out of the player's sight.
        nextStep_ = engine().scheduler().Timer(*this, tb::Until::Destroyed, kNextSeconds, [this] {
            if (tb::Text* text = txtDes.Get()) text->color = colorNotComplete;
            if (tb::GameObject* tick = iconComplete.Get()) {
                tb::KillTweensOf(tick->transform());
                tick->transform().SetLocalScale(glm::vec3(0.0f));
            }
            // The id already names the next mission here. While one is left, showing the popup
            // fills the card through OnOpen; after the last, OnChangeTutorial is posted instead.
            if (PlayerPrefSave::IdMissionCurrent() < MissionCount()) {
                if (BaseUI* base = popup.Get()) base->ShowPopup(true);
            } else {
                EventDispatcher::Instance().PostEvent<EventID::OnChangeTutorial>();
            }
        });
    });
}

void UIMission::OnAnimationEndLoading() {
    if (PlayerPrefSave::IdMissionCurrent() >= MissionCount()) return;
    if (BaseUI* base = popup.Get()) base->ShowPopup(true);
    tb::RectTransform* arrow = arrowRectTrans.Get();
    // The bob moves the arrow's first child, not the arrow. PointArrowAt turns the parent, so the
    // child swings along whichever way the arrow points.
    tb::GameObject* bob = arrow ? arrow->gameObject().GetChild(0) : nullptr;
    if (!bob) return;
    tb::RectTransform& rect = tb::RectOf(*bob);
    // Loading can end more than once, and the endless tween from the time before must not pile up
    // with the new one.
    tb::KillTweensOf(rect);
    tb::TweenFloat(
        rect, [](tb::RectTransform& r) { return r.anchoredPosition().y; },
        [](tb::RectTransform& r, float y) {
            r.SetAnchoredPosition({r.anchoredPosition().x, y});
        },
        kArrowBob, 1.0f)
        .SetEase(tb::Ease::Linear)
        .SetLoops(-1, tb::LoopType::Yoyo);
}

void UIMission::OnChangeLaguage() {
    const DataManager* data = dataManager.Get();
    const int id = PlayerPrefSave::IdMissionCurrent();
    // With the missions finished there is no text to translate. Only the description is rewritten,
    // since the progress is plain numbers.
    if (!data || id >= data->MissionCount() || !LanguageManager::instance) return;
    if (const Mission* mission = data->MissionAt(id))
        if (tb::Text* text = txtDes.Get())
            text->text = LanguageManager::instance->GetValueLanguage(mission->idLanguage);
}

// ---- Guidance arrows -------------------------------------------------------------------

void UIMission::LateUpdate() {
    // Runs after the frame's updates and picks one of three outcomes: no guidance past the last
    // guided mission, the world arrow near the goal or with its spot in view, or the card's arrow
    // pointing the way.
    GameManager* manager = GameManager::instance;
    if (!manager) return;
    const int m = PlayerPrefSave::IdMissionCurrent();
    tb::GameObject* worldArrow = manager->objArrow.Get();
    tb::RectTransform* arrow = arrowRectTrans.Get();
    // Hiding by scale leaves the object active. The near case below deactivates it instead, so
    // showing the arrow again has to restore both.
    auto hideScreenArrow = [arrow] {
        if (arrow) arrow->transform().SetLocalScale(glm::vec3(0.0f));
    };
    if (m > kLastMission) {
        if (worldArrow) worldArrow->SetActive(false);
        hideScreenArrow();
        return;
    }
    tb::GameObject* goal = target.Get();
    if (!goal) {
        hideScreenArrow();
        return;
    }
    tb::GameObject* player = manager->player.Get();
    if (!player) return;
    const glm::vec3 goalPosition = goal->transform().position();
    // The distance is measured to target, whereas the view test and the world arrow use over, a
    // separate object from the manager's second list.
    const float d = glm::distance(player->transform().position(), goalPosition);
    tb::GameObject* over = Entry(manager->targetArrowLookat, m);
    // The world arrow takes over near the place and as soon as its spot is
    // in view, so walking towards a place never leaves both arrows hidden and
    // the card's arrow never points at a place the player already sees.
    if (d < kNearDistance || (over && InView(over->transform().position()))) {
        if (arrow) arrow->gameObject().SetActive(false);
        if (!worldArrow) return;
        // Close to a goal with no arrow spot of its own, neither arrow is shown.
        worldArrow->SetActive(over != nullptr);
        if (over) {
            const glm::vec3 spot = over->transform().position();
            const tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
            const float height = ArrowHeight(m);
            // The position is set anew each frame because ArrowSpot depends on where the camera
            // is. Without a camera the arrow simply stands above the spot.
            worldArrow->transform().SetPosition(brain ? ArrowSpot(spot, brain->Output().position, height)
                                                      : spot + glm::vec3(0.0f, height, 0.0f));
        }
        return;
    }
    if (worldArrow) worldArrow->SetActive(false);
    if (!arrow) return;
    arrow->gameObject().SetActive(true);
    // Undoes the zero scale that hideScreenArrow may have left; activating alone would keep the
    // arrow invisible.
    arrow->transform().SetLocalScale(glm::vec3(1.0f));
    PointArrowAt(*arrow, goalPosition);
}

bool UIMission::InView(const glm::vec3& world) const {
    const tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
    // Without a camera nothing counts as in view, which leaves the distance alone to switch the
    // arrows.
    if (!brain) return false;
    const glm::vec3 v = brain->WorldToViewportPoint(world);
    // The depth test comes first because a point behind the camera can still project inside the
    // frame. The margins keep a place at the very edge from counting as seen.
    return v.z > 0.0f && v.x >= kViewMarginX && v.x <= 1.0f - kViewMarginX && v.y >= kViewBottom &&
           v.y <= kViewTop;
}

void UIMission::PointArrowAt(tb::RectTransform& arrow, const glm::vec3& world) {
    const tb::CameraBrain* brain = tb::CameraBrain::Of(engine());
    const tb::Canvas* canvas = arrow.canvas();
    if (!brain || !canvas) return;
    const glm::vec3 screen = brain->WorldToScreenPoint(world);
    // Both points are brought into canvas units before subtracting, so the direction holds
    // whatever the canvas scale. It runs from the target to the arrow.
    glm::vec2 up = arrow.CanvasPosition() - canvas->ScreenToCanvas(glm::vec2(screen));
    // Behind the camera the projection comes out mirrored through the centre.
    if (screen.z <= 0.0f) up = -up;
    // With the target right under the arrow there is no direction to take, so the last angle
    // stays.
    if (glm::length(up) < 1e-3f) return;
    // The arrow's up turns away from the target, so its tip (drawn along
    // its local down) points at it.
    const float z = glm::degrees(std::atan2(-up.x, up.y));
    // A target straight below gives up (0, 1) and 0 degrees; one to the right gives up (-1, 0) and
    // 90 degrees, which swings the downward tip to the right.
    arrow.transform().SetLocalEulerAngles({0.0f, 0.0f, z});
}

// ---- Layout --------------------------------------------------------------------------

void UIMission::RegisterLayout(tb::UiLayoutLoader& loader) {
    static const char* const kPaths[] = {"icon",   "imgFill",     "iconComplete",
                                         "txtDes", "txtNumberOf", "arrowRectTrans"};
    // Colours are read in the first callback, while the paths are merely consumed there and
    // resolved to objects in the second.
    loader.Register<UIMission>(
        "UIMission",
        [](UIMission& c, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
            r.Color("colorNotComplete", c.colorNotComplete);
            r.Color("colorComplete", c.colorComplete);
        },
        [](UIMission& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            auto linked = [&](const char* k, auto* sample) {
                using T = std::remove_pointer_t<decltype(sample)>;
                tb::GameObject* g = object(k);
                T* component = g ? g->GetComponent<T>() : nullptr;
                // An object of the wrong kind is logged with its path and leaves the handle empty;
                // a field left out does so silently.
                if (g && !component)
                    tb::Log::Error("UIMission layout field '{}' names '{}' of the wrong kind", k, g->Path());
                return component;
            };
            c.icon = linked("icon", static_cast<tb::Image*>(nullptr));
            c.imgFill = linked("imgFill", static_cast<tb::Image*>(nullptr));
            c.iconComplete = object("iconComplete");
            c.txtDes = linked("txtDes", static_cast<tb::Text*>(nullptr));
            c.txtNumberOf = linked("txtNumberOf", static_cast<tb::Text*>(nullptr));
            // The rectangle is taken through RectOf, not through the component lookup the fields
            // above use.
            if (tb::GameObject* g = object("arrowRectTrans")) c.arrowRectTrans = &tb::RectOf(*g);
        });
}
