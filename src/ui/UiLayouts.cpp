#include "ui/UiLayouts.h"

#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/BaseUI.h"
#include "ui/BtnSetting.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/ItemChangeLanguage.h"
#include "ui/NotiManager.h"
#include "ui/OnChangeFontTextmesh.h"
#include "ui/PanelResize.h"
#include "ui/RotateToCamera.h"
#include "ui/SoundClick.h"
#include "ui/UILoading.h"
#include "ui/UISetting.h"

namespace {

// The component of type T on the object a Path field names, or null (logged).
template <typename T>
T* Linked(tb::UiFieldReader& r, const char* key, const char* what) {
    if (!r.Has(key)) return nullptr;
    tb::GameObject* object = r.Object(key);
    if (!object) return nullptr;
    T* c = object->GetComponent<T>();
    if (!c) tb::Log::Error("layout field '{}' names '{}', which has no {}", key, object->Path(), what);
    return c;
}

void ReadPaths(tb::UiFieldReader& r, std::initializer_list<const char*> keys) {
    std::string ignored;
    for (const char* key : keys) r.Path(key, ignored);
}

}  // namespace

void RegisterGameUiComponents(tb::UiLayoutLoader& loader) {
    loader.Register<BaseUI>(
        "BaseUI",
        [](BaseUI& c, tb::UiFieldReader& r) {
            r.Bool("isShow", c.isShow);
            r.Bool("isAutoHide", c.isAutoHide);
            r.Bool("soundOpen", c.soundOpen);
            r.Bool("soundClose", c.soundClose);
            r.Float("fromY", c.fromY);
            r.Float("toY", c.toY);
            ReadPaths(r, {"PopupShow", "popupSlide"});
        },
        [](BaseUI& c, tb::UiFieldReader& r) {
            if (r.Has("PopupShow")) c.PopupShow = r.Object("PopupShow");
            if (r.Has("popupSlide")) c.popupSlide = r.Object("popupSlide");
        });

    loader.Register<UILoading>(
        "UILoading", [](UILoading&, tb::UiFieldReader& r) { ReadPaths(r, {"logo", "labelProgress", "barFill"}); },
        [](UILoading& c, tb::UiFieldReader& r) {
            if (r.Has("logo")) c.logo = r.Object("logo");
            c.labelProgress = Linked<tb::Text>(r, "labelProgress", "Text");
            c.barFill = Linked<tb::Image>(r, "barFill", "Image");
        });

    loader.Register<UISetting>(
        "UISetting",
        [](UISetting&, tb::UiFieldReader& r) {
            ReadPaths(r, {"btnMusic", "btnSound", "btnVibration", "btnQuit", "btnClose", "objMusicOff", "objMusicOn",
                          "objSoundOff", "objSoundOn", "objVibrationOff", "objVibrationOn", "btnEnglish",
                          "btnVietnamese", "btnChinese"});
        },
        [](UISetting& c, tb::UiFieldReader& r) {
            c.btnMusic = Linked<tb::Button>(r, "btnMusic", "Button");
            c.btnSound = Linked<tb::Button>(r, "btnSound", "Button");
            c.btnVibration = Linked<tb::Button>(r, "btnVibration", "Button");
            c.btnQuit = Linked<tb::Button>(r, "btnQuit", "Button");
            c.btnClose = Linked<tb::Button>(r, "btnClose", "Button");
            c.objMusic = {r.Object("objMusicOff"), r.Object("objMusicOn")};
            c.objSound = {r.Object("objSoundOff"), r.Object("objSoundOn")};
            c.objVibration = {r.Object("objVibrationOff"), r.Object("objVibrationOn")};
            c.btnLanguage = {Linked<tb::Button>(r, "btnEnglish", "Button"),
                             Linked<tb::Button>(r, "btnVietnamese", "Button"),
                             Linked<tb::Button>(r, "btnChinese", "Button")};
        });

    loader.Register<NotiManager>(
        "NotiManager", [](NotiManager&, tb::UiFieldReader& r) { ReadPaths(r, {"txtDes", "posFrom", "posTo", "panel"}); },
        [](NotiManager& c, tb::UiFieldReader& r) {
            c.txtDes = Linked<tb::Text>(r, "txtDes", "Text");
            c.panel = Linked<tb::Image>(r, "panel", "Image");
            if (r.Has("posFrom")) c.posFrom = r.Object("posFrom");
            if (r.Has("posTo")) c.posTo = r.Object("posTo");
        });

    loader.Register<SoundClick>("SoundClick", [](SoundClick& c, tb::UiFieldReader& r) { r.Int("idSound", c.idSound); });
    loader.Register<ItemChangeLanguage>("ItemChangeLanguage", [](ItemChangeLanguage& c, tb::UiFieldReader& r) {
        r.Int("idLanguage", c.idLanguage);
    });
    loader.Register<OnChangeFontTextmesh>("OnChangeFontTextmesh", [](OnChangeFontTextmesh& c, tb::UiFieldReader& r) {
        r.Bool("isOutline", c.isOutline);
    });
    loader.Register<CanvasReferenceScaler>("CanvasReferenceScaler", [](CanvasReferenceScaler&, tb::UiFieldReader&) {});
    loader.Register<PanelResize>("PanelResize", [](PanelResize&, tb::UiFieldReader&) {});
    loader.Register<RotateToCamera>("RotateToCamera", [](RotateToCamera&, tb::UiFieldReader&) {});
    loader.Register<BtnSetting>("BtnSetting", [](BtnSetting&, tb::UiFieldReader&) {});
}

std::filesystem::path ScreenLayoutFile(const std::string& name) {
    return tb::Paths::AssetDir() / "ui" / (name + ".json");
}

tb::GameObject& LoadScreen(const tb::UiLayoutLoader& loader, const std::string& name, tb::GameObject& parent) {
    tb::UiLayoutResult result = loader.LoadFile(ScreenLayoutFile(name), parent);
    if (!result) {
        std::string message;
        for (const std::string& e : result.errors) message += (message.empty() ? "" : "; ") + e;
        throw std::runtime_error(message);
    }
    return *result.root;
}
