// The heads-up display in a whole headless game: the experience rule (one
// level per gain, surplus kept), the level, tutorial and facility-popup
// rules for the button groups, the test buttons' gate, the trip to the
// decoration room and back, and the layout at phone size.
#include <gtest/gtest.h>

#include <vector>

#include "GameFixture.h"
#include "core/CurrencyManager.h"
#include "core/GameStateManager.h"
#include "core/PlayerPrefSave.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

namespace {

using Observer::EventDispatcher;
using Observer::EventID;

// The trailing slash matters twice: element paths are appended straight to it, and the layout test
// uses it as a prefix that matches only what lies below UIMain.
constexpr const char* kHud = "Canvas/UIMain/";

// Records the action panel requests.
struct PanelRequests {
    // One entry per request, in order of arrival, so comparing it with a whole vector checks the
    // number of requests as well as their values.
    std::vector<bool> isShow;
    // The dispatcher is shared and outlives this object, so the destructor has to remove exactly
    // the pair registered here; otherwise a later post would call into a destroyed recorder.
    PanelRequests() { EventDispatcher::Instance().RegisterListener<EventID::OnShowUIAction>(this, &PanelRequests::On); }
    ~PanelRequests() {
        Observer::EventDispatcherExtension::RemoveListener<EventID::OnShowUIAction>(this, &PanelRequests::On);
    }
    void On(const MessageUIAction& m) { isShow.push_back(m.isShow); }
};

// Store and catalogue belong to the fixture and outlast each game, so a test writes its saved
// values and table first and then calls StartFarm, as often as it likes.
struct HudTest : uitest::GameFixture {
    // A level table with these needs (index = level; entry 0 is a placeholder).
    void SetNeeds(const std::vector<float>& needs) {
        // The shipped table loaded by SetUp is dropped, so the needs in a test are the only ones
        // in force.
        catalogue.dataLevelUp.clear();
        for (float need : needs) {
            levelUp record;
            record.expNeed = need;
            catalogue.dataLevelUp.push_back(record);
        }
    }
    // A game on the farm, past its loading screen.
    void StartFarm() {
        // StartGame destroys the previous game before it builds the next, which lets a test loop
        // over cases or restart on the same save.
        StartGame();
        SkipLoading();
    }
    // Fetched anew on each call, because every StartFarm builds a new display; a reference kept
    // across a restart would dangle.
    UIMain& hud() { return *UIController::instance->UIMain; }
    bool Shown(const std::string& path) {
        tb::GameObject* o = Find(kHud + path);
        EXPECT_NE(o, nullptr) << path;
        // Asks for activity in the whole hierarchy, so a button under a hidden column counts as
        // hidden. A missing object fails the test above, so a mistyped path cannot pass as hidden.
        return o && o->activeInHierarchy();
    }
    // The path must lead to an existing object that carries a Text.
    std::string Label(const std::string& path) { return Find(kHud + path)->GetComponent<tb::Text>()->text; }
    // Posts the event instead of writing the save, so the credit, the level rule and the label are
    // all the work of the listening display.
    void Gain(float exp) { EventDispatcher::Instance().PostEvent<EventID::OnChangeExp>(exp); }
};

// A gain is added first, then at most one need is taken off. From level 1 with 0, a gain of 50
// leaves 50 - 10 = 40 at level 2, shown as 40/20; a further gain of 0 takes off 20 and leaves 20
// at level 3.
TEST_F(HudTest, ExperienceRaisesAtMostOneLevelPerGainAndKeepsTheSurplus) {
    // level and exp are the saved state before the start, and gains are posted in order. wantFill
    // is the raw ratio, which may exceed 1.
    struct Case {
        const char* what;
        int level;
        float exp;
        std::vector<float> gains;
        int wantLevel;
        float wantExp;
        int wantLevelUps;
        float wantFill;
        const char* wantText;
    };
    // Needs: level 1 -> 10, level 2 -> 20, level 3 and on -> 40.
    const Case cases[] = {
        {"crossing the need", 1, 8, {5}, 2, 3, 1, 3.0f / 20.0f, "3/20"},
        {"below the need", 1, 2, {5}, 1, 7, 0, 0.7f, "7/10"},
        {"exactly the need", 1, 4, {6}, 2, 0, 1, 0.0f, "0/20"},
        {"past two needs", 1, 0, {50}, 2, 40, 1, 2.0f, "40/20"},
        {"the surplus rises on the next gain", 1, 0, {50, 0}, 3, 20, 2, 0.5f, "20/40"},
        {"fractions", 2, 0.5f, {1.25f}, 2, 1.75f, 0, 1.75f / 20.0f, "1.75/20"},
        {"fractions that floats cannot hold", 2, 0.0f, {0.3f, 0.6f}, 2, 0.3f + 0.6f, 0, 0.9f / 20.0f, "0.9/20"},
        {"past the table", 7, 39, {1}, 8, 0, 1, 0.0f, "0/40"},
    };
    // Levels beyond the last entry keep using it: at level 7, 39 + 1 meets the need of 40 and
    // gives level 8 with nothing left.
    SetNeeds({1, 10, 20, 40});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetInt("LevelCurrent", c.level);
        store.SetFloat("ExpCurrent", c.exp);
        StartFarm();
        // Created after the start, so it counts only the level-ups caused by the gains below. It
        // unregisters at the end of each case, before the next game starts.
        uitest::EventCounter<EventID::OnLevelUp> levelUps;
        for (float g : c.gains) Gain(g);
        EXPECT_EQ(PlayerPrefSave::LevelCurrent(), c.wantLevel);
        EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), c.wantExp);
        EXPECT_EQ(levelUps.count, c.wantLevelUps);
        EXPECT_FLOAT_EQ(hud().expFill, c.wantFill);
        // The ratio itself keeps the surplus, while the image stops at full: for 40/20 expFill is
        // 2 and fillAmount is 1.
        EXPECT_FLOAT_EQ(hud().imgFillLevel->fillAmount, std::min(c.wantFill, 1.0f));
        // The sum of 0.3f and 0.6f is not exactly 0.9, yet the label has to read 0.9 without stray
        // digits.
        EXPECT_EQ(Label("TopBar/Level/Bar/Track/Text"), c.wantText);
        EXPECT_EQ(Label("TopBar/Level/Star/Text"), std::to_string(c.wantLevel));
    }
}

