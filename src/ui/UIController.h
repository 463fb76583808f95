// The registry of the main interface: the canvas flying icons are placed
// on, the heads-up display, and the one road through which gold and gems
// change (apart from the first-run balances) and most stock changes, so the
// matching event is always posted; every payment goes through its
// TrySpendGold / TrySpendGem, which pay in full or show the shortfall. It
// also closes the newest popup on Escape (or the video on screen, once it
// may be closed) and records the moment the game goes to the background or quits
// ("TimeExit").
#pragma once
#include "core/data/Language.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Canvas;
class Engine;
}
class UIMain;
class BaseUI;

class UIController : public tb::Component {
    TB_COMPONENT(UIController)
public:
    static UIController* instance;

    tb::Handle<tb::Canvas> canvas;  // the main interface canvas
    tb::Handle<::UIMain> UIMain;    // the heads-up display, once it exists

    // Language texts of the shortfall notices.
    static constexpr int kTextNoGold = LanguageId::NotEnoughGold;
    static constexpr int kTextNoGems = LanguageId::NotEnoughGems;

    // Adds a signed amount to the balance, never leaving it below 0, then
    // posts OnChangeGold / OnChangeGem. A change of 0 writes nothing (an
    // unreadable saved balance stays as it is until a real change) and only
    // posts, so the display draws the balance.
    void ChangeGold(double _GoldChange);
    void ChangeGem(double _GemChange);

    // The one way to pay with gold or gems. With the balance at or above
    // `amount`: takes it off, saves, posts the change and returns true.
    // Otherwise changes nothing, shows the shortfall notice (texts 50 / 52)
    // and returns false. A spend of 0 succeeds and writes nothing; a negative
    // or non-finite amount is refused without a notice (a caller's fault,
    // logged). Callers never test the balance themselves.
    bool TrySpendGold(double amount);
    bool TrySpendGem(double amount);
    // Changes the stock (no lower bound: callers check first), then posts OnChangeProduct.
    void ChangeProduct(int _idProduct, int _countChange);

    // The newest shown popup that closes on Escape (of popups shown in one
    // frame, the one drawn last); null when none is shown.
    static BaseUI* NewestEscapePopup(tb::Engine& engine);

    void Awake() override;
    void Start() override;
    // Escape (a controller's B) hides the newest shown popup that closes on
    // it; one press closes one popup.
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    static void SaveTimeExit();
};
