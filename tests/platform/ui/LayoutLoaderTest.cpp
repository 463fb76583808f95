// Layout files: the shipped sample builds as authored, and bad files are
// refused with errors that name the file, the field path and the node.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayoutLoader.h"

using ::testing::HasSubstr;

namespace {

// Feeds JSON layouts to a UiLayoutLoader and checks either the tree it builds or the errors it
// returns. LoadFile reads a shipped file; LoadString takes the text, a file label used in
// messages, and the parent, which is a node or the scene itself. The result converts to bool and
// carries the new root and a list of errors, so tests check it before they touch the root. gtest
// makes a new fixture for each test, so each starts with a new loader.
struct LoaderTest : uitest::UiFixture {
    tb::UiLayoutLoader loader;
};

TEST_F(LoaderTest, SampleSettingsPopupBuildsAsAuthored) {
    canvas->SetReferenceResolution(tb::Canvas::kDefaultReference);  // scale 0.5 on 540 x 960
    // The macro supplies the asset directory as a string at build time. This reads the real popup
    // file, so renaming, reordering or resizing its nodes means changing the expectations here
    // too.
    const auto result = loader.LoadFile(std::string(TILLBROOK_ASSET_DIR) + "/ui/settings_popup.json", *root);
    // ASSERT ends the test before the root is dereferenced, and the message checks for an empty
    // list because front() on an empty vector is undefined.
    ASSERT_TRUE(result) << (result.errors.empty() ? "" : result.errors.front());
    tb::GameObject& popup = *result.root;
    EXPECT_EQ(popup.name(), "UISetting");
    EXPECT_NE(popup.GetComponent<tb::CanvasGroup>(), nullptr);

    // Sibling order is also the placement order in the column, so it is checked before the
    // rectangles.
    const char* order[] = {"Title", "BtnMusic", "BtnSound", "BtnVibrate", "BtnQuit"};
    tb::GameObject* body = popup.Find("Popup");
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(body->GetChild(i)->name(), order[i]);
    EXPECT_EQ(popup.Find("Popup/Title/Text")->GetComponent<tb::Text>()->text, "Settings");
    EXPECT_NE(popup.Find("Popup/BtnQuit")->GetComponent<tb::Button>(), nullptr);
    // The two children stand for the switch's states; the file has to start with one shown and the
    // other hidden.
    EXPECT_TRUE(popup.Find("Popup/BtnMusic/On")->activeSelf());
    EXPECT_FALSE(popup.Find("Popup/BtnMusic/Off")->activeSelf());

    // The popup body (820 x 980, half size on screen) is centred; the column
    // places the title ribbon and the buttons below each other inside its
    // 48-unit padding, 20 apart.
    uitest::ExpectRect(ScreenRect(*body), {65, 235, 410, 490});
    // The padding is 24 on screen: 65 + 24 = 89, 235 + 24 = 259, and 410 - 48 = 362 wide.
    uitest::ExpectRect(ScreenRect(*popup.Find("Popup/Title")), {89, 259, 362, 60});
    // The gap is 10 on screen: 259 + 60 + 10 = 329.
    uitest::ExpectRect(ScreenRect(*popup.Find("Popup/BtnMusic")), {89, 329, 362, 64});
    // Starts at the top of the screen; from the first button on, each must lie strictly below the
    // one before. Exact places are left open for the lower buttons.
    float lastY = 0;
    for (int i = 1; i < 5; ++i) {
        const float y = ScreenRect(*body->GetChild(i)).y;
        EXPECT_GT(y, lastY);
        lastY = y;
    }
}

// One refused layout. The pointers own nothing, so what they point at must live as long as the
// test run: string literals, or the namespace-scope kDeepLayout.
struct ErrorCase {
    const char* name;
    const char* json;
    // A piece of the expected message, searched for inside the errors, so it may leave out the
    // start of the field path.
    const char* message;
};
// gtest finds this by argument type when it prints a parameter, so a failure shows the case name
// instead of the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoaderErrors, RefusesTheFileAndBuildsNothing) {
    // Counted first because a refused file must leave the parent as it was, even when the fault
    // sits deep in the tree and its outer nodes were fine.
    const int before = root->childCount();
    const auto result = loader.LoadString(GetParam().json, "test.json", *root);
    EXPECT_FALSE(result);
    ASSERT_FALSE(result.errors.empty());
    bool found = false;
    for (const auto& e : result.errors) {
        // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
        // test. Each error needs the prefix, while the message has to appear in just one of them.
        EXPECT_EQ(e.rfind("test.json: ", 0), 0u) << e;
        found = found || e.find(GetParam().message) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no error contains: " << GetParam().message << "\nfirst error: " << result.errors.front();
    EXPECT_EQ(root->childCount(), before);
}

// Children nested far deeper than any screen: a recursive reader would run
// out of stack.
const std::string kDeepLayout = [] {
    std::string text;
    // The brackets are left open, so the text is not valid JSON either. The case expects the depth
    // message, which means the limit must stop the reader on the way down, before it reaches the
    // end of the text.
    for (int i = 0; i < 20000; ++i) text += R"({"name": "N", "children": [)";
    return text;
}();

// Field paths start at "root" and use array indices, while the part in brackets gives the node by
// its names and, inside a component, the component type: children[0].components[0] belongs to node
// 'A/B', Text. A node without a name can't be named itself, so its error says "under" and gives
// the parent. The lambda at the end turns each case's name into the test name, so names must be
// unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, LoaderErrors,
    ::testing::Values(
        ErrorCase{"missing_name", R"({"components": []})", "root.name: missing"},
        ErrorCase{"unknown_type", R"({"name": "A", "components": [{"type": "Imag"}]})",
                  "root.components[0].type (node 'A'): unknown component type \"Imag\""},
        ErrorCase{"bad_anchor_array", R"({"name": "A", "anchorMin": [0]})",
                  "root.anchorMin (node 'A'): expected an array of 2 numbers"},
        ErrorCase{"nested_field_type",
                  R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Text", "fontSize": "big"}]}]})",
                  "root.children[0].components[0].fontSize (node 'A/B', Text): expected a number"},
        ErrorCase{"missing_child_name", R"({"name": "A", "children": [{"size": [1, 1]}]})",
                  "root.children[0].name (under 'A'): missing"},
        ErrorCase{"unknown_node_field", R"({"name": "A", "colour": "#fff"})", "root.colour (node 'A'): unknown field"},
        ErrorCase{"unknown_component_field", R"({"name": "A", "components": [{"type": "Image", "sprit": "x"}]})",
                  "root.components[0].sprit (node 'A', Image): unknown field"},
        ErrorCase{"bad_colour", R"({"name": "A", "components": [{"type": "Image", "color": "#12"}]})",
                  "color (node 'A', Image): expected a colour"},
        ErrorCase{"bad_enum", R"({"name": "A", "components": [{"type": "Text", "alignment": "Middle"}]})",
                  "alignment (node 'A', Text): expected one of \"UpperLeft\""},
        ErrorCase{"bad_preset", R"({"name": "A", "anchors": "middle"})", "root.anchors (node 'A'): expected one of"},
        ErrorCase{"scroll_content_missing",
                  R"({"name": "L", "components": [{"type": "ScrollRect", "content": "Viewport/Content"}],
                      "children": [{"name": "Viewport"}]})",
                  "content (node 'L', ScrollRect): no child at path \"Viewport/Content\""},
        ErrorCase{"scroll_content_required", R"({"name": "L", "components": [{"type": "ScrollRect"}]})",
                  "content (node 'L', ScrollRect): is required"},
        ErrorCase{"duplicate_siblings", R"({"name": "A", "children": [{"name": "B"}, {"name": "B"}]})",
                  "root.children[1].name (node 'A'): \"B\" is used twice"},
        ErrorCase{"children_not_array", R"({"name": "A", "children": {"name": "B"}})",
                  "root.children (node 'A'): expected an array"},
        ErrorCase{"component_twice", R"({"name": "A", "components": [{"type": "Image"}, {"type": "Image"}]})",
                  "a second Image on one node"},
        ErrorCase{"out_of_range", R"({"name": "A", "components": [{"type": "CanvasGroup", "alpha": 2}]})",
                  "alpha (node 'A', CanvasGroup): must be within 0..1"},
        ErrorCase{"not_json", R"({"name": "A",)", "test.json: not valid JSON"},
        ErrorCase{"number_too_large", R"({"name": "A", "size": [1e400, 10]})", "test.json: a number is out of range"},
        ErrorCase{"deep_nesting", kDeepLayout.c_str(), "test.json: nested deeper than 64 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, WrongValuesAreQuotedInAShortExcerpt) {
    // Long enough that quoting a value whole would break the 300-character limit below by far.
    const std::string big(100000, 'x');
    // Three separate mistakes: a string where size needs a number, an array where a child object
    // belongs, and a child name containing "/", the character that separates names in paths.
    const auto result = loader.LoadString(R"({"name": "A", "size": [1, ")" + big + R"("],
        "children": [[")" + big + R"("], {"name": ")" + big + R"(/"}]})", "test.json", *root);
    // An exact count, so the loader has to go on after the first mistake and report the others
    // too.
    ASSERT_EQ(result.errors.size(), 3u);
    for (const auto& e : result.errors) {
        EXPECT_LT(e.size(), 300u) << e.substr(0, 300);
        // Part of the value must still be quoted, with dots marking the cut; dropping it
        // altogether would pass the length check alone.
        EXPECT_NE(e.find("xxxx..."), std::string::npos) << e.substr(0, 300);
    }
}

