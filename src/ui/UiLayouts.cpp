/*
 * Teaches a layout loader how to fill the game's interface components from a screen's JSON file,
 * and builds screens with it. Each Register call gives a type name and a function that reads the
 * component's fields; a component that points at other nodes has a second function that turns the
 * path fields into objects or their components. The same path keys are read and dropped in the
 * first function, so the two key lists have to be kept in step. RegisterGameUiComponents must have
 * run on a loader before LoadScreen is given a file that names one of these types.
 */
#include "ui/UiLayouts.h"

#include <stdexcept>
#include <utility>

#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/AnimButton.h"
#include "ui/AnimNoti.h"
#include "ui/AnimScaleLoop.h"
#include "ui/AnimUIMove.h"
#include "ui/BaseUI.h"
#include "ui/BtnHarvest.h"
#include "ui/BtnRain.h"
#include "ui/BtnSetting.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/HudGroup.h"
#include "ui/IconScale.h"
#include "ui/ItemChangeLanguage.h"
#include "ui/NotiManager.h"
#include "ui/OnChangeFontTextmesh.h"
#include "ui/PanelResize.h"
#include "ui/RotateToCamera.h"
#include "ui/SoundClick.h"
#include "ui/UIHarvest.h"
#include "ui/UILoading.h"
#include "ui/UIMain.h"
#include "ui/UIMiniMap.h"
#include "ui/UIRain.h"
#include "ui/UISetting.h"

