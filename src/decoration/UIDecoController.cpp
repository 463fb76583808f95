/*
 * Runs the decoration shop panel and the room's idle gem counter. The panel side follows the game
 * state, slides the shop in and out, and refills a grid of reused cards for one slot at a time.
 * The income side works out the waiting gems again on a timer from saved moments, and a claim pays
 * the last figure worked out. Two fields link the calls: Refill leaves the slot in currentTab for
 * a language change to redraw, and CaculatorGemIdleDecor leaves the amount in gem for
 * ClaimRewardIdle.
 */
#include "decoration/UIDecoController.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "core/data/Language.h"
#include "decoration/ItemUIDeco.h"
#include "effects/EffectManager.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/AudioManager.h"
#include "ui/CanvasHelper.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

using Meadowgate::DecoHouse::IdleEarner;
using Meadowgate::DecoHouse::IdleIncome;
using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

UIDecoController* UIDecoController::instance = nullptr;

namespace {

std::string Language(int id) {
    return LanguageManager::instance ? LanguageManager::instance->GetValueLanguage(id) : std::string();
}

void PlaySound(int id) {
    if (AudioManager::instance) AudioManager::instance->PlaySound(id);
}

void SetText(const tb::Handle<tb::Text>& h, const std::string& text) {
    if (tb::Text* t = h.Get()) t->text = text;
}

// Scale 0 hides an object and 1 shows it without changing its active state; z stays 1 because the
// interface is flat.
void SetScale(const tb::Handle<tb::GameObject>& h, float s) {
    if (tb::GameObject* o = h.Get()) o->transform().SetLocalScale(glm::vec3(s, s, 1.0f));
}

}  // namespace

void UIDecoController::Awake() {
    instance = this;
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<tb::CanvasGroup>();
}

void UIDecoController::OnDestroy() {
    // Another controller may have taken over the pointer in its Awake, so it is cleared only while
    // it still names this one.
    if (instance == this) instance = nullptr;
}

void UIDecoController::OnEnable() {
    auto& bus = EventDispatcher::Instance();
    bus.RegisterListener<EventID::OnShowUIDeco>(this, &UIDecoController::OnShowUIDeco);
    bus.RegisterListener<EventID::OnChangeGem>(this, &UIDecoController::OnChangeGem);
    bus.RegisterListener<EventID::OnChangeLaguage>(this, &UIDecoController::OnChangeLaguage);
    GameStateManager::AddOnStateChanged(this, &UIDecoController::GameStateManager_OnStateChanged);
    // Each handler's id is kept beside its button in bound_, so OnDisable can remove just these
    // handlers. Unset buttons are skipped.
    auto bind = [this](const tb::Handle<tb::Button>& h, std::function<void()> f) {
        if (tb::Button* b = h.Get()) bound_.emplace_back(h, b->onClick.Add(std::move(f)));
    };
    bind(btnOpen, [this] { OpenPopup(); });
    bind(btnClaim, [this] { ClaimRewardIdle(); });
    // The loop index is captured by value, so each tab keeps its own number. That number is also
    // the slot id given to Refill.
    for (int i = 0; i < kTabs; ++i) bind(btnTab[size_t(i)], [this, i] { BtnSelectDeco(i); });
}

void UIDecoController::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowUIDeco>(this, &UIDecoController::OnShowUIDeco);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeGem>(this, &UIDecoController::OnChangeGem);
    EventDispatcherExtension::RemoveListener<EventID::OnChangeLaguage>(this, &UIDecoController::OnChangeLaguage);
    GameStateManager::RemoveOnStateChanged(this, &UIDecoController::GameStateManager_OnStateChanged);
    for (auto& [h, id] : bound_)
        if (tb::Button* b = h.Get()) b->onClick.Remove(id);
    // Emptied so that the next OnEnable starts a new list and stale ids are not removed a second
    // time.
    bound_.clear();
}

void UIDecoController::Start() {
    dataManager = DataManager::instance;
    // Opens on slot 0 with the first tab highlighted. BtnSelectDeco would do the same but also
    // play the click sound.
    Refill(0);
    for (int i = 0; i < kTabs; ++i) {
        SetScale(btnSelect[size_t(i)], i == 0 ? 1.0f : 0.0f);
        SetScale(btnUnSelect[size_t(i)], i == 0 ? 0.0f : 1.0f);
    }
    // The state may have been set before this screen existed.
    SetShown(GameStateManager::CurrentState() == GameState::SceneDecorRoom);
    OnChangeGem();
    CaculatorGemIdleDecor();
    // A tick adds nothing to a running sum; it works out the whole amount again from the saved
    // moments, so a late tick loses no gems.
    counter_ = engine().scheduler().Interval(*this, tb::Until::Destroyed, 1.0, [this] { CaculatorGemIdleDecor(); });
}