TEST_F(LoaderTest, ReferencesResolveAndTheTreeWakesOnlyWhenComplete) {
    // The components come before the children they refer to, so the paths can't be resolved until
    // the nodes below have been built.
    const auto result = loader.LoadString(R"({
        "name": "List", "size": [300, 300],
        "components": [{"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport"},
                       {"type": "Button", "targetGraphic": "Viewport"}],
        "children": [{"name": "Viewport", "anchors": "stretch", "size": [0, 0],
                      "components": [{"type": "Image"}],
                      "children": [{"name": "Content", "anchors": "top-stretch", "pivot": [0.5, 1]}]}]
    })", "list.json", *root);
    ASSERT_TRUE(result) << result.errors.front();
    auto* s = result.root->GetComponent<tb::ScrollRect>();
    EXPECT_EQ(s->content.Get(), result.root->Find("Viewport/Content")->GetComponent<tb::RectTransform>());
    EXPECT_EQ(s->viewport.Get(), result.root->Find("Viewport")->GetComponent<tb::RectTransform>());
    // The same path "Viewport" gives a RectTransform for the viewport field and an Image here: the
    // field's type decides which component on the node is linked.
    EXPECT_EQ(result.root->GetComponent<tb::Button>()->targetGraphic.Get(),
              result.root->Find("Viewport")->GetComponent<tb::Image>());
    EXPECT_TRUE(result.root->activeInHierarchy());
}

