/*
 * Shows visual feedback by taking pooled copies of templates, placing them and starting their
 * motion. A farm spawner gives its copy a world position, while an interface spawner moves its
 * copy onto the canvas and, for flying icons, turns the world point into a canvas point. Spawners
 * reach the pool through Take, and an empty result makes them skip that effect. The homing
 * emitters work differently: each reward kind gets one on first use and the manager keeps its
 * handle. Waking clears the pool, and destruction removes what was left on the canvas of another
 * scene.
 */
#include "effects/EffectManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/SCR_Pool.h"
#include "effects/FxTxtCountFly.h"
#include "effects/ItemFlyOnUI.h"
#include "effects/ParticleFlyUI.h"
#include "effects/UIParticleHoming.h"
#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SingleInstance.h"
#include "platform/time/Scheduler.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/view/ParticleEmitter.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

EffectManager* EffectManager::instance = nullptr;

// A second manager that cannot claim the instance returns before the flush, so it does not throw
// away copies the first one is still using.
void EffectManager::Awake() {
    if (!tb::ClaimInstance(instance, *this)) return;
    // The copies of the scene before this one died with it. Done on waking
    // rather than on the first frame, so nothing of this scene that takes a
    // copy in its own Start loses its bucket.
    SCR_Pool::Flush();
}

// A manager that does not hold the instance cleans up nothing. The four templates listed are those
// whose copies SpawnOnUI and SpawnIncomeTextUI move to a canvas; the scene comparison skips copies
// that go with the manager's own scene.
void EffectManager::OnDestroy() {
    if (!tb::ReleaseInstance(instance, *this)) return;
    // Interface copies live on the start scene's canvas, which outlasts the
    // farm: take them along so each farm visit starts clean.
    for (const auto* t : {&fxProductOnUi, &fxExpOnUi, &fxGemOnUi, &fxRewardUI})
        if (tb::GameObject* templateObject = t->Get())
            for (tb::GameObject* copy : SCR_Pool::GetObjectList(*templateObject))
                if (&copy->scene() != &gameObject().scene()) engine().scenes().Destroy(*copy);
    // Emitters made by IncomeEmitter do not come from the pool, so the loop above never reaches
    // them.
    for (auto* emitter : {&goldFxUI, &expFxUI, &gemFxUI})
        if (UIParticleHoming* e = emitter->Get())
            if (&e->gameObject().scene() != &gameObject().scene()) engine().scenes().Destroy(e->gameObject());
}

// Swaps the template handles for their counterparts in the clone; without this the cloned manager
// would go on copying the templates of its source.
void EffectManager::OnCloned(const tb::CloneMap& map) {
    for (auto* h : {&fxProduct, &fxGem, &fxProductOnUi, &fxExpOnUi, &fxGemOnUi, &fxtxtCount, &fxRewardUI, &fxGold})
        map.Remap(*h);
    for (auto& h : listFx) map.Remap(h);
}

// Null stands for both an empty template handle and a pool with nothing to give, so callers test
// one pointer. The copy may have flown before, which is why spawners set its place, text or
// rotation on every use.
tb::GameObject* EffectManager::Take(const tb::Handle<tb::GameObject>& templateObject) {
    tb::GameObject* t = templateObject.Get();
    return t ? SCR_Pool::GetFreeObject(*t) : nullptr;
}

// The timer keeps a handle, not the reference, because the copy may be destroyed while it waits;
// the handle then gives null and nothing happens. The timer itself lasts no longer than this
// manager.
void EffectManager::DeactivateLater(tb::GameObject& copy, double seconds) {
    tb::Handle<tb::GameObject> handle(&copy);
    engine().scheduler().Timer(*this, tb::Until::Destroyed, seconds, [handle] {
        if (tb::GameObject* g = handle.Get()) g->SetActive(false);
    });
}

// ---------------------------------------------------------------- bursts

