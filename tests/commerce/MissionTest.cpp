// The mission panel with the shipped mission list: progress only for the
// current mission, the reward paid once, the skip from 5 to 7, the customer
// mission finished by its first message, the completion sequence, the end
// of the tutorial across starts, the panel at the end of loading, and the
// two guidance arrows as the avatar comes near its target and leaves.
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "support/ProgressionWorld.h"
#include "core/PlayerPrefSave.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/BaseUI.h"

using Observer::EventDispatcher;
using Observer::EventID;
using progression::World;

namespace {

struct MissionTest : ::testing::Test {
    tb::MemoryStore store;
    Catalogue catalogue = progression::ShippedCatalogue();
    std::unique_ptr<World> world;

    // A start of the game with `mission` current, up to the end of loading.
    void Start(int mission, bool endLoading = true) {
        world.reset();
        store.SetInt("IdMissionCurrent", mission);
        world = std::make_unique<World>(store, catalogue);
        if (endLoading) {
            EventDispatcher::Instance().PostEvent<EventID::OnAnimationEndLoading>();
            world->Seconds(0.6);
        }
    }
    void TearDown() override { world.reset(); }

    UIMission& Panel() { return world->Mission(); }
    static void Progress(int id) {
        EventDispatcher::Instance().PostEvent<EventID::OnUpdateMission>(MessageMission{id, 1});
    }
    bool Shown() { return Panel().popup->IsShown(); }
    float Alpha() { return Panel().popup->canvasGroup->alpha; }
    std::string Count() { return Panel().txtNumberOf->text; }
    static std::string Caption(int id) { return LanguageManager::instance->GetValueLanguage(id); }
    int Mission() const { return PlayerPrefSave::IdMissionCurrent(); }
    tb::GameObject& ScreenArrow() { return Panel().arrowRectTrans->gameObject(); }
    float ScreenArrowScale() { return ScreenArrow().transform().localScale().x; }
};

TEST_F(MissionTest, OnlyTheCurrentMissionCounts) {
    Start(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Panel().txtDes->text, Caption(162));
    EXPECT_EQ(Count(), "0/2");
    const double gold = PlayerPrefSave::Gold();
    for (int other : {0, 1, 3, 8}) Progress(other);
    for (int id = 0; id <= 8; ++id) EXPECT_EQ(PlayerPrefSave::GetCountMission(id), 0) << id;
    EXPECT_EQ(Count(), "0/2");

    Progress(2);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(2), 1);
    EXPECT_EQ(Count(), "1/2");
    EXPECT_FLOAT_EQ(Panel().imgFill->fillAmount, 0.5f);
    EXPECT_EQ(Mission(), 2);
    EXPECT_EQ(PlayerPrefSave::Gold(), gold);
}

TEST_F(MissionTest, CompletingPaysOnceThenTicksHidesAndShowsTheNextTask) {
    Start(0);
    const double gold = PlayerPrefSave::Gold();
    for (int i = 0; i < 5; ++i) Progress(0);
    EXPECT_EQ(Count(), "5/6");
    EXPECT_EQ(PlayerPrefSave::Gold(), gold);

    Progress(0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 20);
    EXPECT_EQ(Mission(), 1);
    EXPECT_EQ(Panel().target.Get(), nullptr);
    EXPECT_EQ(Panel().txtDes->color, Panel().colorComplete);
    Progress(0);  // no longer current
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 20);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(0), 6);

    world->Seconds(0.55);  // the tick has bounced in; the panel starts to fade
    EXPECT_FLOAT_EQ(Panel().iconComplete->transform().localScale().x, 1.0f);
    EXPECT_FALSE(Shown());
    world->Seconds(0.6);
    EXPECT_EQ(Alpha(), 0.0f);

    world->Seconds(0.5);  // 1 s after the hide: the next task
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Panel().txtDes->text, Caption(161));
    EXPECT_EQ(Panel().txtDes->color, Panel().colorNotComplete);
    EXPECT_EQ(Count(), "0/6");
    EXPECT_EQ(Panel().iconComplete->transform().localScale().x, 0.0f);
    EXPECT_EQ(Panel().target.Get(), world->targets[1].Get());
}

TEST_F(MissionTest, TheOrderMissionIsPassedOverAndACustomerFinishesItsMissionWithTheFirstMessage) {
    Start(5);
    const double gold = PlayerPrefSave::Gold();
    Progress(5);
    EXPECT_EQ(Mission(), 7);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 100);
    Progress(6);  // an order claimed later
    EXPECT_EQ(Mission(), 7);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(6), 0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 100);

    world->Seconds(1.6);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Panel().txtDes->text, Caption(167));
    // The customer spawner points the arrow during this mission, not the panel.
    EXPECT_EQ(Panel().target.Get(), nullptr);

    // A paying customer posts twice; the second message is for a finished mission.
    Progress(7);
    Progress(7);
    EXPECT_EQ(Mission(), 8);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(7), 1);
    EXPECT_EQ(PlayerPrefSave::GetCountMission(8), 0);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 100 + 150);
}

