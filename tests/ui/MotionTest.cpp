// The small motions of the interface: a button's squash on every click, a
// badge's hop, the look-at-me bounce, the slide into place, and the layout
// data that puts them on the shipped screens.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "GameFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayoutLoader.h"
#include "ui/AnimButton.h"
#include "ui/AnimNoti.h"
#include "ui/AnimScaleLoop.h"
#include "ui/AnimUIMove.h"
#include "ui/IconScale.h"
#include "ui/UiLayouts.h"

using nlohmann::json;

namespace {

// Each test builds its motion on a fresh node of a running game, moves game time forward by frames
// or seconds, and compares the node's scale, place or rotation with what the motion should have
// reached by then. Make is the usual way in: it sets a component's fields while the node is still
// off, so a motion wakes with its final settings. The two layout tests work from data instead, one
// by walking the shipped screen files and the other by feeding small layouts to a loader. SetUp
// starts the game and runs two frames first, so the canvas the nodes hang from is already live.
struct MotionTest : uitest::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        game->Frames(2);
    }
    // A node under the start canvas with its motion, woken after set-up.
    template <typename T>
    T& Make(const std::function<void(T&)>& setUp = {}, bool withButton = false) {
        tb::GameObject& node = tb::CreateUiObject(*Find("Canvas"), "MotionNode");
        // Switching the node off first gives setUp the chance to write the fields before the
        // motion wakes. The bounce test relies on this: it reads every() straight after Make and
        // expects it within the minTime and maxTime it has just set.
        node.SetActive(false);
        // The button goes on before the motion, so it is already on the node when the motion is
        // added and woken.
        if (withButton) node.AddComponent<tb::Button>();
        T& motion = node.AddComponent<T>();
        if (setUp) setUp(motion);
        node.SetActive(true);
        return motion;
    }
    static float ScaleX(tb::Component& c) { return c.transform().localScale().x; }
};

TEST_F(MotionTest, AButtonSquashesOnEveryClickAndKeepsItWhenItsHandlersAreReplaced) {
    AnimButton& squash = Make<AnimButton>({}, true);
    tb::Button& button = *squash.gameObject().GetComponent<tb::Button>();
    game->Frames(1);
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });
    // This drops the first counter, so the next click counts 1 and not 2. The squash has to
    // survive it, which it could not do as an ordinary handler in onClick.
    button.onClick.RemoveAll();  // a screen re-binding its buttons
    button.onClick.Add([&] { ++clicks; });

    button.Click();
    EXPECT_EQ(clicks, 1);
    // The squash is near its deepest 0.1 s after the click, and by 0.22 s in total the scale must
    // be exactly 1 again.
    game->Seconds(0.1);
    EXPECT_NEAR(ScaleX(squash), AnimButton::kSquash, 0.03f);
    game->Seconds(0.12);
    EXPECT_FLOAT_EQ(ScaleX(squash), 1.0f);

    // Hidden mid-squash, it comes back at its own size; a disabled button
    // neither squashes nor runs its handlers.
    button.Click();
    game->Seconds(0.05);
    // No frame runs between hiding and the check, so the scale must be restored by the hiding
    // itself and not by a later update.
    squash.gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(ScaleX(squash), 1.0f);
    squash.gameObject().SetActive(true);
    button.interactable = false;
    button.Click();
    game->Seconds(0.05);
    EXPECT_FLOAT_EQ(ScaleX(squash), 1.0f);
    // The first two clicks after the re-binding count and the one on the disabled button does not,
    // which leaves 2.
    EXPECT_EQ(clicks, 2);
}

