// Validation of the data files: small bad copies of the shipped data set are
// written into a temporary folder and must be refused with a message naming
// the file and the field path, leaving the output untouched.
#include "core/data/CatalogueLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The size must not exceed the array's length, or the start of the erased range would lie past its
// end.
void Truncate(json& array, size_t size) {
    array.erase(array.begin() + static_cast<long>(size), array.end());
}

// The asset folder comes from a macro set by the build, so the tests do not depend on the working
// directory.
fs::path ShippedData() {
    return fs::path(TILLBROOK_ASSET_DIR) / "data";
}

// Each test gets a new fixture and so its own copy of the data set. Edits cannot reach the shipped
// files or another test.
class CatalogueLoaderTest : public ::testing::Test {
protected:
    // Expects plain files only: copy_file throws on a subfolder.
    void SetUp() override {
        for (const auto& entry : fs::directory_iterator(ShippedData())) {
            fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
        }
    }

    // Parses the file, applies the change and writes it back, so the result is still valid JSON
    // and only its content is bad.
    void Edit(const std::string& file, const std::function<void(json&)>& change) {
        json j;
        {
            // The inner block closes the reading stream before the same file is opened for
            // writing.
            std::ifstream in(dir.File(file));
            in >> j;
        }
        change(j);
        // The temporary stream closes at the end of the statement, so the loader finds the
        // complete text on disk.
        std::ofstream(dir.File(file)) << j.dump(1);
    }

    // Replaces the whole file with raw text, which lets a test write something that is not JSON at
    // all.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir.File(file)) << text; }