// Alpha alone would leave an invisible panel that still takes touches, so input is switched with
// it. The object stays active while hidden, which keeps its listeners registered for the state
// change that shows it again.
void UIDecoController::SetShown(bool shown) {
    if (tb::CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

void UIDecoController::GameStateManager_OnStateChanged(GameState current, GameState, const void*) {
    if (current == GameState::SceneDecorRoom) {
        SetShown(true);
        OpenPopup();
    } else {
        SetShown(false);
    }
}

void UIDecoController::Slide(tb::GameObject* panel, float y) {
    if (!panel) return;
    auto* rect = panel->GetComponent<tb::RectTransform>();
    if (!rect) return;
    // Ends a slide still under way; otherwise two quick presses would leave two tweens writing the
    // same position. The new slide starts from wherever the panel is now, and x is kept.
    tb::KillTweensOf(*rect);
    tb::TweenVec2(*rect, &tb::RectTransform::anchoredPosition, &tb::RectTransform::SetAnchoredPosition,
                  glm::vec2(rect->anchoredPosition().x, y), kSlideSeconds);
}

// Works as a toggle: a call while the panel is open closes it. The new isOpening also steers the
// room's camera, as ManagerDecorRoom reads it each frame.
void UIDecoController::OpenPopup() {
    const bool opening = !isOpening;
    Slide(tfPopupDeco.Get(), opening ? kPanelOpenY : kPanelClosedY);
    Slide(tfGroupButtonDeco.Get(), opening ? kButtonsOpenY : kButtonsClosedY);
    isOpening = opening;
    if (tb::GameObject* arrow = iconOpen.Get())
        arrow->transform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, opening ? 180.0f : 0.0f));
    PlaySound(opening ? kSoundOpen : kSoundClose);
    // The alignment is chosen again at each toggle, so it follows the screen's orientation at that
    // moment.
    if (tb::GameObject* content = tfContent.Get())
        if (auto* grid = content->GetComponent<tb::GridLayoutGroup>())
            grid->childAlignment = CanvasHelper::LandScape() ? tb::TextAnchor::MiddleCenter : tb::TextAnchor::UpperLeft;
}

void UIDecoController::BtnSelectDeco(int idDeco) {
    // The tab arrays hold kTabs entries; any other number changes nothing and makes no sound.
    if (idDeco < 0 || idDeco >= kTabs) return;
    Refill(idDeco);
    for (int i = 0; i < kTabs; ++i) {
        SetScale(btnSelect[size_t(i)], i == idDeco ? 1.0f : 0.0f);
        SetScale(btnUnSelect[size_t(i)], i == idDeco ? 0.0f : 1.0f);
    }
    PlaySound(kSoundClick);
}

void UIDecoController::OnShowUIDeco(int slot) { Refill(slot); }

void UIDecoController::Refill(int slot) {
    // dataManager is set only in Start, so a call that comes earlier, such as one from an event,
    // falls back to the shared instance.
    const DataManager* data = dataManager.Get() ? dataManager.Get() : DataManager::instance;
    tb::GameObject* content = tfContent.Get();
    tb::GameObject* templateCard = ItemDeco.Get();
    // Everything is checked before the grid is touched: if a part or the slot's data is missing,
    // the old cards, title and currentTab stay as they were.
    if (!data || !content || !templateCard) return;
    const auto* room = data->DecoRoom(slot);
    if (!room) return;
    currentTab = slot;
    // Switching all cards off is also what marks them as free, since the loop below takes only
    // inactive ones. Those it does not need stay hidden: six cards for a list of four leave two
    // inactive.
    for (const auto& child : content->children()) child->SetActive(false);
    SetText(txtTitle, room->idLanguage > 0 ? Language(room->idLanguage) : room->name);
    // Cards are reused: the grid's inactive ones first, new copies after.
    size_t next = 0;
    // next carries on from one decoration to the following one, so no child is taken twice. With
    // three free cards and five decorations, the first three rounds take children 0 to 2, and the
    // fourth finds next at 3 and makes a copy.
    for (size_t i = 0; i < room->listDeco.size(); ++i) {
        tb::GameObject* card = nullptr;
        while (next < content->children().size() && !card) {
            tb::GameObject* c = content->children()[next++].get();
            // A card that is being destroyed can still be among the children, but must not be
            // filled again.
            if (!c->activeSelf() && !c->isDestroying()) card = c;
        }
        if (!card) {
            card = &engine().scenes().Instantiate(*templateCard, content);
            // Steps past the new copy, which is now among the children itself.
            next = content->children().size();
        }
        card->SetName("Card_" + std::to_string(i));  // automation finds a card by its place
        card->SetActive(true);
        // The place in the list becomes the card's number, the same index under which ownership
        // and earning time are saved. Reordering a list would therefore change what a player owns.
        if (auto* item = card->GetComponent<ItemUIDeco>()) item->Init(slot, int(i), room->listDeco[i]);
    }
}