TEST_F(MotionTest, ABadgeHopsEveryFiveToTenSecondsOnlyWhileShownAndLandsBackOnItsPlace) {
    AnimNoti& badge = Make<AnimNoti>();
    tb::RectTransform& rect = *badge.gameObject().GetComponent<tb::RectTransform>();
    // The place is set before the first frame because the badge takes its resting place there. The
    // later check after hiding expects (40, 12) again.
    rect.SetAnchoredPosition({40.0f, 12.0f});
    game->Frames(1);
    ASSERT_TRUE(badge.isSetPos);
    EXPECT_GE(badge.every(), AnimNoti::kMinEvery);
    EXPECT_LE(badge.every(), AnimNoti::kMaxEvery);

    game->Seconds(badge.every() - 0.1);
    EXPECT_EQ(badge.hops(), 0);
    // Counted from the start of the wait, this reaches the interval plus kMaxDelay plus 0.35 s.
    // Even with the longest delay the hop has begun, and with none it must not have landed yet.
    game->Seconds(0.2 + AnimNoti::kMaxDelay + 0.25);  // the hop is under way, up in the air
    EXPECT_EQ(badge.hops(), 1);
    EXPECT_GT(rect.anchoredPosition().y, 12.5f);
    game->Seconds(1.2);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 12.0f);
    EXPECT_FLOAT_EQ(badge.transform().localEulerAngles().z, 0.0f);

    // Hidden: no hops, however long; shown again: from its first place.
    badge.gameObject().SetActive(false);
    game->Seconds(30.0);
    EXPECT_EQ(badge.hops(), 1);
    // Moving the hidden badge shows that waking puts it back on its first place, and not on
    // wherever it stood last.
    rect.SetAnchoredPosition({0.0f, 0.0f});
    badge.gameObject().SetActive(true);
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(40.0f, 12.0f));
    // Waiting the longest interval and a little more covers whichever interval the badge is using.
    game->Seconds(AnimNoti::kMaxEvery + 0.1);
    EXPECT_EQ(badge.hops(), 2);
}

TEST_F(MotionTest, TheBounceLoopPeaksAtOnePointTwoAndStopsWhileInactive) {
    AnimScaleLoop& loop = Make<AnimScaleLoop>([](AnimScaleLoop& l) {
        l.minTime = 2.0f;
        l.maxTime = 2.5f;
    });
    EXPECT_GE(loop.every(), 2.0f);
    EXPECT_LE(loop.every(), 2.5f);
    EXPECT_EQ(loop.originScale, glm::vec3(1.0f));
    float peak = 0.0f;
    // The scale is sampled on every frame because the peak is brief and its moment varies. An
    // interval of 2.5 s gives about 3.4 s, or 204 frames. The extra 0.9 s is enough to finish one
    // bounce but shorter than the 2 s minimum before another.
    for (int i = 0; i < int((loop.every() + 0.9f) * 60.0f); ++i) {
        game->Frames(1);
        peak = std::max(peak, ScaleX(loop));
    }
    EXPECT_EQ(loop.bounces(), 1);
    EXPECT_NEAR(peak, AnimScaleLoop::kGrow, 0.02f);
    EXPECT_FLOAT_EQ(ScaleX(loop), 1.0f);
    loop.gameObject().SetActive(false);
    // Ten seconds hold at least four intervals of up to 2.5 s, so an unchanged count means the
    // loop really stopped.
    game->Seconds(10.0);
    EXPECT_EQ(loop.bounces(), 1);
}

TEST_F(MotionTest, ASlideStartsFromItsFromPlaceOnEveryShowingAndEndsOnItsToPlace) {
    AnimUIMove& slide = Make<AnimUIMove>([](AnimUIMove& m) {
        m.posFrom = {-400.0f, 10.0f};
        m.posTo = {36.0f, 10.0f};
        m.timeMove = 0.5f;
        m.ease = tb::Ease::Linear;
    });
    tb::RectTransform& rect = *slide.gameObject().GetComponent<tb::RectTransform>();
    game->Seconds(0.25);
    // Half of the 0.5 s has passed, so a linear slide stands at -400 + 436 / 2 = -182. One 1/60 s
    // frame moves it about 14.5 units, so the tolerance of 12 allows for less than a frame of
    // drift.
    EXPECT_NEAR(rect.anchoredPosition().x, -182.0f, 12.0f);
    game->Seconds(0.3);
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 36.0f);
    slide.gameObject().SetActive(false);
    slide.gameObject().SetActive(true);
    // Still no frame since it was shown again, so the start place is applied on waking and the
    // panel cannot flash at its end place first.
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, -400.0f);
    game->Seconds(0.1);
    slide.gameObject().SetActive(false);  // hidden before it arrived: put where it was going
    EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 36.0f);
}

