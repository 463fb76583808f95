// The registry of gold, gems and stock, its first notifications, the
// moment of leaving, and the drifting notices.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "core/PlayerPrefSave.h"
#include "platform/clock/DateTimeText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/LanguageManager.h"
#include "ui/NotiManager.h"

#include <cmath>
#include "ui/UIController.h"

using Observer::EventID;

namespace {

// The tests change balances and stock through UIController::instance, then read the result back
// from the save store and count the events posted meanwhile. An event counter sees only what is
// posted while it exists, so where it is declared decides what it counts. SetUp starts the game
// but runs no frame, which leaves the controller's own first notifications for the tests to
// observe or wait out. Gems are announced a second after the rest, hence the waits of 1.5 s. The
// second fixture skips the loading as well and follows one notice through its drift and fade.
struct UIControllerTest : uitest::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
    }
};

TEST_F(UIControllerTest, StartPostsStockAndGoldAtOnceAndGemsASecondLater) {
    // The counters have to exist before the first frame, because stock and gold are posted during
    // it.
    uitest::EventCounter<EventID::OnChangeProduct> product;
    uitest::EventCounter<EventID::OnChangeGold> gold;
    uitest::EventCounter<EventID::OnChangeGem> gem;
    EXPECT_FALSE(store.KindOf("TotalProduct0").has_value());
    game->Frames(1);
    EXPECT_TRUE(store.KindOf("TotalProduct0").has_value());
    EXPECT_EQ(product.count, 1);
    EXPECT_EQ(gold.count, 1);
    EXPECT_EQ(gem.count, 0);
    // One frame and 0.9 s stay just short of the second, and the next 0.2 s passes it.
    game->Seconds(0.9);
    EXPECT_EQ(gem.count, 0);
    game->Seconds(0.2);
    EXPECT_EQ(gem.count, 1);
    EXPECT_EQ(PlayerPrefSave::Gold(), 400);  // zero changes change nothing
    EXPECT_EQ(PlayerPrefSave::Gem(), 5);
}

TEST_F(UIControllerTest, BalancesChangeBySignedAmountsAndNeverGoBelowZero) {
    // This waits out the delayed gem notification, which would otherwise be counted in the first
    // case.
    game->Seconds(1.5);
    struct Case {
        double start, change, expected;
    };
    // The cases cover a change past zero (300 - 500 stops at 0), one landing on it, a fraction
    // that must be kept (300 - 299.5 = 0.5), and a sum of 2e15, which a double still holds
    // exactly.
    for (const Case& c : {Case{300, -500, 0}, Case{300, -300, 0}, Case{300, -299.5, 0.5}, Case{0, 25, 25},
                          Case{1e15, 1e15, 2e15}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.change);
        PlayerPrefSave::SetGold(c.start);
        PlayerPrefSave::SetGem(c.start);
        uitest::EventCounter<EventID::OnChangeGold> gold;
        uitest::EventCounter<EventID::OnChangeGem> gem;
        UIController::instance->ChangeGold(c.change);
        EXPECT_EQ(PlayerPrefSave::Gold(), c.expected);
        EXPECT_EQ(gold.count, 1);
        // Gold has changed and gems have not yet, so a gem event at this point would mean that one
        // currency announces the other.
        EXPECT_EQ(gem.count, 0);
        UIController::instance->ChangeGem(c.change);
        EXPECT_EQ(PlayerPrefSave::Gem(), c.expected);
        EXPECT_EQ(gem.count, 1);
    }
}

TEST_F(UIControllerTest, AnUnreadableBalanceStaysAsItIsUntilARealChange) {
    store.SetText("Gold", "12x!");
    store.SetText("Gem", "");
    // A new game is started because the text has to be in the store before the controller's start
    // reads it.
    StartGame();
    game->Seconds(1.5);  // the start's zero changes of gold and, a second later, gems
    // A change of zero must not write. Otherwise merely starting the game would replace the stored
    // text with a default.
    EXPECT_EQ(store.GetText("Gold"), "12x!");
    EXPECT_EQ(store.GetText("Gem"), "");
    UIController::instance->ChangeGold(5);
    UIController::instance->ChangeGem(-1);
    // Text that is no number counts as the default of 400 once a real change arrives, so adding 5
    // saves 405.
    EXPECT_EQ(PlayerPrefSave::Gold(), 405);  // from the default balance
    EXPECT_EQ(PlayerPrefSave::Gem(), 9);
}