// Collects the rate and the seconds earned so far of each owned decoration, as input for
// IdleIncome::Compute. It walks by index because slot and place in the list are the keys of the
// save; with nothing owned the result is empty and only the base rate earns.
std::vector<IdleEarner> UIDecoController::OwnedEarners(const DataManager& data) {
    std::vector<IdleEarner> out;
    const auto& slots = data.DataDeco.listItemDeco;
    for (size_t id = 0; id < slots.size(); ++id)
        for (size_t n = 0; n < slots[id].listDeco.size(); ++n)
            if (PlayerPrefSave::CheckOwnDeco(int(id), int(n)))
                out.push_back({slots[id].listDeco[n].idleGem,
                               CurrencyManager::Offline(PlayerPrefSave::GetTimeSaveIdleDeco(int(id), int(n)))});
    return out;
}

void UIDecoController::CaculatorGemIdleDecor() {
    const DataManager* data = dataManager.Get() ? dataManager.Get() : DataManager::instance;
    if (!data) return;
    // With nothing owned, one hour into the period gives 0.05 * 60 = 3 gems, and a full six hours
    // give 0.05 * 360 = 18.
    const IdleIncome r =
        IdleIncome::Compute(CurrencyManager::Offline(PlayerPrefSave::TimeTotalIdleDeco()), OwnedEarners(*data));
    // Kept unrounded for ClaimRewardIdle; only the label below is cut to three decimals.
    gem = r.gem;
    Income = r.Income;
    if (tb::Image* fill = imgFillIdle.Get()) fill->fillAmount = r.fill;
    // Once the period is over, a translated "full" text takes the place of the running time.
    SetText(txtTimeIdle, r.full ? Language(LanguageId::IdleFull) : CurrencyManager::ConvertTime(r.seconds));
    SetText(txtRewardGem, Language(LanguageId::IdleEarned) + ": " + IdleIncome::GemText(gem));
    SetText(txtIncome, "(" + IdleIncome::RateText(Income) + Language(LanguageId::PerMinuteShort) + ")");
}

void UIDecoController::ClaimRewardIdle() {
    const DataManager* data = dataManager.Get() ? dataManager.Get() : DataManager::instance;
    // What the last tick showed, fractions included.
    const float paid = gem;
    // The strip is cleared here at once, without waiting for the next tick to redraw it.
    if (tb::Image* fill = imgFillIdle.Get()) fill->fillAmount = 0.0f;
    SetText(txtTimeIdle, "");
    if (UIController::instance) UIController::instance->ChangeGem(paid);
    const std::string now = PlayerPrefSave::NowText();
    // Starts a new period, so the next tick counts from this moment and not from the claim before.
    PlayerPrefSave::SetTimeTotalIdleDeco(now);
    if (data) {
        const auto& slots = data->DataDeco.listItemDeco;
        // Owned decorations restart their own clocks along with the period, so their seconds count
        // from this claim too.
        for (size_t id = 0; id < slots.size(); ++id)
            for (size_t n = 0; n < slots[id].listDeco.size(); ++n)
                if (PlayerPrefSave::CheckOwnDeco(int(id), int(n))) PlayerPrefSave::SetTimeIdleDeco(int(id), int(n));
    }
    // A second press before the next tick finds 0 here and cannot pay the same gems again.
    gem = 0.0f;
    SetText(txtRewardGem, Language(LanguageId::IdleEarned) + ": " + IdleIncome::GemText(0.0f));
    PlaySound(kSoundClick);
    // Uses the copy taken at the start, as gem is already 0 by now.
    if (EffectManager::instance) EffectManager::instance->SpawnIncomeTextUI(2, paid, true);
}

