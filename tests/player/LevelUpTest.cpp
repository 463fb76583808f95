// The level-up popup on a level table of ten entries: what a level pays and
// announces (past the end of the table the last entry applies), a level that
// brings nothing, products announced only at their own level, and what
// closing does (avatar, tiles, camera, full-screen video), by Space and by
// either button; Space means nothing while the popup is hidden.
#include <algorithm>

#include "support/ProgressionWorld.h"
#include "core/PlayerPrefSave.h"
#include "core/SCR_Pool.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAutomation.h"
#include "ui/CanvasHelper.h"

using Observer::EventDispatcher;
using Observer::EventID;
using progression::World;

namespace {

levelUp Entry(float need, int gold, int gem, std::vector<std::string> pictures, std::vector<int> captions,
              std::string camera) {
    levelUp e;
    e.expNeed = need;
    e.rewardGold = gold;
    e.rewardGem = gem;
    e.UINew = std::move(pictures);
    e.idName = std::move(captions);
    e.targetCameraView = std::move(camera);
    return e;
}

struct LevelUpTest : ::testing::Test {
    static constexpr int kCorn = 1, kMilk = 9, kCheese = 12;

    tb::MemoryStore store;
    Catalogue catalogue = progression::ShippedCatalogue();
    std::unique_ptr<World> world;

    void SetUp() override {
        // Ten entries; level 2 brings nothing, 3 and 4 bring products too.
        catalogue.dataLevelUp = {
            Entry(1, 0, 0, {}, {}, ""),
            Entry(10, 0, 0, {}, {}, ""),
            Entry(20, 0, 0, {}, {}, ""),
            Entry(30, 1250, 0, {"storage_house", "more_orders"}, {13, 152}, ""),
            Entry(40, 0, 3, {"cow_barn"}, {140}, "CowPen"),
            Entry(50, 100, 1, {}, {}, ""),
            Entry(60, 100, 1, {}, {}, ""),
            Entry(70, 100, 1, {}, {}, ""),
            Entry(80, 100, 1, {}, {}, ""),
            Entry(90, 900, 9, {"loom"}, {137}, "Machine_Loom"),
        };
        for (ItemProduct& p : catalogue.dataProduct.listProduct) p.levelUnlock = 1;
        catalogue.dataProduct.listProduct[kCorn].levelUnlock = 3;
        catalogue.dataProduct.listProduct[kMilk].levelUnlock = 4;
        catalogue.dataProduct.listProduct[kCheese].levelUnlock = 4;
        world = std::make_unique<World>(store, catalogue);
    }
    void TearDown() override { world.reset(); }

    UILevelUp& Popup() { return world->LevelUp(); }
    // Arrives at `level` as the experience rule does: the level is saved, then announced.
    void Reach(int level) {
        PlayerPrefSave::SetLevelCurrent(level);
        EventDispatcher::Instance().PostEvent<EventID::OnLevelUp>();
        world->Seconds(0.6);  // faded and scaled in
    }
    std::string TileText(int tile) {
        tb::GameObject* g = Popup().listItemNew[size_t(tile)].Get();
        return g->activeSelf() ? g->GetChild(1)->GetComponent<tb::Text>()->text : "(hidden)";
    }
    // The announcement tiles shown, in screen order: icon and caption.
    std::vector<std::pair<std::string, std::string>> Announced() {
        std::vector<std::pair<std::string, std::string>> out;
        tb::GameObject* content = Popup().content.Get();
        for (int i = 0; i < content->childCount(); ++i) {
            tb::GameObject* tile = content->GetChild(i);
            if (!tile->activeSelf()) continue;
            out.emplace_back(tile->GetChild(0)->GetComponent<tb::Image>()->sprite,
                             tile->GetChild(2)->GetComponent<tb::Text>()->text);
        }
        return out;
    }
    static std::string Caption(int id) { return LanguageManager::instance->GetValueLanguage(id); }
    std::string Icon(int product) { return catalogue.dataProduct.listProduct[size_t(product)].icon; }
    // Paths of the popup's elements a player sees now.
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (const tb::UiElementInfo& e : tb::ListVisibleElements(*world->ui))
            if (e.path.rfind("CanvasFarmPopup/", 0) == 0) out.push_back(e.path);
        return out;
    }
};

TEST_F(LevelUpTest, PastTheEndOfTheTableTheLastEntryPaysAndIsAnnounced) {
    const double gold = PlayerPrefSave::Gold(), gem = PlayerPrefSave::Gem();
    progression::Posts<EventID::OnChangeGold> goldPosts;
    progression::Posts<EventID::OnChangeGem> gemPosts;
    Reach(12);

    EXPECT_TRUE(Popup().IsVisible());
    EXPECT_TRUE(world->Avatar().levelUpShowing);
    EXPECT_EQ(Popup().txtLevel->text, "12");
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gold(), gold + 900);
    EXPECT_DOUBLE_EQ(PlayerPrefSave::Gem(), gem + 9);
    EXPECT_EQ(goldPosts.count, 1);
    EXPECT_EQ(gemPosts.count, 1);
    EXPECT_EQ(TileText(0), "900");
    EXPECT_EQ(TileText(1), "9");
    // No product unlocks at 12: only the entry's own picture.
    EXPECT_EQ(Announced(), (std::vector<std::pair<std::string, std::string>>{{"loom", Caption(137)}}));
}

