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

// Walking up to a task's place from far away, seen through the follow
// camera: at every step exactly one arrow shows. The card's arrow points at
// the place while it is out of view; the world arrow takes over near the
// place or once its spot is in view, floats at the mission's height and
// its tip lands on the spot on screen (not on whatever stands behind it).
TEST_F(MissionTest, WalkingToThePlaceAlwaysShowsOneArrowPointingAtItAsSeen) {
    struct Case {
        int mission;
        float height;  // farm units (see UIMission::kMetresPerFarmUnit)
    } cases[] = {{0, 5.0f}, {3, 7.0f}, {6, 0.0f}, {8, 15.0f}};
    // Where the walk starts, relative to the place: from the camera's side,
    // from beyond the place (it starts behind the camera) and from the side.
    const glm::vec3 starts[] = {{-30.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 24.0f}, {26.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        Start(c.mission);
        const glm::vec3 goal = world->targets[size_t(c.mission)]->transform().position();
        ASSERT_EQ(Panel().target.Get(), world->targets[size_t(c.mission)].Get());
        const tb::GameObject* over = world->over[size_t(c.mission)].Get();
        const tb::CameraBrain* brain = tb::CameraBrain::Of(*world->engine);
        for (const glm::vec3& start : starts) {
            int screenSteps = 0, worldSteps = 0;
            for (float t = 0.0f; t <= 1.0f; t += 1.0f / 48.0f) {
                const glm::vec3 at = goal + start * (1.0f - t) + glm::vec3(0.0f, 0.0f, -0.5f) * t;
                SCOPED_TRACE(testing::Message() << "mission " << c.mission << " from " << start.x << ","
                                                << start.z << " at " << glm::distance(at, goal) << " m");
                world->PlaceAvatar(at);
                world->Seconds(0.4);  // the camera has settled behind the avatar
                const bool screenArrow = ScreenArrow().activeSelf() && ScreenArrowScale() == 1.0f;
                const bool worldArrow = world->worldArrow->activeSelf();
                const float d = glm::distance(at, goal);
                if (!over) {
                    // No world arrow for this task: the card's arrow leads until
                    // the avatar is at the place.
                    EXPECT_FALSE(worldArrow);
                    EXPECT_EQ(screenArrow, d >= UIMission::kNearDistance);
                    continue;
                }
                ASSERT_NE(screenArrow, worldArrow) << "exactly one arrow shows";
                const glm::vec3 spot = over->transform().position();
                const glm::vec3 spotView = brain->WorldToViewportPoint(spot);
                const bool spotSeen = spotView.z > 0 && spotView.x > 0 && spotView.x < 1 && spotView.y > 0 &&
                                      spotView.y < 1;
                if (screenArrow) {
                    ++screenSteps;
                    EXPECT_GE(d, UIMission::kNearDistance);
                    // The tip (the arrow's local down) points at the place on screen.
                    const tb::RectTransform& arrow = *Panel().arrowRectTrans;
                    glm::vec3 onScreen3 = brain->WorldToScreenPoint(goal);
                    glm::vec2 toGoal = arrow.canvas()->ScreenToCanvas(glm::vec2(onScreen3)) - arrow.CanvasPosition();
                    if (onScreen3.z <= 0) toGoal = -toGoal;
                    const float z = glm::radians(ScreenArrow().transform().localEulerAngles().z);
                    const glm::vec2 tip(std::sin(z), -std::cos(z));
                    EXPECT_GT(glm::dot(tip, glm::normalize(toGoal)), 0.99f);
                } else {
                    ++worldSteps;
                    if (d >= UIMission::kNearDistance) {
                        EXPECT_TRUE(spotSeen) << "the world arrow shows in view";
                    }
                    const glm::vec3 tip = world->worldArrow->transform().position();
                    EXPECT_NEAR(tip.y - spot.y, c.height * UIMission::kMetresPerFarmUnit, 1e-3f);
                    // As the player sees it, the tip touches the spot.
                    const glm::vec3 tipView = brain->WorldToViewportPoint(tip);
                    EXPECT_LT(glm::distance(glm::vec2(tipView), glm::vec2(spotView)), 0.01f);
                }
            }
            if (over) {
                EXPECT_GT(screenSteps, 0) << "the card's arrow leads from far away";
                EXPECT_GT(worldSteps, 0) << "the world arrow shows at the place";
            }
        }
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