// Every payment goes through TrySpendGold / TrySpendGem: enough pays, saves
// and posts; short changes nothing and shows the currency's notice.
TEST_F(UIControllerTest, ASpendPaysInFullOrChangesNothingAndShowsTheShortfall) {
    SkipLoading();
    ASSERT_NE(NotiManager::instance, nullptr);
    ASSERT_NE(LanguageManager::instance, nullptr);
    struct Case {
        bool gems;
        double balance, amount;
        bool paid;
        double after;
        bool notice;
    };
    // A balance equal to the price is enough (120 - 120 = 0), while 119.5 falls short of 120 and
    // leaves the balance whole. A price that is not a number is refused like a negative one,
    // without a notice.
    const Case cases[] = {
        {false, 300, 120, true, 180, false}, {true, 300, 120, true, 180, false},
        {false, 120, 120, true, 0, false},   {true, 120, 120, true, 0, false},
        {false, 119.5, 120, false, 119.5, true}, {true, 0, 1, false, 0, true},
        {false, 50, 0, true, 50, false},    // nothing to pay: no write, no notice
        {true, 50, -10, false, 50, false},  // not a price: refused without a notice
        {false, 50, std::nan(""), false, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gems ? "gems " : "gold ") << c.balance << " - " << c.amount);
        PlayerPrefSave::SetGold(c.balance);
        // Both currencies start from the same balance, so a payment taken from the wrong one shows
        // up in the check of the other.
        PlayerPrefSave::SetGem(c.balance);
        // The notice text stays on the label after it is shown, so it is cleared here. Without
        // that, one case's notice could pass for the next one's.
        NotiManager::instance->txtDes.Get()->text.clear();
        // The counters come after the balances are set, so only the spend itself can be counted.
        uitest::EventCounter<EventID::OnChangeGold> gold;
        uitest::EventCounter<EventID::OnChangeGem> gem;
        const bool paid = c.gems ? UIController::instance->TrySpendGem(c.amount)
                                 : UIController::instance->TrySpendGold(c.amount);
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(c.gems ? PlayerPrefSave::Gem() : PlayerPrefSave::Gold(), c.after);
        EXPECT_EQ(c.gems ? PlayerPrefSave::Gold() : PlayerPrefSave::Gem(), c.balance) << "the other currency";
        // Paying nothing succeeds but posts no event, so success alone does not mean that
        // something changed.
        const bool changed = c.paid && c.amount > 0;
        EXPECT_EQ(gold.count + gem.count, changed ? 1 : 0);
        const int text = c.gems ? UIController::kTextNoGems : UIController::kTextNoGold;
        EXPECT_EQ(NotiManager::instance->txtDes.Get()->text,
                  c.notice ? LanguageManager::instance->GetValueLanguage(text) : std::string());
    }
}

TEST_F(UIControllerTest, ProductChangesHaveNoLowerBoundAndAreAnnounced) {
    // The start posts a stock event in its first frame, and running it before the counter exists
    // keeps it out of the count.
    game->Frames(1);
    uitest::EventCounter<EventID::OnChangeProduct> product;
    UIController::instance->ChangeProduct(3, 4);
    UIController::instance->ChangeProduct(3, -6);
    // The stock goes from 0 to 4 and then to -2. The store keeps the negative number, and only
    // GetTotalProduct turns it into 0.
    EXPECT_EQ(store.GetInt("TotalProduct3"), -2) << "the change itself is not bounded";
    EXPECT_EQ(PlayerPrefSave::GetTotalProduct(3), 0) << "a negative stock reads as none";
    EXPECT_EQ(product.count, 2);
}

