// The settings popup driven through its buttons as a finger would: the
// switches, what they store, the looks they show, the rain sound hook,
// the quit button and the language choice.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/EventDispatcher.h"
#include "core/PlayerPrefSave.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/LanguageManager.h"
#include "ui/RainSound.h"
#include "ui/UISetting.h"
#include "player/HandedLayout.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/JoystickView.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/StockMark.h"

namespace {

constexpr const char* kPopup = "Canvas/UISetting/Popup/";

struct FakeRain : RainSound {
    int starts = 0, stops = 0;
    void StartRainSound() override { ++starts; }
    void StopRainSound() override { ++stops; }
};

struct UISettingTest : uitest::GameFixture {
    // Starts a game on what is stored now and opens the popup with the gear.
    void Open() {
        StartGame();
        SkipLoading();
        Click("Canvas/BtnSetting");
        game->Seconds(0.6);
    }
    bool On(const std::string& row) {
        tb::GameObject* on = Find(std::string(kPopup) + row + "/On");
        tb::GameObject* off = Find(std::string(kPopup) + row + "/Off");
        EXPECT_NE(on->activeSelf(), off->activeSelf()) << row << " shows both looks or neither";
        return on->activeSelf();
    }
    std::string Label(const std::string& path) { return Find(path)->GetComponent<tb::Text>()->text; }
};

TEST_F(UISettingTest, GearOpensThePopupAndCloseHidesIt) {
    StartGame();
    SkipLoading();
    auto* group = Find("Canvas/UISetting")->GetComponent<tb::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(tb::ClickElement(game->ui(), std::string(kPopup) + "BtnMusic").ok);  // hidden: not clickable
    Click("Canvas/BtnSetting");
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(AudioManager::instance->sourceSound->LastPlay()->clip.Name(), "sfx_04");
    Click(std::string(kPopup) + "BtnClose");
    EXPECT_FALSE(group->blocksRaycasts);
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(UISettingTest, SwitchesShowTheStoredStateAndFlipBetweenTheirTwoValues) {
    struct Case {
        const char* key;
        const char* row;
        float stored;
        bool shownOn;
        float afterTap;
    };
    const Case cases[] = {
        {"Music", "BtnMusic", 0.5f, true, 0.0f},
        {"Music", "BtnMusic", 0.0f, false, 0.5f},
        {"Music", "BtnMusic", 1.0f, false, 0.5f},  // not a value the game writes: counts as off
        {"Sound", "BtnSound", 1.0f, true, 0.0f},
        {"Sound", "BtnSound", 0.5f, false, 1.0f},
        {"Vibration", "BtnVibrate", 1.0f, true, 0.0f},
        {"Vibration", "BtnVibrate", 0.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " stored " << c.stored);
        store.SetFloat(c.key, c.stored);
        Open();
        EXPECT_EQ(On(c.row), c.shownOn);
        Click(std::string(kPopup) + c.row);
        EXPECT_FLOAT_EQ(store.GetFloat(c.key).value_or(-1.0f), c.afterTap);
        EXPECT_EQ(On(c.row), !c.shownOn);
    }
}

TEST_F(UISettingTest, SwitchesApplyTheVolumesAndTheSoundSwitchDrivesTheRain) {
    Open();
    FakeRain rain;
    engine().SetService<RainSound>(&rain);
    tb::AudioSource& music = *AudioManager::instance->sourceMusic;
    tb::AudioSource& effects = *AudioManager::instance->sourceSound;
    tb::AudioSource& nature = *AudioManager::instance->sourceNature;

    Click(std::string(kPopup) + "BtnMusic");
    EXPECT_FLOAT_EQ(music.Volume(), 0.0f);
    Click(std::string(kPopup) + "BtnSound");
    EXPECT_FLOAT_EQ(effects.Volume(), 0.0f);
    EXPECT_FLOAT_EQ(nature.Volume(), 0.0f);
    EXPECT_EQ(rain.stops, 1);
    EXPECT_EQ(rain.starts, 0);
    Click(std::string(kPopup) + "BtnSound");
    EXPECT_FLOAT_EQ(effects.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(nature.Volume(), 1.0f);
    EXPECT_EQ(rain.starts, 1);
    engine().SetService<RainSound>(nullptr);

    // Without a weather service the switch still works.
    Click(std::string(kPopup) + "BtnSound");
    EXPECT_FLOAT_EQ(PlayerPrefSave::Sound(), 0.0f);
    EXPECT_EQ(rain.stops, 1);
}

TEST_F(UISettingTest, QuitAsksTheProgramToEndTwoSecondsLater) {
    Open();
    Click(std::string(kPopup) + "BtnQuit");
    game->Seconds(1.9);
    EXPECT_FALSE(engine().quitRequested());
    game->Seconds(0.2);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(UISettingTest, LanguageChoiceRelabelsEveryLabelAndIsRemembered) {
    Open();
    // Chinese, the new game's column, until the player chooses.
    EXPECT_EQ(LanguageManager::instance->CurrentLanguage(), LanguageColumn::cn);
    EXPECT_EQ(Label(std::string(kPopup) + "Title/Text"), "设置");
    EXPECT_TRUE(Find(std::string(kPopup) + "Languages/BtnChinese/Selected")->activeSelf());

    uitest::EventCounter<Observer::EventID::OnChangeLaguage> relabel;
    uitest::EventCounter<Observer::EventID::OnChangeFont> refont;
    Click(std::string(kPopup) + "Languages/BtnEnglish");
    EXPECT_EQ(relabel.count, 1);
    EXPECT_EQ(refont.count, 1);
    EXPECT_EQ(store.GetInt("Language").value_or(-1), 0);
    EXPECT_EQ(Label(std::string(kPopup) + "Title/Text"), "Settings");
    EXPECT_EQ(Label(std::string(kPopup) + "BtnSound/Label"), "Sound effects");
    EXPECT_TRUE(Find(std::string(kPopup) + "Languages/BtnEnglish/Selected")->activeSelf());
    EXPECT_FALSE(Find(std::string(kPopup) + "Languages/BtnChinese/Selected")->activeSelf());
    // A look that was hidden during the change shows the new language when it appears.
    Click(std::string(kPopup) + "BtnMusic");
    EXPECT_EQ(Label(std::string(kPopup) + "BtnMusic/Off/Text"), "Off");

    Click(std::string(kPopup) + "Languages/BtnEnglish");  // choosing it again changes nothing
    EXPECT_EQ(relabel.count, 1);

    Click(std::string(kPopup) + "Languages/BtnVietnamese");
    EXPECT_EQ(Label(std::string(kPopup) + "BtnSound/Label"), "Hiệu ứng âm thanh");

    game->Quit();
    StartGame();  // the next run starts in the chosen language
    game->Frames(1);
    EXPECT_EQ(LanguageManager::instance->CurrentLanguage(), LanguageColumn::vni);
    EXPECT_EQ(Label("Canvas/UILoading/Loading"), "Đang tải...");
    EXPECT_EQ(Label(std::string(kPopup) + "Title/Text"), "Cài đặt");
}

}  // namespace

namespace {

// The player options: saved at once, applied at once to the farm screen
// (buttons' side, the joystick's area) and to every canvas's size, kept
// across a restart.
TEST_F(UISettingTest, PlayerOptionsAreSavedAppliedAtOnceAndKeptAcrossARestart) {
    StartGame({1920.0f, 1080.0f});  // a desktop: the interface has room to grow
    SkipLoading();
    Click("Canvas/BtnSetting");
    game->Seconds(0.6);
    tb::GameObject* row = Find("CanvasFarm/UIAction/Buttons");
    ASSERT_NE(row, nullptr);
    auto* hands = Find("CanvasFarm")->GetComponent<HandedLayout>();
    ASSERT_NE(hands, nullptr);
    auto* stick = Find("CanvasFarm/Joystick")->GetComponent<tb::JoystickView>();
    EXPECT_FALSE(On("BtnLeftHanded"));
    EXPECT_FLOAT_EQ(tb::RectOf(*row).anchorMin().x, 1.0f);  // right-handed: buttons bottom right
    EXPECT_LT(stick->config.activeAreaRight, 1.0f);          // and the joystick keeps off their side

    Click(std::string(kPopup) + "BtnLeftHanded");
    EXPECT_TRUE(On("BtnLeftHanded"));
    EXPECT_TRUE(PlayerPrefSave::LeftHanded());
    EXPECT_FLOAT_EQ(tb::RectOf(*row).anchorMin().x, 0.0f);
    EXPECT_GT(tb::RectOf(*row).anchoredPosition().x, 0.0f);
    EXPECT_GT(stick->config.activeAreaLeft, 0.0f);
    EXPECT_FLOAT_EQ(stick->config.activeAreaRight, 1.0f);

    Click(std::string(kPopup) + "BtnColorBlind");
    EXPECT_TRUE(PlayerPrefSave::ColorBlind());
    EXPECT_EQ(StockMark::Count("3/5", false), "3/5 " + std::string(StockMark::kCross));
    EXPECT_EQ(StockMark::Count("5/5", true), "5/5 " + std::string(StockMark::kTick));

    // Interface size in steps of 10 between 90 and 130 %: the HUD's canvas
    // shrinks its reference (everything on it grows) down to what the
    // tallest popup needs.
    auto* hud = Find("Canvas")->GetComponent<tb::Canvas>();
    const float before = hud->referenceResolution().y;
    for (int i = 0; i < 3; ++i) Click(std::string(kPopup) + "ScaleRow/BtnLarger");
    EXPECT_EQ(PlayerPrefSave::UiScale(), 130);
    EXPECT_EQ(Label(std::string(kPopup) + "ScaleRow/Value"), "130%");
    EXPECT_FLOAT_EQ(hud->referenceResolution().y, CanvasReferenceScaler::kMinReference.y);
    EXPECT_LT(hud->referenceResolution().y, before);
    EXPECT_FALSE(tb::ClickElement(game->ui(), std::string(kPopup) + "ScaleRow/BtnLarger").ok) << "at the top";
    for (int i = 0; i < 4; ++i) Click(std::string(kPopup) + "ScaleRow/BtnSmaller");
    EXPECT_EQ(PlayerPrefSave::UiScale(), 90);
    EXPECT_NEAR(hud->referenceResolution().y, before / 0.9f, 1.0f);

    // A new run starts with all of it; a phone-shaped screen keeps the
    // width its top bar needs and only a smaller size changes it.
    StartGame();
    SkipLoading();
    EXPECT_FLOAT_EQ(tb::RectOf(*Find("CanvasFarm/UIAction/Buttons")).anchorMin().x, 0.0f);
    EXPECT_NEAR(Find("Canvas")->GetComponent<tb::Canvas>()->referenceResolution().x, 1080.0f / 0.9f, 1.0f);
    PlayerPrefSave::SetUiScale(130);
    Observer::EventDispatcher::Instance().PostEvent<Observer::EventID::OnChangeOptions>();
    EXPECT_FLOAT_EQ(Find("Canvas")->GetComponent<tb::Canvas>()->referenceResolution().x, 1080.0f);
}

TEST(UiScaleKeyTest, ValuesOutsideTheRangeReadAsTheNearestSoundOne) {
    tb::MemoryStore store;
    tb::KeyValueStore::SetCurrent(&store);
    for (auto [stored, read] : {std::pair{100, 100}, {55, 90}, {400, 130}, {-3, 90}}) {
        store.SetInt("UiScale", stored);
        EXPECT_EQ(PlayerPrefSave::UiScale(), read) << stored;
    }
    store.SetInt("LeftHanded", 7);
    EXPECT_TRUE(PlayerPrefSave::LeftHanded());  // the nearest sound value, 1
    tb::KeyValueStore::SetCurrent(nullptr);
}

}  // namespace
