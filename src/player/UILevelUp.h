// The level-up popup. On OnLevelUp it freezes the avatar, shows the new
// level, pays the level record's gold and gems (through UIController) and
// shows them as reward tiles, then announces what the level opens: the
// record's pictures first, then every product unlocked at exactly this
// level, on tiles taken from the object pool. Space or the close buttons
// hide it; every hide releases the avatar and returns the tiles, and the
// hide that ends a showing turns the camera to the record's target and asks
// for a full-screen video.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace tb {
class Button;
class CanvasGroup;
class Text;
class UiLayoutLoader;
}  // namespace tb
class BaseUI;

class UILevelUp : public tb::Component {
    TB_COMPONENT(UILevelUp)
public:
    static constexpr int kSoundLevelUp = 22;

    tb::Handle<tb::Text> txtLevel;                          // the new level number
    std::array<tb::Handle<tb::GameObject>, 3> listItemNew;  // gold tile, gem tile, announcement template
    tb::Handle<tb::GameObject> content;                     // parent of the announcement tiles
    tb::Handle<tb::GameObject> key;                         // the Space hint, desktop only
    tb::Handle<tb::CanvasGroup> canvasGroup;                // opacity 0: hidden
    tb::Handle<BaseUI> popup;                               // on the same object
    std::vector<tb::Handle<tb::GameObject>> listTemp;       // tiles placed by this showing

    // Layout extras: the buttons that close the popup, and the two sections
    // (heading + tiles) that are left out while they have nothing to show.
    std::vector<tb::Handle<tb::Button>> closeButtons;
    tb::Handle<tb::GameObject> sectionReward;
    tb::Handle<tb::GameObject> sectionNew;

    // The OnLevelUp handler.
    void SetLevelUp();
    // Clean-up after the popup hides (one of the popup's hide actions).
    void HidePopup();
    // Opacity above 0 (shown or still fading).
    bool IsVisible() const;

    // The layout type "UILevelUp": txtLevel, itemGold, itemGem, itemNew,
    // content, key, btnClose, btnOk, sectionReward, sectionNew (paths).
    static void RegisterLayout(tb::UiLayoutLoader& loader);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCloned(const tb::CloneMap& map) override;

private:
    // Puts one announcement tile (icon, caption) under `content`.
    void AddTile(const std::string& icon, int idCaption);
    void RefreshSections();
    bool showing_ = false;  // a showing is up that no hide has ended yet
};