// From level 1, 90 + 250 = 340 less 100 leaves 240 at level 2. The restart takes off that level's
// 200 and leaves 40 at level 3.
TEST_F(HudTest, ARestartSettlesTheSurplusOfTheLastGain) {
    SetNeeds({1, 100, 200});
    store.SetFloat("ExpCurrent", 90);
    StartFarm();
    Gain(250);
    EXPECT_EQ(PlayerPrefSave::LevelCurrent(), 2);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), 240);
    EXPECT_EQ(Label("TopBar/Level/Bar/Track/Text"), "240/200");

    game->Quit();
    StartFarm();  // the display starts with a gain of 0
    EXPECT_EQ(PlayerPrefSave::LevelCurrent(), 3);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), 40);
    EXPECT_EQ(Label("TopBar/Level/Star/Text"), "3");
}

// A gain posted while the display is inactive is lost, not queued: after switching it back on, 5
// more gives 5 and not 10.
TEST_F(HudTest, ExperienceIsNotCreditedWhileTheDisplayIsInactive) {
    SetNeeds({1, 10});
    StartFarm();
    Find("Canvas/UIMain")->SetActive(false);
    Gain(5);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), 0);
    Find("Canvas/UIMain")->SetActive(true);
    Gain(5);
    EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), 5);
}

TEST_F(HudTest, AutoHarvestShowsFromLevelSix) {
    SetNeeds({1, 10, 10, 10, 10, 10, 10});
    store.SetInt("LevelCurrent", 5);
    // Past the tutorial, so that the level is all that changes between the two checks.
    store.SetInt("IdMissionCurrent", 9);
    StartFarm();
    EXPECT_FALSE(Shown("FarmRight/BtnHarvest"));
    // Meets the need of level 5 exactly, which is enough to reach level 6.
    Gain(10);
    EXPECT_EQ(PlayerPrefSave::LevelCurrent(), 6);
    EXPECT_TRUE(Shown("FarmRight/BtnHarvest"));

    // The first half showed the button through a level-up; the restart checks that the saved level
    // alone is enough.
    game->Quit();
    StartFarm();  // level 6 from the start
    EXPECT_TRUE(Shown("FarmRight/BtnHarvest"));
}