namespace {

// The component of type T on the object a Path field names, or null (logged).
template <typename T>
T* Linked(tb::UiFieldReader& r, const char* key, const char* what) {
    // A field left out of the layout is no error here: the result is null, nothing is logged, and
    // the component's handle stays empty.
    if (!r.Has(key)) return nullptr;
    tb::GameObject* object = r.Object(key);
    if (!object) return nullptr;
    T* c = object->GetComponent<T>();
    // `what` is the type's name for the message. A btnQuit that names a node without a Button is
    // logged with the node's path, and the caller gets null.
    if (!c) tb::Log::Error("layout field '{}' names '{}', which has no {}", key, object->Path(), what);
    return c;
}

// Reads each key as a path and throws the text away. It stands in the first function of a
// registration, where the linked objects are not looked up yet; the second function asks for them
// by the same keys.
void ReadPaths(tb::UiFieldReader& r, std::initializer_list<const char*> keys) {
    std::string ignored;
    for (const char* key : keys) r.Path(key, ignored);
}

// Takes the object as it is, with no message about a component. When the field is absent `out`
// keeps the value it had, while Linked gives a null to assign.
template <typename T>
void LinkObject(tb::UiFieldReader& r, const char* key, tb::Handle<T>& out) {
    if (r.Has(key)) out = r.Object(key);
}

// The two boost buttons share their fields.
template <typename T>
void RegisterBoostButton(tb::UiLayoutLoader& loader, const char* type) {
    // T needs no common base, just members with these names. Both types use the same keys, so a
    // BtnHarvest in a layout also gives its button as "btnRain".
    loader.Register<T>(
        type, [](T&, tb::UiFieldReader& r) { ReadPaths(r, {"btnRain", "countdown", "txtCountdown"}); },
        [](T& c, tb::UiFieldReader& r) {
            c.btnRain = Linked<tb::Button>(r, "btnRain", "Button");
            LinkObject(r, "countdown", c.countdown);
            c.txtCountdown = Linked<tb::Text>(r, "txtCountdown", "Text");
        });
}

// And so do the two offer popups.
template <typename T>
void RegisterBoostOffer(tb::UiLayoutLoader& loader, const char* type) {
    loader.Register<T>(
        type, [](T&, tb::UiFieldReader& r) { ReadPaths(r, {"btnWatch", "btnClose"}); },
        [](T& c, tb::UiFieldReader& r) {
            c.btnWatch = Linked<tb::Button>(r, "btnWatch", "Button");
            c.btnClose = Linked<tb::Button>(r, "btnClose", "Button");
        });
}

void RegisterHud(tb::UiLayoutLoader& loader) {
    loader.Register<UIMain>(
        "UIMain",
        [](UIMain&, tb::UiFieldReader& r) {
            ReadPaths(r, {"txtGold", "txtGem", "txtLevel", "txtExpLevel", "imgFillLevel", "storeHouse", "iconExp",
                          "iconGem", "iconGold", "iconNotiStorage", "iconNotiDeco", "txtCustomer", "autoHarvest",
                          "buttonDeco", "buttonZoom", "buttonBackFarm", "buttonTestExp", "buttonTestGold",
                          "buttonTestGem", "buttonStorage", "testButtons"});
        },
        [](UIMain& c, tb::UiFieldReader& r) {
            c.txtGold = Linked<tb::Text>(r, "txtGold", "Text");
            c.txtGem = Linked<tb::Text>(r, "txtGem", "Text");
            c.txtLevel = Linked<tb::Text>(r, "txtLevel", "Text");
            c.txtExpLevel = Linked<tb::Text>(r, "txtExpLevel", "Text");
            c.txtCustomer = Linked<tb::Text>(r, "txtCustomer", "Text");
            c.imgFillLevel = Linked<tb::Image>(r, "imgFillLevel", "Image");
            // Pairs of a key and the address of the member, so that the loop writes into the
            // component. The list takes one pair type, so a handle of another type cannot join it
            // and is linked on its own.
            for (auto [key, handle] : {std::pair{"storeHouse", &c.storeHouse}, std::pair{"iconExp", &c.iconExp},
                                       std::pair{"iconGem", &c.iconGem}, std::pair{"iconGold", &c.iconGold},
                                       std::pair{"iconNotiStorage", &c.iconNotiStorage},
                                       std::pair{"iconNotiDeco", &c.iconNotiDeco},
                                       std::pair{"autoHarvest", &c.autoHarvest},
                                       std::pair{"testButtons", &c.testButtons}})
                LinkObject(r, key, *handle);
            for (auto [key, handle] :
                 {std::pair{"buttonDeco", &c.buttonDeco}, std::pair{"buttonZoom", &c.buttonZoom},
                  std::pair{"buttonBackFarm", &c.buttonBackFarm}, std::pair{"buttonTestExp", &c.buttonTestExp},
                  std::pair{"buttonTestGold", &c.buttonTestGold}, std::pair{"buttonTestGem", &c.buttonTestGem},
                  std::pair{"buttonStorage", &c.buttonStorage}})
                *handle = Linked<tb::Button>(r, key, "Button");
            // Kept last: by now every handle of `c` has been linked, so the call gets the finished
            // component.
            HudGroup::AddMembers(c.gameObject(), c);
        });
    loader.Register<HudGroup>("HudGroup", [](HudGroup& c, tb::UiFieldReader& r) {
        std::string text, bad;
        // Without a text there is nothing to parse, and `groups` keeps its initial value.
        if (!r.String("groups", text)) return;
        // Parse puts the name it does not know into `bad`. The list of known names in the message
        // is plain text, so a new group has to be added there by hand. A text of "UIFarms" would
        // give: unknown group "UIFarms".
        if (!HudGroup::Parse(text, c.groups, bad))
            r.Error("groups",
                    "unknown group \"" + bad + "\" (known: AllButtonUI, UIDecor, UIFarm, OffUIMachine, AllUITutorial)");
    });
    // No fields to read, but the type must be registered for a layout to name it.
    loader.Register<UIMiniMap>("UIMiniMap", [](UIMiniMap&, tb::UiFieldReader&) {});
    RegisterBoostButton<BtnRain>(loader, "BtnRain");
    RegisterBoostButton<BtnHarvest>(loader, "BtnHarvest");
    RegisterBoostOffer<UIRain>(loader, "UIRain");
    RegisterBoostOffer<UIHarvest>(loader, "UIHarvest");
}

// The small motions any screen can put on its nodes.
void RegisterMotion(tb::UiLayoutLoader& loader) {
    loader.Register<AnimButton>("AnimButton", [](AnimButton&, tb::UiFieldReader&) {});
    loader.Register<AnimNoti>("AnimNoti", [](AnimNoti&, tb::UiFieldReader&) {});
    loader.Register<IconScale>("IconScale", [](IconScale&, tb::UiFieldReader&) {});
    loader.Register<AnimScaleLoop>("AnimScaleLoop", [](AnimScaleLoop& c, tb::UiFieldReader& r) {
        r.Float("minTime", c.minTime);
        r.Float("maxTime", c.maxTime);
        // Checked after both reads because the rule spans both values. 0.5 and 0.5 pass, 0.5 and
        // 0.3 do not, nor does a minTime of 0; each case is reported under maxTime.
        if (c.minTime <= 0.0f || c.maxTime < c.minTime) r.Error("maxTime", "needs 0 < minTime <= maxTime");
    });
    loader.Register<AnimUIMove>("AnimUIMove", [](AnimUIMove& c, tb::UiFieldReader& r) {
        r.Vec2("posFrom", c.posFrom);
        r.Vec2("posTo", c.posTo);
        r.Float("timeMove", c.timeMove);
        // Zero passes; -0.5 is reported to the reader under timeMove.
        if (c.timeMove < 0.0f) r.Error("timeMove", "a duration cannot be negative");
        std::string ease;
        // ParseEase runs when a text was read, so a layout without "ease" keeps the default curve
        // and gives no error.
        if (r.String("ease", ease) && !tb::ParseEase(ease, c.ease)) r.Error("ease", "unknown easing \"" + ease + "\"");
    });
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
            r.Bool("closeOnEscape", c.closeOnEscape);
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
                          "btnVietnamese", "btnChinese", "btnLeftHanded", "objLeftHandedOff", "objLeftHandedOn",
                          "btnColorBlind", "objColorBlindOff", "objColorBlindOn", "btnSmaller", "btnLarger",
                          "txtScale"});
        },
        [](UISetting& c, tb::UiFieldReader& r) {
            c.btnMusic = Linked<tb::Button>(r, "btnMusic", "Button");
            c.btnSound = Linked<tb::Button>(r, "btnSound", "Button");
            c.btnVibration = Linked<tb::Button>(r, "btnVibration", "Button");
            c.btnQuit = Linked<tb::Button>(r, "btnQuit", "Button");
            c.btnClose = Linked<tb::Button>(r, "btnClose", "Button");
            // The off look comes first: ShowSwitch hides element 0 and shows element 1 when the
            // option is on, so swapped entries would show the opposite state.
            c.objMusic = {r.Object("objMusicOff"), r.Object("objMusicOn")};
            c.objSound = {r.Object("objSoundOff"), r.Object("objSoundOn")};
            c.objVibration = {r.Object("objVibrationOff"), r.Object("objVibrationOn")};
            // The order is that of the LanguageColumn values. Start in UISetting casts the index
            // to a column, so the button at index 2 chooses column 2; a button moved here would
            // choose another language.
            c.btnLanguage = {Linked<tb::Button>(r, "btnEnglish", "Button"),
                             Linked<tb::Button>(r, "btnVietnamese", "Button"),
                             Linked<tb::Button>(r, "btnChinese", "Button")};
            c.btnLeftHanded = Linked<tb::Button>(r, "btnLeftHanded", "Button");
            c.btnColorBlind = Linked<tb::Button>(r, "btnColorBlind", "Button");
            c.btnSmaller = Linked<tb::Button>(r, "btnSmaller", "Button");
            c.btnLarger = Linked<tb::Button>(r, "btnLarger", "Button");
            c.objLeftHanded = {r.Object("objLeftHandedOff"), r.Object("objLeftHandedOn")};
            c.objColorBlind = {r.Object("objColorBlindOff"), r.Object("objColorBlindOn")};
            c.txtScale = Linked<tb::Text>(r, "txtScale", "Text");
        });

    loader.Register<NotiManager>(
        "NotiManager", [](NotiManager&, tb::UiFieldReader& r) { ReadPaths(r, {"txtDes", "posFrom", "posTo", "panel"}); },
        [](NotiManager& c, tb::UiFieldReader& r) {
            c.txtDes = Linked<tb::Text>(r, "txtDes", "Text");
            c.panel = Linked<tb::Image>(r, "panel", "Image");
            // posFrom and posTo are objects here, unlike the fields of the same names in
            // AnimUIMove, which are pairs of numbers.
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
    RegisterMotion(loader);
    RegisterHud(loader);
}

// The extension is joined to the name as text, so a dot in the name is kept: "a.b" gives a.b.json.
std::filesystem::path ScreenLayoutFile(const std::string& name) {
    return tb::Paths::AssetDir() / "ui" / (name + ".json");
}

tb::GameObject& LoadScreen(const tb::UiLayoutLoader& loader, const std::string& name, tb::GameObject& parent) {
    tb::UiLayoutResult result = loader.LoadFile(ScreenLayoutFile(name), parent);
    if (!result) {
        std::string message;
        // Joins the errors with "; " between them and none in front: "a" and "b" become "a; b".
        for (const std::string& e : result.errors) message += (message.empty() ? "" : "; ") + e;
        throw std::runtime_error(message);
    }
    return *result.root;
}
