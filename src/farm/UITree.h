// The harvest hint: while a tree is being shaken by hand a small card at
// the bottom of the screen says to tap, and on a computer how to do it with
// the keyboard (or a controller's A). It opens and closes on OnShowUITree
// and takes no taps itself: every tap on the screen belongs to the tree.
#pragma once
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class BaseUI;
namespace tb {
class UiLayoutLoader;
}

class UITree : public tb::Component {
    TB_COMPONENT(UITree)
public:
    tb::Handle<BaseUI> Popup;          // on the same object, found when it first runs
    tb::Handle<tb::GameObject> key;    // the keyboard hint, desktop only

    // true opens the hint, false closes it.
    void OnShowUITree(bool show);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const tb::CloneMap& map) override;

    // Teaches a screen loader the component's layout fields.
    static void RegisterLayout(tb::UiLayoutLoader& loader);
};