TEST_F(HudTest, BalancesCustomersAndTheStorageBadgeFollowTheirEvents) {
    store.SetInt("IdMissionCurrent", 9);
    StartFarm();
    // ChangeGold and ChangeGem take a difference, so subtracting the current balance lands on the
    // wanted amount whatever the game starts with.
    UIController::instance->ChangeGold(1250 - PlayerPrefSave::Gold());
    UIController::instance->ChangeGem(2500 - PlayerPrefSave::Gem());
    EXPECT_EQ(Label("TopBar/Gold/Text"), "1.2K");
    EXPECT_EQ(Label("TopBar/Gem/Text"), "2.5K");

    PlayerPrefSave::SetAllCutsomers(12);
    // The event carries no number, so the label has to take the count from the save, which must
    // therefore be written first.
    EventDispatcher::Instance().PostEvent<EventID::OnCustomerChange>();
    EXPECT_EQ(Label("FarmInfo/Customers/Text"), "12");

    // The stock of the start-up makes the badge ask for a look; a visit answers it.
    EXPECT_TRUE(Shown("FarmLeft/BtnStorage/Badge"));
    Click(std::string(kHud) + "FarmLeft/BtnStorage");
    EXPECT_FALSE(Shown("FarmLeft/BtnStorage/Badge"));
    // The button opened the storage, which hides the columns until it closes.
    game->Seconds(0.6);
    Click("CanvasFarm/UIStorageHouse/List/Popup/BtnClose");
    // Done only after the storage is closed: while the columns are hidden, the badge would read as
    // hidden too, because Shown looks at the parents.
    UIController::instance->ChangeProduct(0, 1);
    EXPECT_TRUE(Shown("FarmLeft/BtnStorage/Badge"));
}

TEST_F(HudTest, OnChangeMainUIHidesAndShowsTheWholeDisplay) {
    StartFarm();
    auto* group = Find("Canvas/UIMain")->GetComponent<tb::CanvasGroup>();
    EventDispatcher::Instance().PostEvent<EventID::OnChangeMainUI>(false);
    // Input is cut off at once, while the fade to transparent is given 0.6 seconds below.
    EXPECT_FALSE(group->blocksRaycasts);
    // Calls ClickElement directly because the fixture's Click would fail the test on a refused
    // click, and here the refusal is what is wanted.
    EXPECT_FALSE(tb::ClickElement(game->ui(), std::string(kHud) + "FarmRight/BtnZoom").ok);
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeMainUI>(true);
    game->Seconds(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    Click(std::string(kHud) + "FarmRight/BtnZoom");
}

TEST_F(HudTest, TutorialGroupsShowOnlyAfterMissionEight) {
    struct Case {
        int mission;
        bool shown;
    };
    // Missions 8 and 9 sit on either side of the limit.
    for (const Case c : {Case{0, false}, Case{8, false}, Case{9, true}}) {
        SCOPED_TRACE(c.mission);
        store.SetInt("IdMissionCurrent", c.mission);
        StartFarm();
        for (const char* button : {"FarmLeft/BtnWheel", "FarmLeft/BtnShop", "FarmRight/BtnRain", "FarmRight/BtnDecor",
                                   "FarmRight/BtnMiniMap"})
            EXPECT_EQ(Shown(button), c.shown) << button;
        // What the tutorial uses is there from the start.
        for (const char* button : {"FarmLeft/BtnOrder", "FarmLeft/BtnStorage", "FarmRight/BtnZoom"})
            EXPECT_TRUE(Shown(button)) << button;
    }
    // Finishing the tutorial shows them at once.
    PlayerPrefSave::SetIdMissionCurrent(8);
    // The last game of the loop started at mission 9 with the groups visible, so this post also
    // proves that the event can hide them again without a restart.
    EventDispatcher::Instance().PostEvent<EventID::OnChangeTutorial>();
    EXPECT_FALSE(Shown("FarmRight/BtnDecor"));
    PlayerPrefSave::SetIdMissionCurrent(9);
    EventDispatcher::Instance().PostEvent<EventID::OnChangeTutorial>();
    EXPECT_TRUE(Shown("FarmRight/BtnDecor"));
}

TEST_F(HudTest, FacilityPopupsHideTheButtonColumnsOnlyFromMissionFive) {
    struct Case {
        int mission;
        bool hides;
    };
    // Missions 4 and 5 are the two sides of the limit; below it the call to hide leaves the
    // columns in view.
    for (const Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{12, true}}) {
        SCOPED_TRACE(c.mission);
        store.SetInt("IdMissionCurrent", c.mission);
        StartFarm();
        hud().OnOffUIMachine(false);
        EXPECT_EQ(Shown("FarmLeft"), !c.hides);
        EXPECT_EQ(Shown("FarmRight"), !c.hides);
        EXPECT_TRUE(Shown("TopBar/Gold"));  // balances stay in view while selling
        hud().OnOffUIMachine(true);
        EXPECT_TRUE(Shown("FarmLeft"));
        EXPECT_TRUE(Shown("FarmRight"));
    }
}

