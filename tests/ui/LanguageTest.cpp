// Localization: lookups in the chosen column, the saved choice, fonts per
// language, the single manager, the label components — and that every
// text of the table, and of the screens, draws in all three languages with
// the real fonts and no missing glyphs.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "platform/text/TextSystem.h"
#include "platform/ui/Text.h"
#include "ui/ItemChangeLanguage.h"
#include "ui/LanguageManager.h"
#include "ui/OnChangeFontTextmesh.h"

namespace {

struct LanguageTest : uitest::GameFixture {};

// Saved values 0, 1 and 2 select eng, vni and cn; anything else, such as 7 or -1, or no saved
// value at all, falls back to cn.
TEST_F(LanguageTest, LookupsAnswerInTheSavedColumnAndTheThirdByDefault) {
    struct Case {
        // Empty means that the key was never written, which is not the same as a stored 0.
        std::optional<int> stored;
        LanguageColumn expected;
    };
    for (const Case& c : {Case{std::nullopt, LanguageColumn::cn}, Case{0, LanguageColumn::eng},
                          Case{1, LanguageColumn::vni}, Case{2, LanguageColumn::cn}, Case{7, LanguageColumn::cn},
                          Case{-1, LanguageColumn::cn}}) {
        // -99 only labels the unset case in a failure message; no case stores it.
        SCOPED_TRACE(c.stored.value_or(-99));
        if (c.stored) store.SetInt("Language", *c.stored);  // the first case runs on a fresh store
        // A new game for each case, so that its manager starts from the value just saved.
        StartGame();
        LanguageManager& m = *LanguageManager::instance;
        EXPECT_EQ(m.CurrentLanguage(), c.expected);
        EXPECT_EQ(m.GetValueLanguage(34), catalogue.language.Language.data.at(34).Text(c.expected));
        // The size is one past the last valid index. Lookups outside the table, on either side,
        // answer with an empty string instead of throwing.
        EXPECT_EQ(m.GetValueLanguage(int(catalogue.language.Language.data.size())), "");  // outside the table
        EXPECT_EQ(m.GetValueLanguage(-1), "");
    }
}

TEST_F(LanguageTest, TableFontsMapOntoTheTextLayerFonts) {
    StartGame();
    const LanguageManager& m = *LanguageManager::instance;
    for (int column = 0; column < 3; ++column) {
        // The table's own font name is printed on failure, since that is the input that was
        // mapped.
        EXPECT_EQ(m.listFontTmp[size_t(column)], "Regular") << catalogue.language.listFontTmp[size_t(column)];
        EXPECT_EQ(m.listFontTmpOutline[size_t(column)], "Bold Outline");
    }
    EXPECT_EQ(m.GetFont(), "Regular");
    EXPECT_EQ(m.GetFontOutLine(), "Bold Outline");
    // Without an outline, a bold table font keeps its weight and becomes "Bold".
    EXPECT_EQ(LanguageManager::TextLayerFont("Noto Sans CJK SC Bold", false), "Bold");
    // With an outline the weight of the table font no longer matters: a plain one also becomes
    // "Bold Outline".
    EXPECT_EQ(LanguageManager::TextLayerFont("DejaVu Sans", true), "Bold Outline");
}

// The first manager keeps the instance from the moment the second is added, and the second
// disappears with its whole object, not just its component, by the end of the next frame.
TEST_F(LanguageTest, ASecondManagerLeavesTheFirstInPlace) {
    StartGame();
    game->Frames(1);
    LanguageManager* first = LanguageManager::instance;
    tb::GameObject& other = startScene().CreateObject("Another LanguageManager");
    other.AddComponent<LanguageManager>(catalogue.language);
    EXPECT_EQ(LanguageManager::instance, first);
    game->Frames(1);
    EXPECT_EQ(engine().scenes().Find("Another LanguageManager"), nullptr);
    EXPECT_EQ(LanguageManager::instance, first);
    // The first manager's object must survive the removal of the newcomer.
    EXPECT_NE(engine().scenes().Find("LanguageManager"), nullptr);
}

TEST_F(LanguageTest, LabelsTakeTheirEntryAndFontAndFollowChanges) {
    StartGame();
    game->Frames(1);
    tb::GameObject& canvas = *Find("Canvas");
    tb::GameObject& labelObject = tb::CreateUiObject(canvas, "Label34");
    // Kept inactive while it is put together, so the entry number and the starting font are in
    // place before the label first becomes active.
    labelObject.SetActive(false);
    auto& text = labelObject.AddComponent<tb::Text>();
    // Starts on a font the language does not use, so the later check for "Regular" proves that the
    // component replaced it.
    text.font = "Bold";
    labelObject.AddComponent<ItemChangeLanguage>().idLanguage = 34;
    auto& font = labelObject.AddComponent<OnChangeFontTextmesh>();
    tb::GameObject& outlinedObject = tb::CreateUiObject(canvas, "Outlined");
    auto& outlined = outlinedObject.AddComponent<tb::Text>();
    outlinedObject.AddComponent<OnChangeFontTextmesh>().isOutline = true;
    labelObject.SetActive(true);
    game->Frames(1);
    // Nothing was saved in this store, so the label starts in the default column, cn.
    EXPECT_EQ(text.text, catalogue.language.Language.data.at(34).cn);
    EXPECT_EQ(text.font, "Regular");  // the language's normal font, not bold
    EXPECT_EQ(outlined.font, "Bold Outline");
    (void)font;

    // Active labels follow within the call itself: no frame runs before the text is checked.
    LanguageManager::instance->SetLanguage(LanguageColumn::eng);
    EXPECT_EQ(text.text, "Watch the whole video to get the reward.");
    // An inactive label does not listen, but catches up when it shows again.
    labelObject.SetActive(false);
    // The label misses this change while inactive and keeps its English text.
    LanguageManager::instance->SetLanguage(LanguageColumn::vni);
    EXPECT_EQ(text.text, "Watch the whole video to get the reward.");
    labelObject.SetActive(true);
    // Read right after SetActive with no frame in between, so the label has to refresh as it is
    // enabled.
    EXPECT_EQ(text.text, "Hãy xem hết video để nhận thưởng.");
}

// Every text of a layout file (labels and their fixed strings).
void CollectTexts(const nlohmann::json& node, std::vector<std::string>& out) {
    // Both keys are optional. A node without components adds nothing of its own, and the recursion
    // ends where there are no children.
    if (auto c = node.find("components"); c != node.end())
        for (const auto& comp : *c)
            if (comp.value("type", "") == "Text") out.push_back(comp.value("text", ""));
    if (auto ch = node.find("children"); ch != node.end())
        for (const auto& child : *ch) CollectTexts(child, out);
}

// Runs without the game fixture: the fixture's fake text engine would say nothing about real
// glyphs, so this uses a TextSystem with the standard fonts, and only the catalogue is loaded.
TEST(LanguageFontsTest, EveryTextDrawsInEveryLanguageWithNoMissingGlyphs) {
    std::string error;
    Catalogue catalogue;
    ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
    tb::TextSystem text;
    ASSERT_TRUE(text.AddStandardFonts(error)) << error;

    // The first string names the table entry or layout file, so that a failure points to the text
    // to look at.
    std::vector<std::pair<std::string, std::string>> texts;  // where, text
    for (const ItemLanguage& e : catalogue.language.Language.data) {
        texts.emplace_back("entry " + std::to_string(e.id) + " eng", e.eng);
        texts.emplace_back("entry " + std::to_string(e.id) + " vni", e.vni);
        texts.emplace_back("entry " + std::to_string(e.id) + " cn", e.cn);
    }
    for (const char* screen : {"loading", "settings", "settings_button", "notice"}) {
        std::ifstream in(std::filesystem::path(TILLBROOK_ASSET_DIR) / "ui" / (std::string(screen) + ".json"));
        ASSERT_TRUE(in) << screen;
        std::vector<std::string> found;
        CollectTexts(nlohmann::json::parse(in), found);
        for (auto& t : found) texts.emplace_back(std::string(screen) + ".json", t);
    }
    // Built straight from the table, without a game, just to obtain the mapped font names.
    const LanguageManager manager(catalogue.language);
    // A set, because several languages can share a font: the three columns all map to "Regular",
    // which then needs checking only once.
    std::set<std::string> fonts(manager.listFontTmp.begin(), manager.listFontTmp.end());
    fonts.insert(manager.listFontTmpOutline.begin(), manager.listFontTmpOutline.end());
    // Neither list supplies this one, though TextLayerFont can return it and labels can name it.
    fonts.insert("Bold");
    for (const std::string& fontName : fonts) {
        const auto font = text.FindFont(fontName);
        ASSERT_TRUE(font.has_value()) << fontName;
        // Each text is tried in every font, not just in those of its own language.
        for (const auto& [where, t] : texts) {
            const std::u32string missing = text.MissingGlyphs(t, *font);
            EXPECT_TRUE(missing.empty()) << where << " in " << fontName << ": \"" << t << "\" lacks "
                                         << missing.size() << " glyph(s), first U+" << std::hex
                                         << uint32_t(missing.empty() ? 0 : missing[0]);
        }
    }
}

}  // namespace