void EffectManager::SpawnFxProduct(int idProduct, tb::GameObject& target) {
    // Read once, so the burst, the star and the count start from the same point. Without a burst
    // template the other two still appear.
    const glm::vec3 pos = target.transform().position();
    if (tb::GameObject* copy = Take(fxProduct)) {
        copy->transform().SetPosition(pos);
        if (auto* flyer = copy->GetComponent<ParticleFlyUI>()) flyer->SetInfoProduct(idProduct);
    }
    SpawnFxExpOnUI(pos);
    SpawnFxTxtCount(pos);
}

void EffectManager::SpawnFxGem(tb::GameObject& target) {
    const glm::vec3 pos = target.transform().position();
    if (tb::GameObject* copy = Take(fxGem)) {
        copy->transform().SetPosition(pos);
        // kGem takes the place of a product id, which lets the product flyer serve gems too.
        if (auto* flyer = copy->GetComponent<ParticleFlyUI>()) flyer->SetInfoProduct(ParticleFlyUI::kGem);
    }
    SpawnFxExpOnUI(pos);
    SpawnFxTxtCount(pos);
}

// ---------------------------------------------------------------- icons onto the display

tb::GameObject* EffectManager::SpawnOnUI(const tb::Handle<tb::GameObject>& templateObject, glm::vec3 pos,
                                         FlyTarget target) {
    // These checks come before Take, so no copy leaves the pool when there is nowhere to put it.
    tb::Canvas* canvas = effects::MainCanvas();
    tb::GameObject* parent = effects::FlyParent();
    if (!canvas || !parent || !templateObject) return nullptr;
    tb::GameObject* copy = Take(templateObject);
    if (!copy) return nullptr;
    copy->SetParent(parent, false);
    copy->SetSiblingIndex(parent->childCount() - 1);  // over the display's own icons
    tb::RectTransform& rect = tb::RectOf(*copy);
    // The world point is converted once, at launch: the icon starts where the point is seen now
    // and does not follow it if the camera moves.
    rect.SetCanvasPosition(effects::CanvasPointOf(engine(), *canvas, pos));
    if (auto* fly = copy->GetComponent<ItemFlyOnUI>()) {
        // When the display has no rect for this target, the icon still gets a fixed canvas point
        // to fly to.
        const FlyDestination to = effects::Destination(target);
        if (to.rect) {
            fly->Fly(*to.rect);
        } else {
            fly->FlyTo(to.point);
        }
    }
    return copy;
}

void EffectManager::SpawnFxProductOnUI(glm::vec3 pos, int idProduct) {
    // The badge is shown before the icon is launched towards it, and even if no icon can be made.
    if (UIController* ui = UIController::instance)
        if (UIMain* hud = ui->UIMain.Get())
            if (tb::GameObject* badge = hud->storeHouse.Get())
                if (auto* popup = badge->GetComponent<BaseUI>()) popup->ShowPopup(false);
    tb::GameObject* copy = SpawnOnUI(fxProductOnUi, pos, FlyTarget::Storage);
    if (!copy) return;
    const ItemProduct* product = DataManager::instance ? DataManager::instance->Product(idProduct) : nullptr;
    if (auto* image = copy->GetComponent<tb::Image>(); image && product) {
        // Set on each flight because a reused copy may still carry another product's picture. The
        // native size then replaces the square size of the template.
        image->sprite = product->icon;
        image->SetNativeSize();
    }
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundProductOnUI);
}

void EffectManager::SpawnFxExpOnUI(glm::vec3 pos) { SpawnOnUI(fxExpOnUi, pos, FlyTarget::Exp); }

void EffectManager::SpawnFxGemOnUI(glm::vec3 pos) { SpawnOnUI(fxGemOnUi, pos, FlyTarget::Gem); }

// ---------------------------------------------------------------- farm texts and coins

void EffectManager::SpawnFxTxtCount(glm::vec3 pos) {
    tb::GameObject* copy = Take(fxtxtCount);
    if (!copy) return;
    copy->SetParent(&gameObject());
    // Set after the parent, so the change of parent cannot shift it. A harvest at height 0 starts
    // its text at height 1.6.
    copy->transform().SetPosition(pos + glm::vec3(0.0f, kTxtCountLift, 0.0f));
    if (auto* fly = copy->GetComponent<FxTxtCountFly>()) fly->SetTotal(1);
}