TEST_F(LevelUpTest, ALevelThatBringsNothingShowsTheLevelAlone) {
    const double gold = PlayerPrefSave::Gold(), gem = PlayerPrefSave::Gem();
    progression::Posts<EventID::OnChangeGold> goldPosts;
    Reach(2);

    EXPECT_TRUE(Popup().IsVisible());
    EXPECT_EQ(Popup().txtLevel->text, "2");
    EXPECT_EQ(PlayerPrefSave::Gold(), gold);
    EXPECT_EQ(PlayerPrefSave::Gem(), gem);
    EXPECT_EQ(goldPosts.count, 0);
    EXPECT_TRUE(Announced().empty());
    EXPECT_TRUE(Popup().listTemp.empty());
    // Neither the rewards nor the news section is on screen, only the level.
    const std::vector<std::string> seen = Visible();
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), "CanvasFarmPopup/UILevelUp/Popup/Badge/Disc/Number") !=
                seen.end());
    for (const std::string& path : seen) {
        EXPECT_EQ(path.find("SectionReward"), std::string::npos) << path;
        EXPECT_EQ(path.find("SectionNew"), std::string::npos) << path;
    }
}

TEST_F(LevelUpTest, FeaturesThenProductsOfExactlyThatLevelAreAnnouncedOnPooledTiles) {
    Reach(3);
    EXPECT_EQ(TileText(0), "1.2K");
    EXPECT_EQ(TileText(1), "(hidden)");
    EXPECT_EQ(Announced(), (std::vector<std::pair<std::string, std::string>>{{"storage_house", Caption(13)},
                                                                             {"more_orders", Caption(152)},
                                                                             {Icon(kCorn), Caption(111)}}));
    world->PressKey(tb::Key::Space);
    world->Seconds(0.6);

    // Corn belongs to level 3 only; level 4 reuses the same three tiles.
    Reach(4);
    EXPECT_EQ(TileText(0), "(hidden)");
    EXPECT_EQ(TileText(1), "3");
    EXPECT_EQ(Announced(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"cow_barn", Caption(140)}, {Icon(kMilk), Caption(119)}, {Icon(kCheese), Caption(122)}}));
    EXPECT_EQ(SCR_Pool::GetObjectList(*Popup().listItemNew[2]).size(), 3u);
    EXPECT_FALSE(Popup().listItemNew[2]->activeSelf());  // the template itself is never shown
}

TEST_F(LevelUpTest, ClosingReleasesTheAvatarReturnsTheTilesTurnsTheCameraAndAsksForAVideo) {
    enum class Close { Space, Ok, Cross };
    struct Case {
        int level;
        Close by;
        std::vector<std::string> camera;
    } cases[] = {{4, Close::Space, {"CowPen"}},
                 {3, Close::Ok, {}},
                 {2, Close::Cross, {}},
                 {12, Close::Ok, {"Machine_Loom"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        progression::CameraRequests camera;
        const size_t videos = world->ads.shows.size();
        Reach(c.level);
        EXPECT_TRUE(camera.names.empty());
        std::vector<tb::GameObject*> tiles;
        for (const auto& h : Popup().listTemp) tiles.push_back(h.Get());

        switch (c.by) {
            case Close::Space:
                world->PressKey(tb::Key::Space);
                break;
            case Close::Ok:
                ASSERT_TRUE(tb::ClickElement(*world->ui, "CanvasFarmPopup/UILevelUp/Popup/BtnOk").ok);
                break;
            case Close::Cross:
                ASSERT_TRUE(tb::ClickElement(*world->ui, "CanvasFarmPopup/UILevelUp/Popup/BtnClose").ok);
                break;
        }
        EXPECT_FALSE(world->Avatar().levelUpShowing);
        EXPECT_TRUE(Popup().listTemp.empty());
        for (tb::GameObject* tile : tiles) EXPECT_FALSE(tile->activeSelf());
        EXPECT_EQ(camera.names, c.camera);
        EXPECT_EQ(world->ads.shows.size(), videos + 1);
        world->Seconds(0.6);
        EXPECT_FALSE(Popup().IsVisible());

        // Hidden, Space is just a key.
        world->PressKey(tb::Key::Space);
        world->Seconds(0.6);
        EXPECT_FALSE(Popup().IsVisible());
        EXPECT_EQ(camera.names, c.camera);
        EXPECT_EQ(world->ads.shows.size(), videos + 1);
    }
}

TEST_F(LevelUpTest, TheFarmStartingHidesThePopupWithoutEndingAShowing) {
    // The popup fades out as the farm starts: that hide ends no showing, so
    // the camera stays on the avatar even though level 4 names a target.
    std::unique_ptr<progression::CameraRequests> camera;
    world.reset();
    store.SetInt("LevelCurrent", 4);
    world = std::make_unique<World>(
        store, catalogue, [&](tb::Scene&) { camera = std::make_unique<progression::CameraRequests>(); });
    world->Seconds(1.0);
    EXPECT_FALSE(Popup().IsVisible());
    EXPECT_FALSE(Popup().canvasGroup->blocksRaycasts);
    EXPECT_TRUE(camera->names.empty());
    EXPECT_TRUE(world->ads.shows.empty());
    camera.reset();
}

TEST_F(LevelUpTest, TheSpaceHintShowsOnlyOnADesktop) {
    for (bool desktop : {true, false}) {
        world.reset();
        world = std::make_unique<World>(store, catalogue, [desktop](tb::Scene&) { CanvasHelper::SetIsPC(desktop); });
        EXPECT_EQ(Popup().key->activeSelf(), desktop);
    }
}

}  // namespace