TEST_F(MissionTest, AfterTheLastMissionThePanelStaysHiddenOnEveryStart) {
    Start(8);
    progression::Posts<EventID::OnChangeTutorial> tutorialOver;
    Progress(8);
    EXPECT_EQ(Mission(), 9);
    world->Seconds(1.4);
    EXPECT_EQ(tutorialOver.count, 0);
    world->Seconds(0.2);
    EXPECT_EQ(tutorialOver.count, 1);
    world->Seconds(1.0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(world->worldArrow->activeSelf());
    EXPECT_EQ(ScreenArrowScale(), 0.0f);

    Start(9);
    world->Seconds(1.0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(world->worldArrow->activeSelf());
    EXPECT_EQ(ScreenArrowScale(), 0.0f);
}

TEST_F(MissionTest, TheEndOfLoadingShowsTheStoredProgressAndSetsTheArrowBobbing) {
    store.SetInt("CountMission1", 3);
    Start(1, false);
    world->Seconds(0.6);
    EXPECT_FALSE(Shown());  // not before the loading screen has gone

    EventDispatcher::Instance().PostEvent<EventID::OnAnimationEndLoading>();
    world->Seconds(0.6);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(Count(), "3/6");
    EXPECT_FLOAT_EQ(Panel().imgFill->fillAmount, 0.5f);
    EXPECT_EQ(Panel().txtDes->text, Caption(161));

    tb::RectTransform& tip = tb::RectOf(*ScreenArrow().GetChild(0));
    world->Seconds(0.4);  // 1 s into the bob: at the bottom
    EXPECT_NEAR(tip.anchoredPosition().y, -150.0f, 3.0f);
    world->Seconds(1.0);  // and back
    EXPECT_NEAR(tip.anchoredPosition().y, 0.0f, 3.0f);

    LanguageManager::instance->SetLanguage(LanguageColumn::eng);
    EXPECT_EQ(Panel().txtDes->text, "Walk over the ripe wheat to harvest it");
}

TEST_F(MissionTest, NearTheTargetTheWorldArrowTakesOverAndFarFromItTheScreenArrowPoints) {
    struct Case {
        int mission;
        bool worldArrow;
        float height;  // farm units (see UIMission::kMetresPerFarmUnit)
    } cases[] = {{0, true, 5.0f}, {3, true, 7.0f}, {6, false, 0.0f}, {8, true, 15.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        Start(c.mission);
        const glm::vec3 goal = world->targets[size_t(c.mission)]->transform().position();
        ASSERT_EQ(Panel().target.Get(), world->targets[size_t(c.mission)].Get());

        world->PlaceAvatar({0.0f, 0.0f, 0.0f});
        world->Seconds(2.0);  // the camera has settled behind the avatar
        EXPECT_TRUE(ScreenArrow().activeSelf());
        EXPECT_EQ(ScreenArrowScale(), 1.0f);
        EXPECT_FALSE(world->worldArrow->activeSelf());
        // The tip (the arrow's local down) points at the target on screen.
        const tb::CameraBrain* brain = tb::CameraBrain::Of(*world->engine);
        const tb::RectTransform& arrow = *Panel().arrowRectTrans;
        const glm::vec2 onScreen = arrow.canvas()->ScreenToCanvas(glm::vec2(brain->WorldToScreenPoint(goal)));
        const float z = glm::radians(ScreenArrow().transform().localEulerAngles().z);
        const glm::vec2 tip(std::sin(z), -std::cos(z));
        EXPECT_GT(glm::dot(tip, glm::normalize(onScreen - arrow.CanvasPosition())), 0.99f);

        world->PlaceAvatar(goal + glm::vec3(6.0f, 0.0f, 6.0f));  // 8.5 m away
        world->Frames(2);
        EXPECT_FALSE(ScreenArrow().activeSelf());
        EXPECT_EQ(world->worldArrow->activeSelf(), c.worldArrow);
        if (c.worldArrow) {
            const glm::vec3 expected =
                world->over[size_t(c.mission)]->transform().position() +
                glm::vec3(0, c.height * UIMission::kMetresPerFarmUnit, 0);
            EXPECT_LT(glm::distance(world->worldArrow->transform().position(), expected), 1e-4f);
        }

        world->PlaceAvatar(goal + glm::vec3(8.0f, 0.0f, 8.0f));  // 11.3 m away
        world->Frames(2);
        EXPECT_TRUE(ScreenArrow().activeSelf());
        EXPECT_EQ(ScreenArrowScale(), 1.0f);
        EXPECT_FALSE(world->worldArrow->activeSelf());
    }
}

}  // namespace

namespace {

// The tutorial field stands ripe when the first mission shows: its task asks
// to bring that wheat in before sowing, in every language of the game.
TEST(FirstMissionText, AsksToHarvestTheRipeWheatBeforeSowingInEveryLanguage) {
    Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    ASSERT_GT(catalogue.MissionCount(), 0);
    const ItemLanguage* task = catalogue.language.Language.Entry(catalogue.dataMission.listMission[0].idLanguage);
    ASSERT_NE(task, nullptr);
    struct Case {
        LanguageColumn column;
        const char* harvest;  // the verb the harvest mission uses too
        const char* sow;
    };
    for (const Case& c : {Case{LanguageColumn::eng, "Harvest", "sow"}, Case{LanguageColumn::vni, "Thu hoạch", "gieo"},
                          Case{LanguageColumn::cn, "收获", "播种"}}) {
        const std::string& text = task->Text(c.column);
        SCOPED_TRACE(text);
        const size_t harvest = text.find(c.harvest), sow = text.find(c.sow);
        ASSERT_NE(harvest, std::string::npos);
        ASSERT_NE(sow, std::string::npos);
        EXPECT_LT(harvest, sow) << "harvesting comes first";
    }
}

}  // namespace