void EffectManager::SpawnGold(tb::GameObject& posStart, tb::GameObject& posEnd, float timeMove) {
    tb::GameObject* coin = Take(fxGold);
    if (!coin) return;
    tb::Transform& tf = coin->transform();
    // A reused coin may still have tweens from its last flight, and it ended that flight turned by
    // 720 degrees; both are cleared so the new hop starts clean.
    tb::KillTweensOf(tf);
    tf.SetPosition(posStart.transform().position());
    tf.SetLocalEulerAngles(glm::vec3(0.0f));
    // The end point is read now, so the coin does not follow posEnd if it moves. Hop and spin
    // share timeMove: at 0.5 seconds each of the two turns takes 0.25 seconds and the spin ends on
    // landing.
    tb::TweenJump(tf, posEnd.transform().position(), kGoldJumpPower, 1, timeMove)
        .SetEase(tb::Ease::Linear)
        .OnComplete([coin] { coin->SetActive(false); });
    // Two turns in the air: it catches the light like a tossed coin.
    tb::TweenLocalRotate(tf, glm::vec3(0.0f, 720.0f, 0.0f), timeMove, tb::RotateMode::FastBeyond360)
        .SetEase(tb::Ease::Linear);
}

// ---------------------------------------------------------------- rewards on the interface

UIParticleHoming* EffectManager::IncomeEmitter(int type) {
    // Any type other than 0 or 1 falls to gems. The slot is a reference to the member handle, so
    // filling it below is what makes the next call reuse the emitter.
    tb::Handle<UIParticleHoming>& slot = type == 0 ? goldFxUI : type == 1 ? expFxUI : gemFxUI;
    const FlyTarget target = type == 0 ? FlyTarget::Gold : type == 1 ? FlyTarget::Exp : FlyTarget::Gem;
    if (!slot) {
        tb::Canvas* canvas = effects::MainCanvas();
        if (!canvas) return nullptr;
        tb::GameObject& object = tb::CreateUiObject(canvas->gameObject(), type == 0   ? "GoldFxUI"
                                                                          : type == 1 ? "ExpFxUI"
                                                                                      : "GemFxUI");
        tb::RectTransform& rect = tb::RectOf(object);
        // Anchors in opposite corners with no size delta stretch the object over the whole canvas,
        // whatever its size.
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        auto& emitter = object.AddComponent<UIParticleHoming>();
        emitter.sprite = icon[size_t(type == 0 ? 0 : type == 1 ? 1 : 2)];
        slot = &emitter;
    }
    UIParticleHoming* emitter = slot.Get();
    // The display may have been rebuilt since: aim again at every release.
    const FlyDestination to = effects::Destination(target);
    emitter->target = to.rect;
    emitter->targetPoint = to.point;
    // Half the size is the centre: a canvas of 1080 by 1920 gives 540, 960. Read on each call, so
    // a resized canvas is followed.
    if (tb::Canvas* canvas = effects::MainCanvas()) emitter->origin = canvas->size() * 0.5f;
    // Over everything else the canvas draws.
    tb::GameObject& object = emitter->gameObject();
    if (object.parent()) object.SetSiblingIndex(object.parent()->childCount() - 1);
    return emitter;
}

void EffectManager::SpawnIncomeUI(int type, int _total) {
    if (UIParticleHoming* emitter = IncomeEmitter(type)) emitter->Release(std::min(_total, 200));
}

std::string EffectManager::RewardText(double total, bool isDeco) {
    // With isDeco, 1.5 becomes "+1.500", which keeps small fractions visible; other amounts take
    // the shared currency format.
    return "+" + (isDeco ? fmt::format("{:.3f}", total) : CurrencyManager::Convert(total));
}

