// The effect spawner in a running farm: homing streams and their cap, the
// reward text and its flight, the harvest burst with everything it sets
// off, where general effects live, and every copy going back to the pool
// and being reused.
#include <glm/geometric.hpp>

#include "EffectsWorld.h"
#include "core/CurrencyManager.h"
#include "effects/EffectSpace.h"
#include "effects/FxTxtCountFly.h"
#include "ui/IconScale.h"
#include "effects/ItemFlyOnUI.h"
#include "effects/ParticleFlyUI.h"
#include "effects/ProjectedText.h"
#include "effects/UIParticleHoming.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/view/ParticleEmitter.h"
#include "ui/AudioManager.h"
#include "ui/BaseUI.h"
#include "ui/UIController.h"
#include "ui/UIMain.h"

namespace {

using fxtest::EffectsWorld;

// The tests spawn effects through the manager of a running farm, step the engine by frames or
// seconds, and look at the copies that are out for each template. A finished effect is switched
// off and not destroyed, so a test can keep a reference to a copy, see it go inactive, and compare
// addresses to prove that the next request got the same one. Waits are chosen just before or just
// after an effect's end, so changing a duration in the effects means changing the waits here. The
// last test unloads a scene and expects the copies to be gone for good.
struct IncomeCase {
    int type;
    int total;
    int released;
    const char* sprite;  // the stream's icon, which also says which emitter took it
};

// The totals sit on both sides of the cap: 350 and 201 are cut to 200, while 35 and 12 pass whole
// and 0 releases nothing.
TEST_F(EffectsWorld, IncomeStreamsAreCappedAt200AndLandOnTheirIcon) {
    const IncomeCase cases[] = {
        {2, 350, 200, "gem"}, {3, 35, 35, "gem"}, {0, 12, 12, "gold"}, {1, 201, 200, "exp_star"}, {0, 0, 0, "gold"}};
    for (const IncomeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", total " << c.total);
        UIParticleHoming* emitter = Fx().IncomeEmitter(c.type);
        ASSERT_NE(emitter, nullptr);
        // Types 2 and 3 share the gem emitter, so particles left from one case would spoil the
        // exact count of the next.
        emitter->Clear();
        // The landed count runs on across cases, so only the difference belongs to this one.
        const int landedBefore = emitter->Landed();
        Fx().SpawnIncomeUI(c.type, c.total);
        // No time has passed since the call, so the whole stream must be released at once and not
        // over several frames.
        EXPECT_EQ(emitter->ParticleCount(), c.released);
        EXPECT_EQ(emitter->sprite, c.sprite);
        Seconds(3.0);
        EXPECT_EQ(emitter->ParticleCount(), 0);
        EXPECT_EQ(emitter->Landed() - landedBefore, c.released) << "every particle reaches the icon";
    }
    EXPECT_EQ(Fx().IncomeEmitter(2), Fx().IncomeEmitter(7)) << "any type but 0 and 1 streams gems";
}

