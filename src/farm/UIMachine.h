// The machine popup: opened by a machine when the avatar walks into its
// zone (OnShowUIMachine), closed by its close button, Escape, or the avatar
// walking away (OnHideUIMachine). The title is the machine's name and each
// row shows one production line. While it is open the camera frames the
// machine and the HUD group that facility popups cover is hidden.
#pragma once
#include <vector>

#include "core/EventID.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
class ItemUIMachine;
class MachineController;

namespace tb {
class Button;
class Text;
class UiLayoutLoader;
}  // namespace tb

class UIMachine : public tb::Component {
    TB_COMPONENT(UIMachine)
public:
    // The HUD group shows again on close only after the tutorial's missions.
    static constexpr int kHudBackAfterMission = 8;

    tb::Handle<BaseUI> popup;  // on the same object
    tb::Handle<tb::Text> txtTitle;
    std::vector<tb::Handle<ItemUIMachine>> ListProduce;  // the rows, in line order
    tb::Handle<tb::Button> btnClose;
    tb::Handle<MachineController> machine;  // the machine shown

    void OnShowUIMachine(const MessageUIMachine& message);
    void OnHideUIMachine();
    // Releases the camera and, after the tutorial, brings the HUD group back.
    void Close();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    static void RegisterLayout(tb::UiLayoutLoader& loader);

private:
    int closeHandler_ = 0;
    tb::Handle<tb::Button> boundClose_;
};