// Every button of every shipped screen squashes when clicked, and the
// heads-up display's fly targets pulse when something lands on them.
TEST_F(MotionTest, EveryShippedButtonCarriesTheSquashAndTheFlyTargetsThePulse) {
    const std::filesystem::path dir = std::filesystem::path(TILLBROOK_ASSET_DIR) / "ui";
    int buttons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // settings_popup.json is the interface toolkit's sample, built by
        // its own tests without the game's components.
        if (entry.path().extension() != ".json" || entry.path().filename() == "settings_popup.json") continue;
        std::ifstream in(entry.path());
        const json layout = json::parse(in);
        // A std::function held by reference lets the lambda call itself for the children. The path
        // it passes down is there to name the node in a failure.
        std::function<void(const json&, const std::string&)> walk = [&](const json& node, const std::string& path) {
            bool button = false, squash = false;
            for (const json& c : node.value("components", json::array())) {
                button |= c.value("type", "") == "Button";
                squash |= c.value("type", "") == "AnimButton";
            }
            if (button) ++buttons;
            // The comparison works both ways: a button without the squash fails, and so does a
            // squash on a node that is no button.
            EXPECT_EQ(button, squash) << entry.path().filename().string() << ": " << path
                                      << (button ? " is a button without AnimButton (run tools/add_anim_button.py)"
                                                 : " has AnimButton but is no button");
            for (const json& child : node.value("children", json::array()))
                walk(child, path + "/" + child.value("name", "?"));
        };
        walk(layout, layout.value("name", "?"));
    }
    // Without this floor the test would pass on a folder in which the walk found no buttons at
    // all.
    EXPECT_GT(buttons, 20);

    for (const char* path : {"Canvas/UIMain/TopBar/Gold/Icon", "Canvas/UIMain/TopBar/Gem/Icon",
                             "Canvas/UIMain/TopBar/Level/Star/Icon", "Canvas/UIMain/FarmLeft/BtnStorage"}) {
        tb::GameObject* target = Find(path);
        ASSERT_NE(target, nullptr) << path;
        EXPECT_NE(target->GetComponent<IconScale>(), nullptr) << path;
    }
}

TEST_F(MotionTest, LayoutsSetTheMotionsAndRefuseWrongValues) {
    tb::UiLayoutLoader loader;
    // The loader has to know the game's component types before it can load or validate layouts
    // that name them.
    RegisterGameUiComponents(loader);
    const json good = json::parse(R"({"name": "Root", "children": [
        {"name": "Slide", "components": [{"type": "AnimUIMove", "posFrom": [0, -300], "posTo": [0, 20],
                                          "timeMove": 0.4, "ease": "OutBack"}]},
        {"name": "Loop", "components": [{"type": "AnimScaleLoop", "minTime": 1, "maxTime": 2}]}]})");
    tb::UiLayoutResult built = loader.LoadJson(good, "good.json", *Find("Canvas"));
    ASSERT_TRUE(built) << (built.errors.empty() ? "" : built.errors[0]);
    AnimUIMove* slide = built.root->Find("Slide")->GetComponent<AnimUIMove>();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->ease, tb::Ease::OutBack);
    EXPECT_EQ(slide->posFrom, glm::vec2(0.0f, -300.0f));
    EXPECT_FLOAT_EQ(built.root->Find("Loop")->GetComponent<AnimScaleLoop>()->maxTime, 2.0f);

    struct Bad {
        const char* component;
        const char* field;
    };
    // Each entry holds a single fault, so exactly one error is expected and it must name the
    // field. In the last one both times are valid alone, but a maximum of 1 lies below the minimum
    // of 3, and the error is reported on maxTime.
    for (const Bad& bad : {Bad{R"({"type": "AnimUIMove", "ease": "Wobbly"})", "ease"},
                           Bad{R"({"type": "AnimUIMove", "timeMove": -1})", "timeMove"},
                           Bad{R"({"type": "AnimScaleLoop", "minTime": 3, "maxTime": 1})", "maxTime"}}) {
        const json layout = {{"name", "Root"}, {"components", json::array({json::parse(bad.component)})}};
        const std::vector<std::string> errors = loader.Validate(layout, "bad.json");
        ASSERT_EQ(errors.size(), 1u) << bad.component;
        EXPECT_NE(errors[0].find(bad.field), std::string::npos) << errors[0];
    }
}

}  // namespace
