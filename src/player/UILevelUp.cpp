/*
 * Fills and shows the popup for a new level, pays its rewards and tidies up when it closes.
 * SetLevelUp answers the event: it holds the avatar still, reads the level record and builds the
 * tiles. Close buttons and Space go to BaseUI::HidePopup, whose hide event calls HidePopup here to
 * release the avatar, drop the tiles and, once per showing, post the camera target and ask for an
 * ad. showing_ links the two halves, and RegisterLayout supplies the objects both need.
 */
#include "player/UILevelUp.h"

#include "core/CurrencyManager.h"
#include "core/DataManager.h"
#include "core/EventDispatcher.h"
#include "core/GameManager.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "rewards/AdController.h"
#include "rewards/AdOverlay.h"
#include "rewards/AnalyticManager.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"
#include "ui/LanguageManager.h"
#include "ui/UIController.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

namespace {

PlayerController* Avatar() {
    if (!GameManager::instance) return nullptr;
    tb::GameObject* player = GameManager::instance->player.Get();
    return player ? player->GetComponent<PlayerController>() : nullptr;
}

template <typename T>
T* ChildComponent(tb::GameObject& tile, int index) {
    tb::GameObject* child = tile.GetChild(index);
    return child ? child->GetComponent<T>() : nullptr;
}

// The component of type T on the object a layout path field names, or
// null (logged: the paths were checked before building, the types not).
template <typename T>
T* LinkedComponent(tb::UiFieldReader& r, const char* key, const char* what) {
    // An absent field is allowed and gives null without a log; only an object of the wrong kind is
    // reported.
    tb::GameObject* object = r.Has(key) ? r.Object(key) : nullptr;
    if (!object) return nullptr;
    T* c = object->GetComponent<T>();
    if (!c)
        tb::Log::Error("UILevelUp layout field '{}' names '{}', which has no {}", key, object->Path(), what);
    return c;
}

// A reward tile: shown with the amount in its child 1.
void ShowReward(tb::GameObject* tile, double amount) {
    if (!tile) return;
    tile->SetActive(true);
    if (tb::Text* label = ChildComponent<tb::Text>(*tile, 1)) label->text = CurrencyManager::Convert(amount);
}

}  // namespace

void UILevelUp::Awake() {
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<tb::CanvasGroup>();
    if (!popup) popup = gameObject().GetComponent<BaseUI>();
    BaseUI* base = popup.Get();
    // Stops before any listener is added, so neither the hide step nor the close buttons are
    // connected without a BaseUI.
    if (!base) {
        tb::Log::Error("level-up popup '{}' has no BaseUI; it cannot show", gameObject().Path());
        return;
    }
    if (!canvasGroup) canvasGroup = base->canvasGroup;
    // Weak handles: the lists may outlive this component (a clone copies them).
    const tb::Handle<UILevelUp> self(this);
    // A new entry is appended so listeners already in eventHide stay. Through it HidePopup below
    // follows a hide from BaseUI whichever control asked for it, which is why the buttons and
    // Space call BaseUI and not this class.
    base->eventHide.emplace_back();
    base->eventHide.back().Add([self] {
        if (UILevelUp* ui = self.Get()) ui->HidePopup();
    });
    const tb::Handle<BaseUI> owner(base);
    for (const auto& handle : closeButtons) {
        if (tb::Button* button = handle.Get()) {
            button->onClick.Add([owner] {
                if (BaseUI* p = owner.Get()) p->HidePopup(true);
            });
        }
    }
}

void UILevelUp::Start() {
    if (tb::GameObject* hint = key.Get()) hint->SetActive(CanvasHelper::IsPC());
}

void UILevelUp::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnLevelUp>(this, &UILevelUp::SetLevelUp);
}

void UILevelUp::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnLevelUp>(this, &UILevelUp::SetLevelUp);
}

void UILevelUp::OnCloned(const tb::CloneMap& map) {
    map.Remap(txtLevel);
    for (auto& h : listItemNew) map.Remap(h);
    map.Remap(content);
    map.Remap(key);
    map.Remap(canvasGroup);
    map.Remap(popup);
    for (auto& h : closeButtons) map.Remap(h);
    map.Remap(sectionReward);
    map.Remap(sectionNew);
    // Tiles belong to the showing of the original.
    listTemp.clear();
    showing_ = false;
}

bool UILevelUp::IsVisible() const {
    const tb::CanvasGroup* group = canvasGroup.Get();
    return group && group->alpha != 0.0f;
}

void UILevelUp::SetLevelUp() {
    if (PlayerController* avatar = Avatar()) avatar->SetLevelUpShowing(true);
    AnalyticManager::LogEventlevel_up();
    showing_ = true;
    if (BaseUI* base = popup.Get()) base->ShowPopup(true);

    // The event brings no level, so the new one has to be saved before the event is posted.
    const int level = PlayerPrefSave::LevelCurrent();
    if (tb::Text* label = txtLevel.Get()) label->text = std::to_string(level);
    // Clears what the last showing left: a reward of 0 does not touch its tile below, so an old
    // gold tile would otherwise stay up.
    for (const auto& tile : listItemNew)
        if (tb::GameObject* g = tile.Get()) g->SetActive(false);

    if (DataManager* data = DataManager::instance) {
        const levelUp& entry = data->LevelRecord(level);
        if (entry.rewardGold != 0) {
            ShowReward(listItemNew[0].Get(), entry.rewardGold);
            // Paid out here, when the popup opens, so the way it is closed changes nothing about
            // the amount.
            if (UIController::instance) UIController::instance->ChangeGold(entry.rewardGold);
        }
        if (entry.rewardGem != 0) {
            ShowReward(listItemNew[1].Get(), entry.rewardGem);
            if (UIController::instance) UIController::instance->ChangeGem(entry.rewardGem);
        }
        // Features first, then the products of exactly this level.
        for (size_t i = 0; i < entry.UINew.size(); ++i)
            AddTile(entry.UINew[i], i < entry.idName.size() ? entry.idName[i] : -1);
        for (int id : data->ProductsUnlockedAt(level)) {
            const ItemProduct* product = data->Product(id);
            if (product) AddTile(product->icon, product->idLanguage);
        }
    }
    // Has to follow the tiles, because it decides from which of them are active.
    RefreshSections();
    if (AudioManager::instance) AudioManager::instance->PlaySound(kSoundLevelUp);
}