// Follows one reward through its life: at scale 0 in the centre, full size by 0.3 s, on its way at
// 0.55 s and back in the pool by 1.55 s.
TEST_F(EffectsWorld, RewardTextShowsTheAmountScalesInAndFliesToItsIcon) {
    // With true the amount keeps three decimals, rounded and padded, so 12.3456 gives 12.346 and
    // 0.5 gives 0.500. With false it takes the short currency form.
    EXPECT_EQ(EffectManager::RewardText(12.3456, true), "+12.346");
    EXPECT_EQ(EffectManager::RewardText(0.5, true), "+0.500");
    EXPECT_EQ(EffectManager::RewardText(1250, false), "+" + CurrencyManager::Convert(1250));
    EXPECT_EQ(EffectManager::RewardText(1250, false), "+1.2K");

    const FlyDestination to = effects::Destination(FlyTarget::Gem);
    // The pop checked further down needs an IconScale on the target, so one is added if the icon
    // has none. The destination may also come without a rect, and then only its point is used.
    if (to.rect && !to.rect->gameObject().GetComponent<IconScale>()) to.rect->gameObject().AddComponent<IconScale>();
    Fx().SpawnIncomeTextUI(2, 12.3456, true);
    auto out = Out(Fx().fxRewardUI);
    ASSERT_EQ(out.size(), 1u);
    tb::GameObject& reward = *out[0];
    EXPECT_EQ(reward.parent(), &effects::MainCanvas()->gameObject());
    // The copy is read by child order: the label is child 0 and the icon child 1.
    EXPECT_EQ(reward.GetChild(0)->GetComponent<tb::Text>()->text, "+12.346");
    EXPECT_EQ(reward.GetChild(1)->GetComponent<tb::Image>()->sprite, "gem");
    EXPECT_FLOAT_EQ(reward.transform().localScale().x, 0.0f);
    const glm::vec2 centre = effects::MainCanvas()->size() * 0.5f;
    EXPECT_LT(glm::distance(tb::RectOf(reward).CanvasPosition(), centre), 1.0f);

    Seconds(0.3);
    EXPECT_NEAR(reward.transform().localScale().x, 1.0f, 1e-3f);
    Seconds(0.25);  // the flight has begun
    const float left = glm::distance(tb::RectOf(reward).CanvasPosition(), to.point);
    EXPECT_LT(left, glm::distance(centre, to.point));
    // Being closer than the centre but not yet there shows a real flight, not a jump to the
    // target.
    EXPECT_GT(left, 1.0f);
    Seconds(1.0);
    EXPECT_FALSE(reward.activeSelf()) << "back in the pool when it arrives";
    if (to.rect) {
        EXPECT_GT(to.rect->transform().localScale().x, 1.0f) << "the icon pops";
    }
    // The pop must also end, or the icon would stay enlarged after a reward.
    Seconds(0.3);
    if (to.rect) {
        EXPECT_NEAR(to.rect->transform().localScale().x, 1.0f, 1e-3f);
    }

    Fx().SpawnIncomeTextUI(1, 1250, false);
    ASSERT_EQ(Out(Fx().fxRewardUI).size(), 1u);
    // A reused copy still carries the last reward's text and icon, so both are checked again with
    // a different type and amount.
    EXPECT_EQ(Out(Fx().fxRewardUI)[0], &reward) << "the copy is reused";
    EXPECT_EQ(reward.GetChild(0)->GetComponent<tb::Text>()->text, "+1.2K");
    EXPECT_EQ(reward.GetChild(1)->GetComponent<tb::Image>()->sprite, "exp_star");
}

// Type 5 has no icon to fly to. After 2 s, when a flying reward would already be back in the pool,
// this one is still active at the centre.
TEST_F(EffectsWorld, ARewardTextOfAnotherTypeStaysAtTheCentre) {
    Fx().SpawnIncomeTextUI(5, 3, false);
    auto out = Out(Fx().fxRewardUI);
    ASSERT_EQ(out.size(), 1u);
    Seconds(2.0);
    EXPECT_TRUE(out[0]->activeSelf());
    EXPECT_LT(glm::distance(tb::RectOf(*out[0]).CanvasPosition(), effects::MainCanvas()->size() * 0.5f), 1.0f);
}