void UIDecoController::OnChangeGem() {
    const DataManager* data = dataManager.Get() ? dataManager.Get() : DataManager::instance;
    UIMain* hud = UIController::instance ? UIController::instance->UIMain.Get() : nullptr;
    tb::GameObject* badge = hud ? hud->iconNotiDeco.Get() : nullptr;
    // The badge sits on the main HUD, which may not exist yet; then there is nothing to update.
    if (!data || !badge) return;
    const double gems = PlayerPrefSave::Gem();
    bool affordable = false;
    const auto& slots = data->DataDeco.listItemDeco;
    // Both loop conditions test affordable, so the first match ends the whole search and not just
    // the inner loop.
    for (size_t id = 0; id < slots.size() && !affordable; ++id)
        for (size_t n = 0; n < slots[id].listDeco.size() && !affordable; ++n)
            affordable = !PlayerPrefSave::CheckOwnDeco(int(id), int(n)) && slots[id].listDeco[n].price <= gems;
    badge->SetActive(affordable);
}

// Translated words are stored in the labels as finished text, so both the cards with their title
// and the income strip have to be written again.
void UIDecoController::OnChangeLaguage() {
    Refill(currentTab);
    CaculatorGemIdleDecor();
}

// Moves each handle from the original's objects to the matching ones in the copy, so a handle
// added to the class needs a line here too.
void UIDecoController::OnCloned(const tb::CloneMap& map) {
    for (auto* h : {&iconOpen, &tfPopupDeco, &tfGroupButtonDeco, &ItemDeco, &tfContent}) map.Remap(*h);
    for (auto& h : btnSelect) map.Remap(h);
    for (auto& h : btnUnSelect) map.Remap(h);
    for (auto& h : btnTab) map.Remap(h);
    map.Remap(canvasGroup);
    map.Remap(btnOpen);
    map.Remap(btnClaim);
    map.Remap(txtTitle);
    map.Remap(txtRewardGem);
    map.Remap(txtTimeIdle);
    map.Remap(txtIncome);
    map.Remap(imgFillIdle);
    // These entries name the original's buttons. Keeping them would make the copy's OnDisable
    // remove handlers from the original.
    bound_.clear();
}

void UIDecoController::RegisterLayout(tb::UiLayoutLoader& loader) {
    // Names read by the first callback, which only passes over the paths. The second looks its
    // objects up by the same names, so a new field has to be added in both places.
    static const char* const kPaths[] = {"iconOpen",  "tfPopupDeco", "tfGroupButtonDeco", "ItemDeco",
                                         "tfContent", "txtTitle",    "btnOpen",           "btnClaim",
                                         "txtRewardGem", "txtTimeIdle", "txtIncome",      "imgFillIdle",
                                         "tabs"};
    loader.Register<UIDecoController>(
        "UIDecoController",
        [](UIDecoController&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UIDecoController& c, tb::UiFieldReader& r) {
            // A key missing from the layout gives null, and the text and button helpers below turn
            // that into an empty handle.
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            auto text = [&](const char* k) {
                tb::GameObject* o = object(k);
                return tb::Handle<tb::Text>(o ? o->GetComponent<tb::Text>() : nullptr);
            };
            auto button = [&](const char* k) {
                tb::GameObject* o = object(k);
                return tb::Handle<tb::Button>(o ? o->GetComponent<tb::Button>() : nullptr);
            };
            c.iconOpen = object("iconOpen");
            c.tfPopupDeco = object("tfPopupDeco");
            c.tfGroupButtonDeco = object("tfGroupButtonDeco");
            c.ItemDeco = object("ItemDeco");
            c.tfContent = object("tfContent");
            c.txtTitle = text("txtTitle");
            c.btnOpen = button("btnOpen");
            c.btnClaim = button("btnClaim");
            c.txtRewardGem = text("txtRewardGem");
            c.txtTimeIdle = text("txtTimeIdle");
            c.txtIncome = text("txtIncome");
            if (tb::GameObject* o = object("imgFillIdle")) c.imgFillIdle = o->GetComponent<tb::Image>();
            // "tabs": the row whose children are the five tab buttons, each
            // with a "Selected" and an "Unselected" look.
            if (tb::GameObject* row = object("tabs")) {
                // Children are matched to slots by position. A row with fewer than kTabs children
                // leaves the remaining handles empty, which bind and SetScale skip; extra children
                // are ignored.
                for (int i = 0; i < kTabs && i < row->childCount(); ++i) {
                    tb::GameObject* tab = row->GetChild(i);
                    c.btnTab[size_t(i)] = tab->GetComponent<tb::Button>();
                    c.btnSelect[size_t(i)] = tab->Find("Selected");
                    c.btnUnSelect[size_t(i)] = tab->Find("Unselected");
                }
            }
        });
}