TEST_F(UIControllerTest, TimeExitHoldsTheMomentTheGameLeftOrQuit) {
    game->Frames(1);
    EXPECT_FALSE(store.KindOf("TimeExit").has_value());
    clock.Advance(600);
    // The text is taken now because the clock moves on before the later comparisons.
    const std::string left = tb::FormatDateTime(clock.Now());
    engine().SendApplicationPause(true);
    EXPECT_EQ(PlayerPrefSave::TimeExit(), left);
    clock.Advance(3600);
    engine().SendApplicationPause(false);  // coming back writes nothing
    // An hour has passed on the clock, so a write on return would show as a later time. Keeping
    // the old one preserves the moment of leaving.
    EXPECT_EQ(PlayerPrefSave::TimeExit(), left);
    clock.Advance(60);
    // Quitting writes the time again, 60 s after the return, and replaces the one from the pause.
    game->Quit();
    EXPECT_EQ(PlayerPrefSave::TimeExit(), tb::FormatDateTime(clock.Now()));
}

// The loading is skipped because these tests need the notice manager in place. Positions are all
// read as canvas positions, so the notice and its two end points can be compared directly even if
// their parents differ.
struct NotiManagerTest : uitest::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        SkipLoading();
        ASSERT_NE(NotiManager::instance, nullptr);
    }
    NotiManager& noti() { return *NotiManager::instance; }
    tb::Text& label() { return *noti().txtDes.Get(); }
    // Where the drifting notice is, in canvas units.
    glm::vec2 At() { return tb::RectOf(noti().panel->gameObject()).CanvasPosition(); }
    glm::vec2 From() { return tb::RectOf(*noti().posFrom.Get()).CanvasPosition(); }
    glm::vec2 To() { return tb::RectOf(*noti().posTo.Get()).CanvasPosition(); }
};

TEST_F(NotiManagerTest, ANoticeDriftsFromStartToEndAndFadesAfterASecond) {
    EXPECT_FLOAT_EQ(label().color.a, 0.0f);  // nothing shows before the first notice
    noti().ShowNoti("Not enough gems!");
    EXPECT_EQ(label().text, "Not enough gems!");
    EXPECT_TRUE(noti().isShowNoti);
    // No frame has run since ShowNoti, so the call itself must put the panel at the start and make
    // the text opaque white.
    EXPECT_EQ(At(), From());
    EXPECT_EQ(label().color, glm::vec4(1.0f));
    game->Seconds(0.95);
    EXPECT_FLOAT_EQ(label().color.a, 1.0f);
    EXPECT_GT(At().y, From().y);
    game->Seconds(0.5);  // 1.45 s: faded out, still drifting
    EXPECT_FLOAT_EQ(label().color.a, 0.0f);
    EXPECT_TRUE(noti().isShowNoti);
    // This makes 1.55 s in total. The drift was still running at 1.45 s, so it ends between the
    // two, after the fade is over.
    game->Seconds(0.1);
    EXPECT_FALSE(noti().isShowNoti);
    EXPECT_NEAR(At().y, To().y, 1e-3);
}

TEST_F(NotiManagerTest, ASecondNoticeChangesTheTextWithoutRestartingTheDrift) {
    noti().ShowNoti("first");
    game->Seconds(0.5);
    const glm::vec2 halfway = At();
    noti().ShowNoti("second");
    EXPECT_EQ(label().text, "second");
    EXPECT_EQ(At(), halfway);  // not put back at the start
    // With the 0.5 s before, this makes 1.55 s from the first notice. A drift restarted by the
    // second would be only 1.05 s old and still showing.
    game->Seconds(1.05);       // the first drift's end
    EXPECT_FALSE(noti().isShowNoti);
    EXPECT_NEAR(At().y, To().y, 1e-3);

    noti().ShowNoti("third");  // idle again: a new drift from the start
    EXPECT_EQ(At(), From());
    EXPECT_FLOAT_EQ(label().color.a, 1.0f);
    EXPECT_TRUE(noti().isShowNoti);
}

}  // namespace