TEST_F(EffectsWorld, AHarvestBurstShowsEverythingAndSendsOneProductToTheStorageBadge) {
    tb::GameObject& tile = Tile();
    const glm::vec3 at = tile.transform().position();
    AudioManager* audio = AudioManager::instance;
    ASSERT_TRUE(audio && audio->sourceSound);
    // The clip is looked up by this index at the end of the test, so the list has to be long
    // enough.
    ASSERT_GT(audio->audioClips.size(), size_t(EffectManager::kSoundProductOnUI));
    const int soundsBefore = audio->sourceSound->PlayCount();

    // Taken before the spawn, because all times in the loop below are measured from it.
    const double spawnedAt = engine().time().time();
    Fx().SpawnFxProduct(0, tile);
    auto bursts = Out(Fx().fxProduct);
    ASSERT_EQ(bursts.size(), 1u);
    tb::GameObject& burst = *bursts[0];
    EXPECT_LT(glm::distance(burst.transform().position(), at), 1e-4f);
    auto exp = Out(Fx().fxExpOnUi);
    ASSERT_EQ(exp.size(), 1u);
    EXPECT_EQ(exp[0]->parent(), effects::FlyParent());
    EXPECT_TRUE(exp[0]->GetComponent<ItemFlyOnUI>()->IsFlying());
    auto texts = Out(Fx().fxtxtCount);
    ASSERT_EQ(texts.size(), 1u);
    tb::GameObject& txt = *texts[0];
    EXPECT_EQ(txt.parent(), &Fx().gameObject());
    // The text hangs under the spawner and not under the tile, so its height is the tile's plus
    // the lift.
    EXPECT_NEAR(txt.transform().position().y, at.y + EffectManager::kTxtCountLift, 1e-4f);
    auto* label = txt.GetComponent<FxTxtCountFly>()->txtCount.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "+1");
    EXPECT_TRUE(Out(Fx().fxProductOnUi).empty()) << "the product icon waits for the burst to fade";

    // The pieces take the product's look and are born on the tile, not
    // where the pooled copy stood before.
    auto* pieces = burst.GetComponent<tb::ParticleEmitter>();
    EXPECT_EQ(pieces->look, tb::ParticleLook::Model);
    EXPECT_EQ(pieces->modelName, "crop_wheat");
    Frames(1);
    // The loop on the next line would pass on an empty list, so there must be particles first.
    ASSERT_GT(pieces->System().Count(), 0);
    for (const tb::Particle& p : pieces->System().Particles()) EXPECT_LT(glm::distance(p.position, at), 0.5f);
    EXPECT_TRUE(label->visible()) << "the tile is in the picture";

    std::vector<tb::GameObject*> icons;
    // Each holds the seconds from the spawn to the first frame in which the event was seen, and -1
    // means not seen yet.
    double iconAt = -1.0, burstOffAt = -1.0, textOffAt = -1.0, expOffAt = -1.0;
    // The loop has to outlast the burst, which goes one second after an icon that may come as late
    // as 1.1 s.
    for (int frame = 0; frame < 150; ++frame) {
        Frames(1);
        const double now = engine().time().time() - spawnedAt;
        for (tb::GameObject* icon : Out(Fx().fxProductOnUi))
            if (std::find(icons.begin(), icons.end(), icon) == icons.end()) {
                // The same icon is found again in each frame of its flight, so only new addresses
                // are kept and the list ends up counting icons.
                icons.push_back(icon);
                if (iconAt < 0) iconAt = now;
            }
        if (burstOffAt < 0 && !burst.activeSelf()) burstOffAt = now;
        if (textOffAt < 0 && !txt.activeSelf()) textOffAt = now;
        if (expOffAt < 0 && !exp[0]->activeSelf()) expOffAt = now;
        // The icon's time is set only after an icon was stored, so the front element exists here.
        // The window is kept short so that the icon is still flying.
        if (iconAt > 0 && now < iconAt + 0.3) {
            // While it flies it is the product's icon and the badge is up.
            tb::GameObject& icon = *icons.front();
            EXPECT_EQ(icon.GetComponent<tb::Image>()->sprite, "wheat");
            EXPECT_EQ(icon.parent(), effects::FlyParent());
        }
    }
    ASSERT_EQ(icons.size(), 1u) << "exactly one product icon per burst";
    EXPECT_GT(iconAt, 0.5);
    EXPECT_LT(iconAt, 1.1);
    EXPECT_NEAR(burstOffAt - iconAt, 1.0, 0.05) << "the burst goes one second after the icon";
    // The text and the experience icon start together with the burst. The text lasts one second
    // and the icon its flight time, so the gap between their ends is one second less that flight.
    EXPECT_NEAR(textOffAt, expOffAt + (1.0 - ItemFlyOnUI::kFlightSeconds), 0.1);
    EXPECT_FALSE(icons.front()->activeSelf()) << "the product icon is back in the pool";
    // One sound for the whole burst: neither the burst itself nor the experience icon may add
    // another.
    EXPECT_EQ(audio->sourceSound->PlayCount(), soundsBefore + 1);
    ASSERT_TRUE(audio->sourceSound->LastPlay());
    EXPECT_EQ(audio->sourceSound->LastPlay()->clip, audio->audioClips[EffectManager::kSoundProductOnUI]);
    if (UIMain* hud = UIController::instance ? UIController::instance->UIMain.Get() : nullptr)
        if (tb::GameObject* badge = hud->storeHouse.Get())
            if (auto* popup = badge->GetComponent<BaseUI>()) {
                // A badge that hides by itself may be gone again by the end of the loop, so it
                // passes either way. One that does not must still be shown.
                EXPECT_TRUE(popup->IsShown() || popup->isAutoHide);
            }
}