TEST_F(LoaderTest, CanvasLayoutBuildsAsASceneRoot) {
    // The parent passed in is the scene, not a node, which is why the new root has no parent.
    const auto result = loader.LoadString(R"({
        "name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "match": 1, "sortingOrder": 3}],
        "children": [{"name": "Gold", "anchors": "top-left", "pivot": [0, 1], "position": [20, -20], "size": [200, 60],
                      "components": [{"type": "Image", "color": "#FFD700"}]}]
    })", "hud.json", *scene);
    ASSERT_TRUE(result) << result.errors.front();
    EXPECT_EQ(result.root->parent(), nullptr);
    auto* hud = result.root->GetComponent<tb::Canvas>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(ui->Canvases().back(), hud) << "registered, drawn last (sorting order 3)";
    // With match 1 the height alone sets the scale: 960 / 1920 = 0.5.
    EXPECT_FLOAT_EQ(hud->scaleFactor(), 0.5f);
    // The rectangle below is read straight from the transform instead of through the fixture's
    // ScreenRect, so layout is brought up to date by hand first.
    hud->UpdateLayout();
    // Offsets count y upwards, so -20 from the top edge moves down: (20, 20) and 200 x 60 are
    // halved to (10, 10) and 100 x 30.
    uitest::ExpectRect(tb::RectOf(*result.root->Find("Gold")).ScreenRect(), {10, 10, 100, 30});
}

