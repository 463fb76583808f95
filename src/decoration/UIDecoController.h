// The decoration room's interface, kept with the main canvas for the whole
// run and hidden (transparent, no input) while the farm is shown, so its
// income counter keeps running there and drives the HUD's decoration badge.
// In the room: the sliding shop panel with a tab per decoration slot and a
// card per decoration (ItemUIDeco), the open/close toggle, and the idle
// income strip (gems waiting, rate per minute, time in the six-hour period
// or "Full", its fill) with the claim button. Entering the room flips the
// panel: closed before means it slides open.
#pragma once
#include <array>
#include <vector>

#include "decoration/IdleIncome.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Scheduler.h"

enum class GameState;
class DataManager;
namespace tb {
class Button;
class CanvasGroup;
class Image;
class Text;
class GridLayoutGroup;
class UiLayoutLoader;
}  // namespace tb

class UIDecoController : public tb::Component {
    TB_COMPONENT(UIDecoController)
public:
    static UIDecoController* instance;
    static constexpr int kTabs = 5;
    static constexpr float kPanelOpenY = 400.0f, kPanelClosedY = -600.0f;
    static constexpr float kButtonsOpenY = 1100.0f, kButtonsClosedY = 600.0f;
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr int kSoundOpen = 4, kSoundClose = 3, kSoundClick = 2;

    tb::Handle<DataManager> dataManager;
    tb::Handle<tb::GameObject> iconOpen;
    tb::Handle<tb::CanvasGroup> canvasGroup;
    tb::Handle<tb::GameObject> tfPopupDeco;
    tb::Handle<tb::GameObject> tfGroupButtonDeco;
    tb::Handle<tb::GameObject> ItemDeco;  // the card template (inactive)
    tb::Handle<tb::GameObject> tfContent;
    tb::Handle<tb::Text> txtTitle;
    std::array<tb::Handle<tb::GameObject>, kTabs> btnSelect, btnUnSelect;
    std::array<tb::Handle<tb::Button>, kTabs> btnTab;
    tb::Handle<tb::Button> btnOpen, btnClaim;
    bool isOpening = false;
    tb::Handle<tb::Text> txtRewardGem, txtTimeIdle, txtIncome;
    tb::Handle<tb::Image> imgFillIdle;
    float gem = 0.0f;
    float Income = 0.0f;
    float timeMax = Meadowgate::DecoHouse::IdleIncome::kTimeMax;
    int currentTab = 0;  // the slot the cards show

    void OpenPopup();
    void BtnSelectDeco(int idDeco);
    void ClaimRewardIdle();
    // The income counter's tick: recomputes the waiting gems and the strip.
    void CaculatorGemIdleDecor();
    // The owned decorations with how long each has been earning.
    static std::vector<Meadowgate::DecoHouse::IdleEarner> OwnedEarners(const DataManager& data);

    // Event handlers.
    void OnShowUIDeco(int slot);
    void OnChangeGem();
    void OnChangeLaguage();
    void GameStateManager_OnStateChanged(GameState current, GameState last, const void* data);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    void SetShown(bool shown);
    void Refill(int slot);
    void Slide(tb::GameObject* panel, float y);
    tb::Subscription counter_;
    std::vector<std::pair<tb::Handle<tb::Button>, int>> bound_;
};