    // Loads the folder and returns the message with the folder's path cut
    // off; the output must stay untouched on failure.
    std::string LoadError() {
        Catalogue out;
        // A marker for partial results: a loader that filled the output before finding the error
        // would overwrite this name.
        out.listnameCustomer = {"untouched"};
        std::string error;
        const bool ok = LoadCatalogue(dir.Path(), out, error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(out.listnameCustomer, std::vector<std::string>{"untouched"});
        // The message is expected to use forward slashes on every platform, so the prefix is built
        // with generic_string.
        const std::string prefix = dir.Path().generic_string() + "/";
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        // The check above does not stop the test, so a message shorter than the prefix can still
        // arrive here. The limit keeps substr from throwing on it.
        return error.substr(std::min(prefix.size(), error.size()));
    }

    test::TempDir dir;
};

// One change to one file and the complete message it must cause. Messages are compared in full, so
// a change in wording has to be made here too.
struct BadCase {
    const char* file;
    std::function<void(json&)> change;
    const char* message;
};

TEST_F(CatalogueLoaderTest, RefusesBadFieldsNamingFileAndPath) {
    // The short tables are cut to one entry below their minimum, such as 10 of 11 products or 29
    // of 30 names, which tests the limit itself. Other cases break a link between tables: an id
    // outside the language table or the catalogue, or two lists that must have the same length.
    const BadCase cases[] = {
        {"products.json", [](json& j) { j["listProduct"][3].erase("timeProduce"); },
         "products.json: listProduct[3].timeProduce: missing"},
        {"products.json", [](json& j) { j["listProduct"][3]["levelUnlock"] = -1; },
         "products.json: listProduct[3].levelUnlock: -1 is out of range (at least 1)"},
        {"products.json", [](json& j) { j["listProduct"][2]["price"] = -0.5; },
         "products.json: listProduct[2].price: -0.5 is out of range (at least 0)"},
        {"products.json", [](json& j) { j["listProduct"][4]["Quantity"] = 2.5; },
         "products.json: listProduct[4].Quantity: expected a whole number, found 2.5"},
        {"products.json", [](json& j) { j["listProduct"][0]["price"] = "4"; },
         "products.json: listProduct[0].price: expected a number, found a string"},
        {"products.json", [](json& j) { j["listProduct"][1]["timeProduse"] = 60; },
         "products.json: listProduct[1].timeProduse: unknown field"},
        {"products.json", [](json& j) { j["listProduct"][5]["idLanguage"] = 999; },
         "products.json: listProduct[5].idLanguage: 999 is not a language entry (the table has entries 0 to "
         "{last})"},
        {"products.json", [](json& j) { j["listProduct"][0]["mat_product"] = ""; },
         "products.json: listProduct[0].mat_product: mesh and mat_product are given together or both left "
         "empty"},
        {"products.json", [](json& j) { Truncate(j["listProduct"], 10); },
         "products.json: listProduct: has 10 entries, needs at least 11"},
        {"levels.json", [](json& j) { j["dataLevelUp"][2]["idName"].push_back(110); },
         "levels.json: dataLevelUp[2].idName: has 3 entries but UINew has 2; they are parallel"},
        {"levels.json", [](json& j) { j["dataLevelUp"][4]["idName"][1] = 999; },
         "levels.json: dataLevelUp[4].idName[1]: 999 is not a language entry (the table has entries 0 to "
         "{last})"},
        {"levels.json", [](json& j) { j["dataLevelUp"][7]["expNeed"] = 0; },
         "levels.json: dataLevelUp[7].expNeed: 0 is out of range (at least 1)"},
        {"levels.json", [](json& j) { j["dataLevelUp"].erase(30); },
         "levels.json: dataLevelUp: has 30 entries, needs at least 31"},
        {"orders.json", [](json& j) { j["dataOders"][6]["percentProduct"][1] = 120; },
         "orders.json: dataOders[6].percentProduct[1]: 120 is out of range (0 to 100)"},
        {"orders.json", [](json& j) { j["FirstOder"][1]["idProduct"] = 40; },
         "orders.json: FirstOder[1].idProduct: 40 is not a product id (the catalogue has products 0 to 21)"},
        {"orders.json", [](json& j) { j["dataOders2"].erase(5); },
         "orders.json: dataOders2: has 5 slots but a level holds 6 orders; every order needs its slot "
         "record"},
        {"missions.json", [](json& j) { j["listMission"][3]["CountNeed"] = 0; },
         "missions.json: listMission[3].CountNeed: 0 is out of range (at least 1)"},
        {"missions.json", [](json& j) { j["listMission"][0].erase("icon"); },
         "missions.json: listMission[0].icon: missing"},
        {"decorations.json", [](json& j) { j["listItemDeco"].erase(4); },
         "decorations.json: listItemDeco: has 4 entries, needs exactly 5"},
        {"decorations.json", [](json& j) { j["listItemDeco"][2]["listDeco"][1]["typeUnlock"] = "Diamond"; },
         "decorations.json: listItemDeco[2].listDeco[1].typeUnlock: \"Diamond\" is not one of Free, Gold, "
         "Gem, Ads"},
        {"decorations.json", [](json& j) { j["listItemDeco"][0]["listDeco"][1]["price"] = 2.5; },
         "decorations.json: listItemDeco[0].listDeco[1].price: 2.5 is not a whole number of videos (at least "
         "1)"},
        {"customers.json", [](json& j) { Truncate(j["listnameCustomer"], 29); },
         "customers.json: listnameCustomer: has 29 entries, needs at least 30"},
        {"customers.json", [](json& j) { j["listnameCustomer"][3] = ""; },
         "customers.json: listnameCustomer[3]: must not be empty"},
        {"language.json", [](json& j) { j["data"][52]["cn"] = ""; },
         "language.json: data[52].cn: must not be empty"},
        {"language.json", [](json& j) { j["data"][7]["id"] = 8; },
         "language.json: data[7].id: 8 does not match the entry's position 7"},
        {"language.json",
         [](json& j) {
             // The literal is split because a hex escape takes in all the hex digits that follow:
             // \x81 directly before the letter a would be read as \x81a. The text holds two
             // combining marks, and the message names the first.
             j["data"][110]["vni"] =
                 "Lu\xCC\x81"
                 "a mi\xCC\x80";
         },
         "language.json: data[110].vni: contains the combining mark U+0301; write the letter precomposed"},
        {"language.json", [](json& j) { Truncate(j["data"], 103); },
         "language.json: data: has 103 entries, needs at least 104"},
        {"language.json", [](json& j) { j["listFontTmp"].erase(2); },
         "language.json: listFontTmp: has 2 entries, needs exactly 3"},
        {"flags.json", [](json& j) { j["testDataa"] = 1; },
         "flags.json: testDataa: expected true or false, found 1"},
        {"config.json", [](json& j) { j.erase("default_Config_Time"); },
         "config.json: default_Config_Time: missing"},
        {"config.json", [](json& j) { j["default_Config_Time"] = -1; },
         "config.json: default_Config_Time: -1 is out of range (0.001 to 1000)"},
    };
    // Messages name the last entry of the shipped language table as {last}.
    const std::string last = std::to_string(json::parse(std::ifstream(dir.File("language.json")))["data"].size() - 1);
    // The last language entry is worked out before the loop because some cases change the language
    // file itself.
    for (const BadCase& c : cases) {
        const fs::path original = dir.File(std::string(c.file) + ".good");
        // The good file is set aside in the same folder, under a name that the loader does not
        // take for a data file.
        fs::copy_file(dir.File(c.file), original);
        Edit(c.file, c.change);
        std::string message = c.message;
        // The count 6 is the length of "{last}". Messages without the placeholder stay as they
        // are.
        if (const size_t at = message.find("{last}"); at != std::string::npos) message.replace(at, 6, last);
        EXPECT_EQ(LoadError(), message);
        // Renaming replaces the edited file, so the next case starts from good data and its own
        // change is the only error to find.
        fs::rename(original, dir.File(c.file));
    }
}

TEST_F(CatalogueLoaderTest, ReportsUnreadableAndMalformedFiles) {
    fs::remove(dir.File("missions.json"));
    EXPECT_EQ(LoadError(), "missions.json: cannot be read: no such file");
    // A folder under the file's name exists but cannot be read as a file, so it needs a different
    // message from a missing one.
    fs::create_directory(dir.File("missions.json"));
    EXPECT_EQ(LoadError(), "missions.json: cannot be read: it is a folder, not a file");
    // The folder is empty, so a plain remove is enough to make room for the file written next.
    fs::remove(dir.File("missions.json"));
    Write("missions.json", "{ \"listMission\": [ ");
    // Only the start is compared, which leaves the details after it free to vary.
    EXPECT_EQ(LoadError().rfind("missions.json: not valid JSON: ", 0), 0u);
}

// Whatever the bytes, the loader answers with one short message naming the
// file: no exception escapes and no message quotes the whole file.
TEST_F(CatalogueLoaderTest, HostileFilesGiveShortMessagesNamingTheFile) {
    // The text is written as it stands, without going through the JSON library, since some of
    // these inputs could not be produced by editing a parsed document.
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // the start of the message after "products.json: "
    };
    // Long enough that a message quoting the whole key would far exceed the limit of 400
    // characters checked below.
    const std::string longKey(5000, 'k');
    // 1e400 is beyond the largest double, about 1.8e308. The nested arrays go 100000 deep, where a
    // reader that calls itself for each level could run out of stack. The escaped NUL becomes a
    // real zero byte in the key, so the message must show it as \0 instead of ending there.
    const Case cases[] = {
        {"number too large for a double", R"({"listProduct":[{"x":1e400}]})", "a number is out of range"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64 levels"},
        {"a long unknown key", "{\"" + longKey + "\":1}", "k"},
        {"a key holding a NUL", std::string("{\"ab\\u0000cd\":1}"), "ab\\0cd: unknown field"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the whole file, so nothing has to be restored in between.
        Write("products.json", c.text);
        const std::string error = LoadError();
        EXPECT_EQ(error.rfind(std::string("products.json: ") + c.expected, 0), 0u) << c.name << ": " << error;
        EXPECT_LT(error.size(), 400u) << c.name;
    }
}

TEST_F(CatalogueLoaderTest, ConfigToleratesKeysOfOtherServices) {
    // The two extra keys are not catalogue settings. The loader must pass over them and still read
    // the one it knows.
    Edit("config.json", [](json& j) {
        j["default_Config_Time"] = 0.5;
        j["adRewardedSlot"] = "rewarded-1";
        j["adLatencySeconds"] = 2;
    });
    Catalogue out;
    std::string error;
    ASSERT_TRUE(LoadCatalogue(dir.Path(), out, error)) << error;
    // Shows that the edited value was really read, not just that the load succeeded.
    EXPECT_FLOAT_EQ(out.default_Config_Time, 0.5f);
    // Other files stay strict about unknown top-level keys.
    Edit("flags.json", [](json& j) { j["testData"] = true; });
    // The extra keys are still in config.json, yet the message is about flags.json, so the
    // tolerance belongs to that one file.
    EXPECT_EQ(LoadError(), "flags.json: testData: unknown field");
}

TEST_F(CatalogueLoaderTest, LanguageTableLoadsAlone) {
    LanguageData lang;
    std::string error;
    // Takes the path of the file itself, where LoadCatalogue takes the folder, and needs none of
    // the other data files.
    ASSERT_TRUE(LoadLanguageTable(dir.File("language.json"), lang, error)) << error;
    ASSERT_NE(lang.Language.Entry(34), nullptr);
    EXPECT_EQ(lang.Language.Entry(34)->id, 34);
    const int count = int(lang.Language.data.size());
    // Makes sure that entry 34, used above, is inside the table and that count - 1 is a valid
    // index.
    ASSERT_GT(count, 34);
    EXPECT_NE(lang.Language.Entry(count - 1), nullptr);
    // Valid entries run from 0 to count - 1. One past the end and -1 both give null instead of
    // being clamped.
    EXPECT_EQ(lang.Language.Entry(count), nullptr);
    EXPECT_EQ(lang.Language.Entry(-1), nullptr);
    // Index 2 is the last font, since the loader accepts a list of exactly three.
    EXPECT_EQ(lang.listFontTmp[2], "Noto Sans CJK SC");
}

}  // namespace