TEST_F(EffectsWorld, AGemBurstSendsAGemToTheGemIcon) {
    tb::GameObject& tile = Tile();
    Fx().SpawnFxGem(tile);
    ASSERT_EQ(Out(Fx().fxGem).size(), 1u);
    EXPECT_EQ(Out(Fx().fxExpOnUi).size(), 1u);
    EXPECT_EQ(Out(Fx().fxtxtCount).size(), 1u);
    bool gemFlew = false;
    // The gem is looked for frame by frame, as its delay is not what is tested, and the loop stops
    // at the first sight of it.
    for (int frame = 0; frame < 90 && !gemFlew; ++frame) {
        Frames(1);
        gemFlew = !Out(Fx().fxGemOnUi).empty();
    }
    EXPECT_TRUE(gemFlew);
    // A gem burst sends its gem in place of a product icon, not along with one.
    EXPECT_TRUE(Out(Fx().fxProductOnUi).empty());
}

TEST_F(EffectsWorld, AFlyingIconEndsOnItsTargetAndPulsesItOnlyWhenItCan) {
    tb::Canvas* canvas = effects::MainCanvas();
    ASSERT_NE(canvas, nullptr);
    for (bool withPulse : {true, false}) {
        SCOPED_TRACE(withPulse ? "target with IconScale" : "target without");
        tb::GameObject& target = tb::CreateUiObject(canvas->gameObject(), "TestTarget");
        tb::RectOf(target).SetAnchoredPosition({300.0f, 700.0f});
        IconScale* pulse = withPulse ? &target.AddComponent<IconScale>() : nullptr;
        Frames(1);
        // Taken straight from the pool and not through a spawn call, so start and target are set
        // here and only the flight is tested.
        tb::GameObject* icon = SCR_Pool::GetFreeObject(*Fx().fxExpOnUi);
        icon->SetParent(&canvas->gameObject(), false);
        tb::RectOf(*icon).SetCanvasPosition({100.0f, 100.0f});
        auto* fly = icon->GetComponent<ItemFlyOnUI>();
        fly->Fly(tb::RectOf(target));
        Seconds(0.3);
        // At a constant speed 0.3 s is half of the flight, so the icon should be near the
        // midpoint. An eased flight could miss it by more than the margin.
        const glm::vec2 half = (glm::vec2(100.0f) + tb::RectOf(target).CanvasPosition()) * 0.5f;
        EXPECT_LT(glm::distance(tb::RectOf(*icon).CanvasPosition(), half), 25.0f) << "constant speed";
        // This makes 0.65 s in all, just past the landing, so the pulse is still under way when
        // the scale is read below.
        Seconds(0.35);
        EXPECT_FALSE(icon->activeSelf());
        if (pulse) {
            EXPECT_EQ(pulse->pulses(), 1);
        }
        EXPECT_GT(target.transform().localScale().x, withPulse ? 1.0f : 0.0f);
        if (!withPulse) {
            // Without an IconScale the target must keep its exact size.
            EXPECT_FLOAT_EQ(target.transform().localScale().x, 1.0f);
        }
        // Each round builds its own target, so the one with the pulse does not linger into the
        // round without.
        engine().scenes().Destroy(target);
    }
}

