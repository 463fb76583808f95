// Screen fitting: the tall-phone rule, the flags screens read, panels
// narrowed on wide screens, and labels turning toward the camera.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "GameFixture.h"
#include "core/CurrencyManager.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiServices.h"
#include "platform/view/SceneView.h"
#include "rewards/AdOverlay.h"
#include "support/EngineFixture.h"
#include "ui/CanvasHelper.h"
#include "ui/CanvasReferenceScaler.h"
#include "ui/LanguageManager.h"
#include "ui/PanelResize.h"
#include "ui/RotateToCamera.h"

namespace {

// Games are started at chosen screen shapes, and the tests check what the shape changes: the
// canvas scale, the CanvasHelper flags and the width of panels. The canvas measures the screen
// during its first frame, so flags and reference size are read only after frames have run, and
// rectangles after UpdateLayout. A second part runs on a bare engine, for the flags' lifetime and
// for labels turning toward the camera. The last part puts the real text layer under the game and
// writes each string a label can show into it, then measures whether it fits. Its text table is
// tied to node paths, so renaming a node means updating it too.
struct ScreenFittingTest : uitest::GameFixture {
    tb::Canvas& canvas() { return *Find("Canvas")->GetComponent<tb::Canvas>(); }
};

TEST_F(ScreenFittingTest, TallScreensKeepTheWidthAndWiderOnesFitTheHeight) {
    struct Case {
        glm::vec2 screen;
        bool landscape;
        glm::vec2 reference;
        float match;
    };
    // A screen counts as tall when height divided by width is at least 1.777. It then keeps the
    // reference width of 1080 and takes its height from the ratio, so 1080 x 2400 gives 1080 x
    // 2400 with a match of 0.5. A wider one, such as 1536 x 2048 at 1.33, keeps 1080 x 1920 and
    // matches the height alone with 1.
    const Case cases[] = {
        {{1080, 1920}, false, {1080, 1080.0f * (1920.0f / 1080.0f)}, 0.5f},  // 1.7778: just tall enough
        {{540, 960}, false, {1080, 1920}, 0.5f},
        {{1080, 2400}, false, {1080, 2400}, 0.5f},
        // 1777 / 1000 as a float is just below 1.777 as a double: wide.
        {{1000, 1777}, true, {1080, 1920}, 1.0f},
        {{1000, 1778}, false, {1080, 1080.0f * 1.778f}, 0.5f},
        {{1536, 2048}, true, {1080, 1920}, 1.0f},  // a tablet
        {{1600, 900}, true, {1080, 1920}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        // Each round replaces the game, so the check on the next line also shows that a false flag
        // from the round before has not carried over.
        StartGame(c.screen);
        EXPECT_TRUE(CanvasHelper::LandScape());  // not measured before the canvas starts
        EXPECT_TRUE(CanvasHelper::IsPC());
        game->Frames(1);
        EXPECT_EQ(CanvasHelper::LandScape(), c.landscape);
        EXPECT_TRUE(CanvasHelper::IsPC());  // a desktop build
        EXPECT_NEAR(canvas().referenceResolution().x, c.reference.x, 1e-3);
        EXPECT_NEAR(canvas().referenceResolution().y, c.reference.y, 0.01);
        EXPECT_FLOAT_EQ(canvas().matchWidthOrHeight(), c.match);
    }
    game.reset();  // a finished game leaves the flags unmeasured for the next one
    EXPECT_TRUE(CanvasHelper::LandScape());
}

// The flags belong to the game that measured them: a game torn down without
// its canvas saying goodbye leaves nothing for the next one.
TEST(CanvasHelperTest, FlagsOfOneGameAreNotSeenByTheNext) {
    {
        test::EngineFixture first;
        // True is the unmeasured value, so the flags are set to false to make any leftover
        // visible. The inner block ends the first engine before the second is built.
        CanvasHelper::SetLandScape(false);
        CanvasHelper::SetIsPC(false);
        EXPECT_FALSE(CanvasHelper::LandScape());
        EXPECT_FALSE(CanvasHelper::IsPC());
    }
    test::EngineFixture next;
    EXPECT_TRUE(CanvasHelper::LandScape());
    EXPECT_TRUE(CanvasHelper::IsPC());
}

TEST_F(ScreenFittingTest, PanelsNarrowOnWideScreensOneSecondAfterStarting) {
    for (const bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "1536 x 2048" : "1080 x 1920");
        StartGame(tablet ? glm::vec2(1536, 2048) : glm::vec2(1080, 1920));
        tb::GameObject& panel = tb::CreateUiObject(*Find("Canvas"), "Panel");
        tb::RectTransform& rect = tb::RectOf(panel);
        // Anchors at the left and right edges with a width delta of 0 make the panel as wide as
        // the canvas, sitting on its bottom edge. This is the stretched shape that PanelResize has
        // to narrow.
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        rect.SetPivot({0.5f, 0.0f});
        rect.SetSizeDelta({0.0f, 420.0f});
        panel.AddComponent<PanelResize>();
        // The panel must still be untouched at 0.9 s, and the further 0.2 s carries it past the
        // one-second wait.
        game->Seconds(0.9);
        EXPECT_EQ(rect.anchorMax(), glm::vec2(1.0f, 0.0f));
        game->Seconds(0.2);
        // The layout is brought up to date first because the checks below read the computed
        // rectangle as well as the anchors.
        canvas().UpdateLayout();
        if (tablet) {
            EXPECT_EQ(rect.anchorMin(), glm::vec2(0.5f, 0.0f));
            EXPECT_EQ(rect.anchorMax(), glm::vec2(0.5f, 0.0f));
            // With both anchors at the centre the width no longer follows the canvas. At 1536 x
            // 2048 the scale is 2048 / 1920, about 1.067, so the canvas is 1440 units wide and the
            // panel takes 1100 of them. The height of 420 is kept.
            EXPECT_FLOAT_EQ(rect.rect().w, 1100.0f);
            EXPECT_FLOAT_EQ(rect.rect().h, 420.0f);
        } else {
            EXPECT_EQ(rect.anchorMin(), glm::vec2(0.0f, 0.0f));
            EXPECT_FLOAT_EQ(rect.rect().w, canvas().size().x);
        }
    }
}

// A window resized or switched to full screen re-fits every canvas at the
// next frame, the farm's canvases by the same rule as the HUD, and narrowed
// panels follow the shape both ways.
TEST_F(ScreenFittingTest, AResizeRefitsEveryCanvasAndThePanelsFollow) {
    StartGame({1080, 2340});
    SkipLoading();
    tb::GameObject& panel = tb::CreateUiObject(*Find("Canvas"), "Panel");
    tb::RectTransform& rect = tb::RectOf(panel);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    // The delta of -40 gives the panel a width of its own to come back to, so restoring the
    // anchors alone would not be enough to pass.
    rect.SetSizeDelta({-40.0f, 420.0f});
    panel.AddComponent<PanelResize>();
    // The panel's one-second wait has to be over before the first resize, so that the loop sees
    // only its response to new shapes.
    game->Seconds(1.1);
    tb::Canvas& farm = *Find("CanvasFarm")->GetComponent<tb::Canvas>();
    tb::Canvas& popups = *Find("CanvasFarmPopup")->GetComponent<tb::Canvas>();
    struct Shape {
        glm::vec2 screen;
        bool landscape;
    } shapes[] = {{{1920, 1080}, true}, {{1080, 2340}, false}, {{2560, 1080}, true}, {{1536, 2048}, true}, {{1080, 1920}, false}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.screen.x << " x " << shape.screen.y);
        game->SetScreenSize(int(shape.screen.x), int(shape.screen.y));
        game->Frames(2);
        EXPECT_EQ(CanvasHelper::LandScape(), shape.landscape);
        const float scale = canvas().scaleFactor();
        // Tall: the 1080 reference width fills the screen; wide: the 1920 height does.
        EXPECT_NEAR(scale, shape.landscape ? shape.screen.y / 1920.0f : shape.screen.x / 1080.0f, 1e-4f);
        EXPECT_NEAR(farm.scaleFactor(), scale, 1e-4f) << "the mission card scales with the HUD";
        EXPECT_NEAR(popups.scaleFactor(), scale, 1e-4f);
        canvas().UpdateLayout();
        if (shape.landscape) {
            EXPECT_EQ(rect.anchorMin(), glm::vec2(0.5f, 0.0f));
            EXPECT_FLOAT_EQ(rect.rect().w, PanelResize::kWideWidth);
        } else {
            EXPECT_EQ(rect.anchorMax(), glm::vec2(1.0f, 0.0f)) << "its own anchors back";
            // At 1080 x 2340 the canvas is 1080 units wide, so the panel must measure 1040 again.
            EXPECT_FLOAT_EQ(rect.rect().w, canvas().size().x - 40.0f);
        }
        EXPECT_FLOAT_EQ(rect.rect().h, 420.0f);
    }
}