// A new save starts in the system's language when the game has it.
TEST(FirstLanguageTest, FollowsTheLocaleVariablesInTheSystemsOrder) {
    // The three values come in order of precedence, and nullptr stands for a variable that is not
    // set. They are passed as arguments, so the test does not depend on the environment it runs
    // in.
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LanguageColumn expected;
    };
    // The first value that is neither unset nor empty decides alone: "en_US.UTF-8" in LC_ALL gives
    // eng even with zh_CN and vi_VN behind it. Only the language code counts, in either case and
    // without what follows "_", "." or "@", so "ZH" gives cn and "vi@latin" gives vni. An unknown
    // code, or no value at all, gives eng, unlike an unknown saved number, which gives cn.
    for (const Case& c : {
             Case{nullptr, nullptr, "vi_VN.UTF-8", LanguageColumn::vni},
             Case{nullptr, nullptr, "zh_CN.UTF-8", LanguageColumn::cn},
             Case{nullptr, nullptr, "zh_TW", LanguageColumn::cn},
             Case{nullptr, nullptr, "ZH", LanguageColumn::cn},
             Case{nullptr, nullptr, "en_GB.UTF-8", LanguageColumn::eng},
             Case{nullptr, nullptr, "de_DE.UTF-8", LanguageColumn::eng},
             Case{nullptr, nullptr, "C.UTF-8", LanguageColumn::eng},
             Case{nullptr, nullptr, "vietnamese", LanguageColumn::eng},  // not a code the game knows
             Case{nullptr, nullptr, nullptr, LanguageColumn::eng},
             Case{"", "", "vi_VN", LanguageColumn::vni},                // empty ones are skipped
             Case{nullptr, "zh_CN.UTF-8", "vi_VN", LanguageColumn::cn},  // LC_MESSAGES before LANG
             Case{"en_US.UTF-8", "zh_CN", "vi_VN", LanguageColumn::eng},  // LC_ALL before both
             Case{"vi@latin", nullptr, nullptr, LanguageColumn::vni},
         })
        EXPECT_EQ(LanguageManager::FirstLanguage(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}