void EffectManager::SpawnIncomeTextUI(int type, double _total, bool isDeco) {
    tb::Canvas* canvas = effects::MainCanvas();
    if (!canvas || !fxRewardUI) return;
    tb::GameObject* copy = Take(fxRewardUI);
    if (!copy) return;
    copy->SetParent(&canvas->gameObject(), false);
    copy->SetSiblingIndex(canvas->gameObject().childCount() - 1);
    tb::RectTransform& rect = tb::RectOf(*copy);
    // A reused copy was left at the reward icon by its last flight, so it is brought back to the
    // centre.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    if (tb::GameObject* label = copy->GetChild(0))
        if (auto* text = label->GetComponent<tb::Text>()) text->text = RewardText(_total, isDeco);
    if (tb::GameObject* picture = copy->GetChild(1))
        if (auto* image = picture->GetComponent<tb::Image>(); image && type >= 0 && type < int(icon.size()))
            image->sprite = icon[size_t(type)];

    tb::Transform& tf = copy->transform();
    // Scale tweens run on the transform and the flight runs on the rect, so both targets have to
    // be cleared.
    tb::KillTweensOf(tf);
    tb::KillTweensOf(rect);
    tf.SetLocalScale(glm::vec3(0.0f));
    tb::TweenScale(tf, 1.0f, 0.3f);
    if (type < 0 || type > 2) return;  // no icon to go to: it stays at the centre

    const FlyDestination to = effects::Destination(type == 0 ? FlyTarget::Gold : type == 1 ? FlyTarget::Exp
                                                                                           : FlyTarget::Gem);
    // The display can be destroyed during the flight, so the completion step looks the icon up
    // through a handle and skips the pulse if it is gone.
    tb::Handle<tb::RectTransform> iconRect(to.rect);
    // The text grows for 0.3 seconds, rests until 0.5 and arrives at 1.5 seconds after the spawn.
    tb::TweenVec2(rect, &tb::RectTransform::CanvasPosition, &tb::RectTransform::SetCanvasPosition, to.point, 1.0f)
        .SetDelay(0.5f)
        .SetEase(tb::Ease::Linear)
        .OnComplete([copy, iconRect] {
            copy->SetActive(false);
            tb::RectTransform* r = iconRect.Get();
            if (!r) return;
            tb::Transform& icon = r->transform();
            // Rewards landing close together would otherwise run two pulses on one icon; the new
            // one replaces the old and ends at scale 1.
            tb::KillTweensOf(icon);
            auto pulse = tb::TweenSequence(r->gameObject());
            pulse.Append(tb::TweenScale(icon, 1.1f, 0.1f)).Append(tb::TweenScale(icon, 1.0f, 0.1f));
        });
}

// ---------------------------------------------------------------- general effects

void EffectManager::SpawnFx(int id, glm::vec3 pos, tb::GameObject* parent) {
    // Tested as a signed number before the cast, since a negative id would turn into a huge index.
    if (id < 0 || id >= int(listFx.size())) {
        tb::Log::Warn("effects: no general effect {}", id);
        return;
    }
    tb::GameObject* copy = Take(listFx[size_t(id)]);
    if (!copy) return;
    copy->SetParent(parent ? parent : &gameObject());
    copy->transform().SetPosition(pos);
    DeactivateLater(*copy, kFxSeconds);
}

void EffectManager::SpawnFxAnimalFeed(int idFood, glm::vec3 pos, int count) {
    if (listFx.size() <= size_t(kFxFeed)) return;
    tb::GameObject* copy = Take(listFx[size_t(kFxFeed)]);
    if (!copy) return;
    copy->SetParent(&gameObject());
    copy->transform().SetPosition(pos);
    if (auto* emitter = copy->GetComponent<tb::ParticleEmitter>()) {
        tb::ParticleSettings& s = emitter->Settings();
        // The burst becomes the only source of pieces and replaces the count left by the template
        // or an earlier feeding. A count of 5 gives five pieces at time 0, and -2 is raised to an
        // empty burst.
        s.emissionRate = 0.0f;
        s.bursts = {{0.0f, std::max(0, count)}};
        const ItemProduct* food = DataManager::instance ? DataManager::instance->Product(idFood) : nullptr;
        if (food && !food->mesh.empty()) {
            // The feed model carries its own colours: the food's material.
            emitter->look = tb::ParticleLook::Model;
            emitter->modelName = food->mesh;
        }
    }
    DeactivateLater(*copy, kFeedSeconds);
}