TEST(RotateToCameraTest, LabelsTurnTowardTheCameraAndSettle) {
    // A bare engine with a view: nothing else moves the camera.
    test::EngineFixture f;
    // An empty scene is enough here, since it only has to hold the one label.
    f.engine->scenes().RegisterScene(0, "Labels", [](tb::Scene&) {});
    tb::Scene& scene = *f.engine->scenes().LoadScene(0);
    // The view needs a renderer to be built, and the null backend will do because the test reads
    // rotations and no pixels.
    tb::Renderer renderer(tb::RendererBackend::Null);
    std::string error;
    ASSERT_TRUE(renderer.Initialize(error)) << error;
    tb::SceneView view(*f.engine, renderer);
    tb::CameraPose pose;
    pose.rotation = glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0));
    view.SetCamera(pose);

    tb::GameObject& label = scene.CreateObject("WorldLabel");
    label.AddComponent<RotateToCamera>();
    auto angleLeft = [&] {
        // The inverse of the camera's rotation times the label's leaves the turn still to be made,
        // and its angle is the distance in degrees. An unturned label starts at 50.
        return glm::degrees(glm::angle(glm::inverse(pose.rotation) * label.transform().rotation()));
    };
    f.Frames(1);
    // One 1/60 s frame moves a sixth of the way (nlerp, close to a sixth of the angle).
    EXPECT_NEAR(angleLeft(), 50.0f * 5.0f / 6.0f, 1.5f);
    // Sixty more frames leave about 50 x (5/6)^60 degrees, less than a thousandth, so the label
    // has settled well inside the limit.
    f.Seconds(1.0);
    EXPECT_LT(angleLeft(), 0.1f);
    // A long frame (factor clamped to 1) lands on the camera's rotation exactly.
    label.transform().SetRotation(glm::quat(1, 0, 0, 0));
    // A sixth per 1/60 s frame is a rate of 10 per second, so a step of 0.5 s would give a factor
    // of 5. Without the clamp the label would shoot past the camera's rotation.
    f.engine->Step(0.5);
    EXPECT_LT(angleLeft(), 0.01f);

    // The shorter way round.
    const glm::quat a = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative describe the same rotation, so b is still a turn of 30
    // degrees. Its sign is opposite to that of a, and blending the two as they stand would nearly
    // cancel them. Nlerp has to flip one to reach the 20 degrees halfway.
    const glm::quat b = -glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::degrees(glm::angle(RotateToCamera::Nlerp(a, b, 0.5f))), 20.0f, 0.5f);
}

}  // namespace