TEST_F(LoaderTest, CopiesOfAScreenPointAtTheirOwnParts) {
    // Pooled list cards and popups are copies of templates: their links
    // must lead into the copy, not back to the template.
    const auto result = loader.LoadString(R"({
        "name": "Card", "anchors": "top-left", "pivot": [0, 1], "size": [200, 200],
        "components": [{"type": "ScrollRect", "content": "Content"},
                       {"type": "Button", "targetGraphic": "Content"}],
        "children": [{"name": "Content", "anchors": "stretch", "size": [0, 0], "components": [{"type": "Image"}]}]
    })", "card.json", *root);
    ASSERT_TRUE(result);
    auto& shelf = Node(*root, "Shelf", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    tb::GameObject& copy = engine->scenes().Instantiate(*result.root, &shelf);
    // Moves the copy to x 300..500, y 300..500, clear of the template at 0..200, so each point hit
    // below belongs to one card.
    tb::RectOf(copy).SetAnchoredPosition({300, -300});
    auto* button = copy.GetComponent<tb::Button>();
    // Comparing with the copy's own child matters: a link left on the template would still be
    // non-null and look valid.
    EXPECT_EQ(button->targetGraphic.Get(), copy.Find("Content")->GetComponent<tb::Image>());
    EXPECT_EQ(copy.GetComponent<tb::ScrollRect>()->content.Get(), copy.Find("Content")->GetComponent<tb::RectTransform>());
    // Raycast works on laid-out rectangles, so the move has to be applied before the hits are
    // tested.
    ui->UpdateLayout();
    EXPECT_EQ(ui->Raycast({350, 350}).object, copy.Find("Content"));
    EXPECT_EQ(ui->Raycast({50, 50}).object, result.root->Find("Content"));
}

TEST_F(LoaderTest, InactiveRootStaysInactive) {
    const auto result = loader.LoadString(R"({"name": "Hidden", "active": false, "components": [{"type": "Image"}]})",
                                          "hidden.json", *root);
    ASSERT_TRUE(result);
    // Finishing a load must not switch on a root that the file marks as inactive.
    EXPECT_FALSE(result.root->activeSelf());
}

// A game-side component registered with its own fields.
class Spinner : public tb::Component {
    TB_COMPONENT(Spinner)
public:
    // Starts at 0, so the 90 read back below can only have come from the file.
    float speed = 0;
};

TEST_F(LoaderTest, GameCodeCanRegisterComponentTypes) {
    // The callback gives a field name and the place to store the value, nothing more. The node
    // name and component type in the error checked at the end are added without its help.
    loader.Register<Spinner>("Spinner", [](Spinner& s, tb::UiFieldReader& r) { r.Float("speed", s.speed); });
    const auto good = loader.LoadString(R"({"name": "W", "components": [{"type": "Spinner", "speed": 90}]})", "w.json", *root);
    ASSERT_TRUE(good);
    EXPECT_EQ(good.root->GetComponent<Spinner>()->speed, 90);
    const auto bad = loader.LoadString(R"({"name": "W", "components": [{"type": "Spinner", "speed": "fast"}]})", "w.json", *root);
    ASSERT_FALSE(bad);
    EXPECT_THAT(bad.errors.front(), HasSubstr("speed (node 'W', Spinner): expected a number"));
}

}  // namespace
