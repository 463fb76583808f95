/*
 * Opens and closes a popup as OnShowUITree events arrive. The listener is registered between
 * OnEnable and OnDisable, and both must name the same method for the removal to match. Layout
 * loading can supply the key object, which Start then shows or hides according to
 * CanvasHelper::IsPC.
 */
#include "farm/UITree.h"

#include "core/EventDispatcher.h"
#include "platform/scene/CloneMap.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/BaseUI.h"
#include "ui/CanvasHelper.h"

using Observer::EventDispatcher;
using Observer::EventDispatcherExtension;
using Observer::EventID;

void UITree::Awake() {
    if (!Popup) Popup = gameObject().GetComponent<BaseUI>();
}

void UITree::Start() {
    if (tb::GameObject* k = key.Get()) k->SetActive(CanvasHelper::IsPC());
}

void UITree::OnEnable() {
    EventDispatcher::Instance().RegisterListener<EventID::OnShowUITree>(this, &UITree::OnShowUITree);
}

void UITree::OnDisable() {
    EventDispatcherExtension::RemoveListener<EventID::OnShowUITree>(this, &UITree::OnShowUITree);
}

void UITree::OnShowUITree(bool show) {
    BaseUI* p = Popup.Get();
    // With no popup on the object the event is dropped.
    if (!p) return;
    if (show) {
        // A second open while shown would replay the scale-in for nothing.
        if (!p->IsShown()) p->ShowPopup(true);
    } else if (p->IsShown()) {
        p->HidePopup(true);
    }
}

void UITree::OnCloned(const tb::CloneMap& map) {
    map.Remap(Popup);
    map.Remap(key);
}

void UITree::RegisterLayout(tb::UiLayoutLoader& loader) {
    loader.Register<UITree>(
        "UITree",
        [](UITree&, tb::UiFieldReader& r) {
            // This first callback only reads the path and drops it; the second one stores the
            // object in the component.
            std::string ignored;
            r.Path("key", ignored);
        },
        [](UITree& c, tb::UiFieldReader& r) {
            if (r.Has("key")) c.key = r.Object("key");
        });
}