namespace {

// Every label of every screen, in every language, with every text it can
// show, laid out by the real text layer at the phone shape: a label must
// hold its text (best fit may shrink it, but not below its minimum), and a
// wrapped label must not leave a scrap (one character or a short word) alone
// on its last line.
struct TextFitTest : uitest::GameFixture {
    // Declared before realText, which is built on it, so that it is also destroyed after it.
    tb::TextSystem textSystem;
    std::unique_ptr<tb::TextSystemUiText> realText;

    void SetUp() override {
        uitest::GameFixture::SetUp();
        std::string error;
        // Fonts have to be loaded before anything is measured. A failure here is fatal, and the
        // test body does not run.
        ASSERT_TRUE(textSystem.AddStandardFonts(error)) << error;
        realText = std::make_unique<tb::TextSystemUiText>(textSystem);
    }

    // The texts a label is given while the game runs; its own text otherwise.
    std::vector<std::string> TextsOf(const std::string& path, const tb::Text& label) {
        LanguageManager& language = *LanguageManager::instance;
        auto ends = [&](const char* tail) {
            const std::string t(tail);
            // The length is checked first because the subtraction is unsigned and would wrap round
            // for a path shorter than the tail.
            return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
        };
        std::vector<std::string> texts;
        // The first matching branch wins, so a narrow path has to stand above a broader one that
        // would also catch it. The tails are compared as plain characters and not as whole node
        // names: "Gold/Text" also matches a parent whose name merely ends in Gold.
        if (ends("UIMission/Des")) {
            for (const Mission& m : catalogue.dataMission.listMission)
                texts.push_back(language.GetValueLanguage(m.idLanguage));
        } else if (ends("ItemNew/Caption")) {
            for (const levelUp& level : catalogue.dataLevelUp)
                for (int id : level.idName) texts.push_back(language.GetValueLanguage(id));
            for (const ItemProduct& p : catalogue.dataProduct.listProduct)
                texts.push_back(language.GetValueLanguage(p.idLanguage));
        } else if (ends("UIAdOverlay/Countdown/Text")) {
            for (bool rewarded : {true, false}) texts.push_back(AdOverlay::CountdownText(rewarded, 30.0f));
        } else if (ends("Gold/Text") || ends("Gem/Text") || ends("ItemGold/Amount") ||
                   ends("ItemGem/Amount")) {
            // The amounts go through Convert so that the measured string has the format a balance
            // is shown in, and not the raw number.
            texts = {CurrencyManager::Convert(999999.0), CurrencyManager::Convert(888.88e6)};
        } else if (ends("UIStorageHouse/Sell/Popup/Price/Text")) {
            texts = {language.GetValueLanguage(LanguageId::PricePrefix) + ": " + CurrencyManager::Convert(888.88e6)};
        } else if (ends("UIStorageHouse/Sell/Popup/Fill/Text")) {
            texts = {"8888/8888"};
        } else if (path.find("UIStorageHouse/") != std::string::npos && ends("/Count")) {
            texts = {"8888"};
        } else if (ends("UIMachine/Popup/Title/Text")) {
            for (int id = 132; id <= 138; ++id) texts.push_back(language.GetValueLanguage(id));
        } else if (path.find("UIMachine/Popup/Row_") != std::string::npos) {
            if (ends("Unlock/Name")) {
                for (const ItemProduct& p : catalogue.dataProduct.listProduct)
                    texts.push_back(language.GetValueLanguage(p.idLanguage));
            } else if (ends("Lock/Text")) {
                texts = {language.GetValueLanguage(LanguageId::LevelPrefix) + " 88"};
            } else if (ends("Count")) {
                texts = {"999/4"};
            } else if (ends("BtnInProduce/Time")) {
                // These are 23 h 59 min 59 s and 59 min 59 s, so every unit stands at its highest
                // value.
                texts = {CurrencyManager::ConvertTime(86399), CurrencyManager::ConvertTime(3599)};
            } else if (ends("BtnUseGem/Price")) {
                texts = {"1000"};
            } else if (!label.text.empty()) {
                texts.push_back(label.text);
            }
        } else if (ends("UIWelcomeBack/Popup/Away")) {
            std::string line = language.GetValueLanguage(LanguageId::AwayFor);
            // The time is 99 days and 23 hours. The text must contain {0} in every language,
            // because find would otherwise return npos and replace would throw.
            line.replace(line.find("{0}"), 3, CurrencyManager::ConvertTime(86400 * 99 + 23 * 3600));
            texts = {line};
        } else if (path.find("UIWelcomeBack/Popup/Rows/Row_") != std::string::npos && ends("/Name")) {
            for (int id = 132; id <= 138; ++id) texts.push_back(language.GetValueLanguage(id));
            for (const ItemProduct& p : catalogue.dataProduct.listProduct)
                texts.push_back(language.GetValueLanguage(p.idLanguage));
            texts.push_back(language.GetValueLanguage(56));
            texts.push_back(language.GetValueLanguage(62));
        } else if (ends("Level/Bar/Track/Text")) {
            texts = {"88888/88888"};
        } else if (!label.text.empty()) {
            // A label without a branch of its own is checked with the text it already holds. An
            // empty one returns no texts and is left out of the count.
            texts.push_back(label.text);
        }
        return texts;
    }
};

void ActivateAll(tb::GameObject& g) {
    // The parent is switched on before its children, and everything stays on until the next
    // StartGame. Popups that are normally closed get their labels laid out this way.
    g.SetActive(true);
    for (const auto& child : g.children()) ActivateAll(*child);
}

void ForEachText(tb::GameObject& g, const std::string& path,
                 const std::function<void(const std::string&, tb::Text&)>& fn) {
    // The path begins with the canvas's own name and joins the nodes with slashes, as in
    // "Canvas/UIMain/TopBar". TextsOf matches against this form.
    const std::string here = path.empty() ? g.name() : path + "/" + g.name();
    if (auto* label = g.GetComponent<tb::Text>()) fn(here, *label);
    for (const auto& child : g.children()) ForEachText(*child, here, fn);
}

TEST_F(TextFitTest, EveryLabelOfEveryScreenFitsItsTextInEveryLanguage) {
    // A phone and a desktop: stretched labels take other widths on a wide canvas.
    for (const glm::vec2 screen : {glm::vec2(1080.0f, 1920.0f), glm::vec2(1920.0f, 1080.0f)}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        StartGame(screen);
        // The text engine belongs to the game just started, so it has to be set again for each
        // screen.
        game->ui().SetTextEngine(realText.get());
        SkipLoading();
        ASSERT_NE(LanguageManager::instance, nullptr);
        const char* const kCanvases[] = {"Canvas", "CanvasFarm", "CanvasFarmPopup", "CanvasAds"};
        for (LanguageColumn column : {LanguageColumn::eng, LanguageColumn::vni, LanguageColumn::cn}) {
            // The language is switched before the labels are walked, because TextsOf looks its
            // strings up in the current one. The frame lets the screens take up the change.
            LanguageManager::instance->SetLanguage(column);
            game->Frames(1);
            int checked = 0;
            for (const char* name : kCanvases) {
                tb::GameObject* root = Find(name);
                ASSERT_NE(root, nullptr) << name;
                ActivateAll(*root);
                tb::Canvas& canvas = *root->GetComponent<tb::Canvas>();
                ForEachText(*root, "", [&](const std::string& path, tb::Text& label) {
                    // TextsOf returns its own list, so overwriting label.text in the loop does not
                    // disturb the texts still to come.
                    for (const std::string& text : TextsOf(path, label)) {
                        label.text = text;
                        // The text field is written directly, so the layout is marked dirty by
                        // hand. Otherwise the box read below could still belong to the text
                        // before.
                        canvas.MarkLayoutDirty();
                        canvas.UpdateLayout();
                        const glm::vec2 box(tb::RectOf(label.gameObject()).rect().w,
                                            tb::RectOf(label.gameObject()).rect().h);
                        if (box.x <= 0.0f || box.y <= 0.0f) continue;  // sized by its text
                        SCOPED_TRACE(testing::Message() << "language " << int(column) << ": " << path << " \""
                                                        << text << "\" in " << box.x << " x " << box.y);
                        const tb::TextMetrics m = label.Measure(box);
                        ++checked;
                        EXPECT_TRUE(m.fits) << "the text overflows its label";
                        // Only a wrapped label with two or more lines can leave a scrap on its
                        // last line.
                        if (!label.wrap || m.lineCount < 2) continue;
                        // The last line must fill at least a fifth of the box, so a label 300
                        // units wide needs 60 units of text there.
                        EXPECT_GE(m.lastLineWidth, 0.2f * box.x)
                            << "a scrap of the text wraps onto its own line";
                    }
                });
            }
            // The count is of measured texts, over all four canvases for one language. It keeps
            // the test from passing when the walk finds next to nothing.
            EXPECT_GT(checked, 40) << "the screens' labels were reached";
        }
    }
}

}  // namespace