void UILevelUp::AddTile(const std::string& icon, int idCaption) {
    tb::GameObject* templateTile = listItemNew[2].Get();
    tb::GameObject* parent = content.Get();
    if (!templateTile || !parent) return;
    // HidePopup only deactivates tiles for reuse, so what a former use may have set, from icon and
    // caption to scale, is written again below.
    tb::GameObject* tile = SCR_Pool::GetFreeObject(*templateTile);
    tile->SetActive(true);
    // Parented before the index is set, so childCount includes this tile: with four others it is 5
    // and the tile goes to 4.
    tile->SetParent(parent, false);
    // A reused tile keeps its old place among the children; announcements
    // read in the order they were added.
    tile->SetSiblingIndex(parent->childCount() - 1);
    if (tb::Image* picture = ChildComponent<tb::Image>(*tile, 0)) {
        picture->sprite = icon;
        picture->SetNativeSize();
    }
    if (tb::Text* caption = ChildComponent<tb::Text>(*tile, 2)) {
        // SetLevelUp passes -1 for an icon without a matching idName: with three icons and two
        // names the third tile gets an empty caption instead of a reused tile's old text.
        caption->text = LanguageManager::instance && idCaption >= 0
                            ? LanguageManager::instance->GetValueLanguage(idCaption)
                            : std::string();
    }
    tile->transform().SetLocalScale(glm::vec3(1.0f));
    listTemp.emplace_back(tile);
}

void UILevelUp::RefreshSections() {
    if (tb::GameObject* rewards = sectionReward.Get()) {
        const tb::GameObject* gold = listItemNew[0].Get();
        const tb::GameObject* gem = listItemNew[1].Get();
        // activeSelf ignores the parents, so a section hidden last time can still be found to have
        // tiles and shown again.
        rewards->SetActive((gold && gold->activeSelf()) || (gem && gem->activeSelf()));
    }
    if (tb::GameObject* news = sectionNew.Get()) {
        bool any = false;
        for (const auto& h : listTemp)
            if (tb::GameObject* g = h.Get(); g && g->activeSelf()) any = true;
        news->SetActive(any);
    }
}

void UILevelUp::HidePopup() {
    // The avatar is released and the tiles dropped on each call, even when no showing is open;
    // repeating these steps changes nothing.
    if (PlayerController* avatar = Avatar()) avatar->SetLevelUpShowing(false);
    for (const auto& h : listTemp)
        if (tb::GameObject* tile = h.Get()) tile->SetActive(false);
    listTemp.clear();
    // The first hide of a popup that never showed (when the farm starts),
    // and a second hide while the first still fades, end no showing.
    if (!showing_) return;
    // Cleared before the event and the ad, so a hide set off by either of them stops at the check
    // above.
    showing_ = false;
    if (DataManager* data = DataManager::instance) {
        const std::string& target = data->LevelRecord(PlayerPrefSave::LevelCurrent()).targetCameraView;
        if (!target.empty()) EventDispatcher::Instance().PostEvent<EventID::ViewCameraFollowName>(target);
    }
    if (AdController* ads = AdController::Instance()) ads->ShowMidGameAd();
}

void UILevelUp::Update() {
    if (!IsVisible()) return;
    const tb::UiSystem* ui = engine().GetService<tb::UiSystem>();
    const tb::Input* input = ui ? ui->input() : nullptr;
    // Under a video the key belongs to the video, not to the popup beneath it.
    if (input && input->GetKeyDown(tb::Key::Space) && !AdOverlay::VideoOnScreen(engine()))
        if (BaseUI* base = popup.Get()) base->HidePopup(true);
}

void UILevelUp::RegisterLayout(tb::UiLayoutLoader& loader) {
    // Static so the lambda can use it without a capture. A key linked in the second lambda belongs
    // in this list too, or its path is not among those the first one reads.
    static const char* const kPaths[] = {"txtLevel", "itemGold", "itemGem", "itemNew",       "content",
                                         "key",      "btnClose", "btnOk",   "sectionReward", "sectionNew"};
    loader.Register<UILevelUp>(
        "UILevelUp",
        [](UILevelUp&, tb::UiFieldReader& r) {
            std::string ignored;
            for (const char* k : kPaths) r.Path(k, ignored);
        },
        [](UILevelUp& c, tb::UiFieldReader& r) {
            auto object = [&r](const char* k) { return r.Has(k) ? r.Object(k) : nullptr; };
            c.txtLevel = LinkedComponent<tb::Text>(r, "txtLevel", "Text");
            // The order matters: SetLevelUp takes 0 as gold and 1 as gem, and AddTile uses 2 as
            // its template.
            c.listItemNew = {object("itemGold"), object("itemGem"), object("itemNew")};
            c.content = object("content");
            c.key = object("key");
            // Both buttons end up in one list, which Awake walks once, so the links have to be in
            // place before Awake runs.
            for (const char* k : {"btnClose", "btnOk"})
                if (auto* button = LinkedComponent<tb::Button>(r, k, "Button"))
                    c.closeButtons.emplace_back(button);
            c.sectionReward = object("sectionReward");
            c.sectionNew = object("sectionNew");
        });
}