TEST_F(HudTest, TestButtonsWorkOnlyWithTheCatalogueFlag) {
    SetNeeds({1, 10});
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // Experience is reset for each run, but gold and gems carry over in the store, so those
        // are compared with balances read after the start.
        store.SetFloat("ExpCurrent", 0);
        catalogue.testDataa = flag;
        StartFarm();
        const double gold = PlayerPrefSave::Gold(), gem = PlayerPrefSave::Gem();
        EXPECT_EQ(Shown("TestButtons"), flag);
        // Called directly, since hidden buttons cannot be clicked: the methods themselves must
        // refuse without the flag.
        hud().TestExp();
        hud().TestGold();
        hud().TestGem();
        EXPECT_FLOAT_EQ(PlayerPrefSave::ExpCurrent(), flag ? 5.0f : 0.0f);
        EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + (flag ? 10000 : 0));
        EXPECT_DOUBLE_EQ(PlayerPrefSave::Gem(), gem + (flag ? 1000 : 0));
        if (flag) {
            Click(std::string(kHud) + "TestButtons/BtnTestGold");
            // 10000 from the direct call above and 10000 from this click.
            EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 20000);
            EXPECT_EQ(Label("TopBar/Gold/Text"), CurrencyManager::Convert(gold + 20000));
        }
    }
}

TEST_F(HudTest, TheDecorationButtonGoesToTheRoomAndTheBackButtonReturns) {
    store.SetInt("IdMissionCurrent", 9);
    StartFarm();
    // Registered after the start, so requests made during loading do not count.
    PanelRequests panel;
    Click(std::string(kHud) + "FarmRight/BtnDecor");
    EXPECT_EQ(panel.isShow, std::vector<bool>{false});  // the action panel closes
    // The state changes within the click itself; the columns follow a frame later.
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::SceneDecorRoom);
    game->Frames(1);
    EXPECT_FALSE(Shown("FarmRight"));  // hidden as the load starts
    SkipLoading();
    EXPECT_TRUE(Shown("DecorBar/BtnBackFarm"));
    EXPECT_FALSE(Shown("FarmLeft"));
    EXPECT_FALSE(Shown("FarmInfo"));
    EXPECT_TRUE(Shown("TopBar/Gem"));

    Click(std::string(kHud) + "DecorBar/BtnBackFarm");
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::SceneFarm);
    SkipLoading();
    EXPECT_FALSE(Shown("DecorBar"));
    EXPECT_TRUE(Shown("FarmLeft"));
    EXPECT_TRUE(Shown("FarmRight/BtnDecor"));
}

// At phone size every button of the display is big enough to tap, inside
// the screen, clear of the others, of the settings gear and of the lower
// part of the screen where the joystick and the action panel live.
TEST_F(HudTest, PhoneLayoutKeepsButtonsApartAndClearOfTheLowerScreen) {
    // Mission 9 and level 6 bring out the tutorial groups and the harvest button, so the fullest
    // layout is measured.
    store.SetInt("IdMissionCurrent", 9);
    store.SetInt("LevelCurrent", 6);
    // The test buttons also lie under UIMain and would otherwise join the list.
    catalogue.testDataa = false;
    StartFarm();
    game->Frames(2);
    std::vector<tb::UiElementInfo> buttons;
    tb::UiRectF gear{};
    for (const tb::UiElementInfo& e : tb::ListVisibleElements(game->ui())) {
        if (e.type != "Button") continue;
        if (e.path == "Canvas/BtnSetting") gear = e.screenRect;
        if (e.path.rfind(kHud, 0) == 0) buttons.push_back(e);
    }
    ASSERT_EQ(buttons.size(), 9u);  // orders, storage, wheel, shop, rain, harvest, decoration, zoom, map
    // An empty rectangle overlaps nothing, so without this check a gear that was not found would
    // let the overlap tests pass.
    ASSERT_FALSE(gear.Empty());
    for (size_t i = 0; i < buttons.size(); ++i) {
        const tb::UiRectF& r = buttons[i].screenRect;
        SCOPED_TRACE(buttons[i].path);
        EXPECT_GE(std::min(r.w, r.h), 48.0f);  // 96 reference pixels
        EXPECT_GE(r.x, 0.0f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.x + r.w, 540.0f);
        EXPECT_LE(r.y + r.h, 960.0f * 0.5f);  // the lower half belongs to the thumbs
        EXPECT_TRUE(r.Intersect(gear).Empty());
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_TRUE(r.Intersect(buttons[j].screenRect).Empty()) << "overlaps " << buttons[j].path;
    }
}

}  // namespace