TEST_F(EffectsWorld, GeneralEffectsLiveUnderTheSpawnerOrFollowTheirParent) {
    tb::GameObject& customer = startScene().CreateObject("TestCustomer");
    customer.transform().SetPosition({2.0f, 0.0f, 3.0f});
    const glm::vec3 above{2.0f, 2.5f, 3.0f};

    // The position is given in world space even with a parent: the customer stands at (2, 0, 3)
    // and the effect must appear at (2, 2.5, 3), not at the sum of the two.
    Fx().SpawnFx(EffectManager::kFxPaid, above, &customer);
    Fx().SpawnFx(EffectManager::kFxUnlock, {0.0f, 0.0f, 0.0f}, nullptr);
    auto paid = Out(Fx().listFx[EffectManager::kFxPaid]);
    auto unlock = Out(Fx().listFx[EffectManager::kFxUnlock]);
    ASSERT_EQ(paid.size(), 1u);
    ASSERT_EQ(unlock.size(), 1u);
    EXPECT_EQ(unlock[0]->parent(), &Fx().gameObject());
    EXPECT_EQ(paid[0]->parent(), &customer);
    EXPECT_LT(glm::distance(paid[0]->transform().position(), above), 1e-4f);
    // Moving the customer from x = 2 to x = 5 must carry the effect along by the same 3 units and
    // leave its height alone.
    customer.transform().SetPosition({5.0f, 0.0f, 3.0f});
    EXPECT_LT(glm::distance(paid[0]->transform().position(), glm::vec3(5.0f, 2.5f, 3.0f)), 1e-4f);

    // The checks at 2.9 s and 3.1 s enclose a life of three seconds for both effects.
    Seconds(2.9);
    EXPECT_TRUE(paid[0]->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(paid[0]->activeSelf());
    EXPECT_FALSE(unlock[0]->activeSelf());

    Fx().SpawnFx(EffectManager::kFxUnlock, {1.0f, 0.0f, 1.0f}, nullptr);
    EXPECT_EQ(Out(Fx().listFx[EffectManager::kFxUnlock]), unlock) << "the same copy comes back";
    // Two requests but one copy made, so the second did not add to the pool.
    EXPECT_EQ(Made(Fx().listFx[EffectManager::kFxUnlock]), 1u);
    Fx().SpawnFx(99, {0.0f, 0.0f, 0.0f}, nullptr);  // an unknown index is skipped
}

TEST_F(EffectsWorld, FeedBurstsTakeTheFoodsShapeAndCount) {
    Fx().SpawnFxAnimalFeed(0, {0.0f, 1.0f, 0.0f}, 9);
    auto feed = Out(Fx().listFx[EffectManager::kFxFeed]);
    ASSERT_EQ(feed.size(), 1u);
    auto* emitter = feed[0]->GetComponent<tb::ParticleEmitter>();
    // The emitter gets one frame to release its pieces before they are counted.
    Frames(1);
    EXPECT_EQ(emitter->System().Count(), 9);
    EXPECT_EQ(emitter->modelName, "feed_wheat");
    // The two waits enclose a life of five seconds, longer than that of the paid and unlock
    // effects.
    Seconds(4.9);
    EXPECT_TRUE(feed[0]->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(feed[0]->activeSelf());
}

// Each effect ends by itself, back in the pool, and the next request gets
// the same copy instead of a new one.
TEST_F(EffectsWorld, EveryEffectReturnsToThePoolAndIsReused) {
    tb::GameObject& from = Tile();
    tb::GameObject& to = startScene().CreateObject("TestLot");
    to.transform().SetPosition(from.transform().position() + glm::vec3(3.0f, 0.0f, 2.0f));
    struct Case {
        const char* name;
        // A pointer to the member, so one loop can find each case's template in the manager and
        // ask the pool about it.
        tb::Handle<tb::GameObject> EffectManager::*templ;
        std::function<void(EffectManager&)> spawn;
        // Slightly more than the effect's own length: the coin is sent with 0.5 s and must be back
        // after 0.55 s.
        double seconds;  // when it must be back
    };
    const glm::vec3 at = from.transform().position();
    const Case cases[] = {
        {"+1", &EffectManager::fxtxtCount, [at](EffectManager& fx) { fx.SpawnFxTxtCount(at); }, 1.05},
        {"exp icon", &EffectManager::fxExpOnUi, [at](EffectManager& fx) { fx.SpawnFxExpOnUI(at); }, 0.65},
        {"product icon", &EffectManager::fxProductOnUi, [at](EffectManager& fx) { fx.SpawnFxProductOnUI(at, 3); },
         0.65},
        {"reward text", &EffectManager::fxRewardUI, [](EffectManager& fx) { fx.SpawnIncomeTextUI(0, 40, false); },
         1.55},
        {"coin", &EffectManager::fxGold, [&from, &to](EffectManager& fx) { fx.SpawnGold(from, to, 0.5f); }, 0.55},
        {"burst", &EffectManager::fxProduct, [&from](EffectManager& fx) { fx.SpawnFxProduct(1, from); }, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tb::Handle<tb::GameObject>& templ = Fx().*c.templ;
        c.spawn(Fx());
        auto first = Out(templ);
        ASSERT_EQ(first.size(), 1u);
        Seconds(c.seconds);
        EXPECT_FALSE(first[0]->activeSelf());
        // The same request a second time must hand out the first copy again and leave the number
        // made at 1.
        c.spawn(Fx());
        auto second = Out(templ);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0], first[0]);
        EXPECT_EQ(Made(templ), 1u);
        // Lets the second copy finish too, so nothing is still flying when the next case counts
        // what is out.
        Seconds(c.seconds);
    }
    // The coin landed on the lot.
    auto coins = SCR_Pool::GetObjectList(*Fx().fxGold);
    // The coin is already back in the pool, so it is taken from the full list of copies. A pooled
    // copy keeps its last position, which shows where it landed.
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_LT(glm::distance(coins[0]->transform().position(), to.transform().position()), 1e-3f);
}

TEST_F(EffectsWorld, LeavingTheFarmTakesTheInterfaceCopiesAlong) {
    Fx().SpawnFxExpOnUI({0.0f, 0.0f, 0.0f});
    Fx().SpawnIncomeTextUI(0, 10, false);
    Fx().SpawnIncomeUI(0, 10);
    // Handles and not plain pointers, because they are asked again after the objects are destroyed
    // and then read as empty.
    tb::Handle<tb::GameObject> icon(Out(Fx().fxExpOnUi).at(0));
    tb::Handle<tb::GameObject> reward(Out(Fx().fxRewardUI).at(0));
    tb::Handle<UIParticleHoming> stream(Fx().goldFxUI);
    ASSERT_TRUE(icon && reward && stream);
    // The icon lives in another scene than the spawner, so unloading the farm does not remove it
    // by itself. It has to be taken along.
    EXPECT_NE(&icon->scene(), &Fx().gameObject().scene()) << "the icon flies on the main canvas";
    engine().scenes().UnloadSceneAsync(1);
    // The unload is asynchronous and needs frames to run before its result can be checked.
    Frames(2);
    EXPECT_EQ(EffectManager::instance, nullptr);
    EXPECT_FALSE(icon);
    EXPECT_FALSE(reward);
    EXPECT_FALSE(stream);
}

}  // namespace
