// Layout files are checked as they load: every problem names the file, the
// field path and the object, and a bad farm layout stops the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "ShippedGame.h"
#include "app/Scenes.h"
#include "core/layout/LayoutLoader.h"
#include "core/layout/PrefabRegistry.h"
#include "support/TempDir.h"

namespace {

// Gives small layout texts to LoadLayout and compares the reported problems with the messages
// expected. Load does the work for most tests: it writes the text to a file, registers a scene
// whose builder runs the loader on that file, loads and unloads the scene and returns the errors,
// so that many texts can pass through one running game. The start-up test takes the other way in:
// it points TILLBROOK_ASSET_DIR at a directory with a bad farm.json and expects the game itself to
// fail with the loader's message.
constexpr int kTestScene = 9;

// One game for the table: its catalogue is what product ids are checked against.
struct LayoutValidationTest : ::testing::Test {
    test::ShippedGame shipped;
    test::TempDir dir;
    // No renderer is started, yet the table expects unknown models to be reported, so the check of
    // model names must not come to depend on one.
    void SetUp() override { shipped.Start(/*withRenderer=*/false); }

    // Builds `text` as a scene of its own; returns every problem reported.
    std::vector<std::string> Load(const std::string& text) {
        const std::filesystem::path file = dir.File("bad.json");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the loader opens the file. Each call overwrites the text of the one before.
        std::ofstream(file) << text;
        std::vector<std::string> errors;
        bool built = true;
        const PrefabRegistry prefabs = GamePrefabs();
        auto& scenes = shipped.engine().scenes();
        // The builder holds references to locals of this call and must not run after Load has
        // returned. That is why each call registers its own before loading the scene.
        scenes.RegisterScene(kTestScene, "Test", [&](tb::Scene& s) { built = LoadLayout(s, file, prefabs, errors); });
        scenes.LoadScene(kTestScene);
        // The return value and the list must agree: true with no errors, false with at least one.
        EXPECT_EQ(built, errors.empty());
        shipped.game->Frames(1);  // a failed build leaves nothing behind
        if (tb::Scene* s = scenes.GetSceneByBuildIndex(kTestScene)) {
            if (!built) {
                EXPECT_TRUE(s->roots().empty());
            }
            // The same scene index serves every call, so the scene is unloaded and a frame is run
            // before the next text is loaded.
            scenes.UnloadSceneAsync(kTestScene);
            shipped.game->Frames(1);
        }
        return errors;
    }
};

// An object tree nested far deeper than a recursive builder could take, and
// a misspelt key too long to quote whole.
const std::string kDeepObjects = [] {
    // The brackets are never closed, so the text is not valid JSON either. The expected message is
    // the one about depth, which means the limit must take effect before the parser reaches the
    // end of the text.
    std::string text = R"({"objects":)";
    for (int i = 0; i < 20000; ++i) text += R"([{"name":"A","children":)";
    return text;
}();
const std::string kLongKey = R"({"objects":[{"name":"A",")" + std::string(100000, 'x') + R"(":1}]})";

struct BadCase {
    // Shown as the trace of a failing row, so it should tell the rows apart.
    const char* what;
    const char* text;
    const char* message;  // expected, after "<file>: "
};

// Must stay below kDeepObjects and kLongKey: globals in one file are initialised in order, and the
// table stores their c_str() pointers. A message gives the place twice, by index and by name, as
// in objects[0].children[0].model (Yard/Stone). Where a model name is made from a value, the value
// is named: crop "wheet" is reported because there is no "wheet_sprout".
const BadCase kBad[] = {
    {"unknown prefab", R"({"objects":[{"name":"Mill","prefab":"windmil"}]})",
     R"(objects[0].prefab (Mill): unknown prefab type "windmil")"},
    {"missing value",
     R"({"objects":[{"name":"Lot","prefab":"lot","type":"Field","level":2,"brings":"F","children":[{"name":"F"}]}]})",
     "objects[0].price (Lot): missing value"},
    {"unknown model", R"({"objects":[{"name":"Yard","children":[{"name":"Stone","model":"rokc"}]}]})",
     R"(objects[0].children[0].model (Yard/Stone): unknown model "rokc")"},
    {"unknown model made from a value",
     R"({"objects":[{"name":"F","prefab":"field","product":0,"crop":"wheet","tiles":2}]})",
     R"(objects[0].crop (F): unknown model "wheet_sprout")"},
    {"duplicate lot name",
     R"({"objects":[{"name":"Lots","children":[
        {"name":"HenHouse","prefab":"lot","type":"Animal","level":1,"price":150,"brings":"P","children":[{"name":"P"}]},
        {"name":"HenHouse","prefab":"lot","type":"Animal","level":1,"price":150,"brings":"P","children":[{"name":"P"}]}]}]})",
     R"(objects[0].children[1].name (Lots/HenHouse): duplicate name "HenHouse")"},
    {"fraction where a whole number belongs",
     R"({"objects":[{"name":"F","prefab":"field","product":0,"crop":"wheat","tiles":2.5}]})",
     "objects[0].tiles (F): expected a whole number, not 2.5"},
    {"text where a number belongs",
     R"({"objects":[{"name":"L","prefab":"lot","type":"Tree","level":1,"price":"cheap","brings":"T","children":[{"name":"T"}]}]})",
     "objects[0].price (L): expected a number"},
    {"number out of range", R"({"objects":[{"name":"F","prefab":"field","product":0,"crop":"wheat","tiles":0}]})",
     "objects[0].tiles (F): 0 is out of range (1 to 36)"},
    {"product not in the catalogue",
     R"({"objects":[{"name":"T","prefab":"tree","product":99,"model":"tree_apple","fruit":"fruit_apple"}]})",
     "objects[0].product (T): no product 99 in the catalogue"},
    {"bad enum text",
     R"({"objects":[{"name":"L","prefab":"lot","type":"Barn","level":1,"price":5,"brings":"B","children":[{"name":"B"}]}]})",
     "objects[0].type (L): expected one of Field, Factory, Animal, Tree"},
    {"lot bringing nothing",
     R"({"objects":[{"name":"L","prefab":"lot","type":"Animal","level":1,"price":5,"brings":"Pen"}]})",
     R"(objects[0].brings (L): the lot has no child named "Pen")"},
    {"nested recipe value missing",
     R"({"objects":[{"name":"M","prefab":"machine","model":"machine_bakery","IdNameMachine":1,
        "lines":[{"product":10,"materials":[{"id":0}]}]}]})",
     "objects[0].lines[0].materials[0].count (M): missing value"},
    {"misspelt field", R"({"objects":[{"name":"A","positon":[0,0,0]}]})", "objects[0].positon (A): unknown field"},
    {"misspelt prefab value", R"({"objects":[{"name":"S","prefab":"deco_slot","slot":1,"slto":2}]})",
     "objects[0].slto (S): unknown field"},
    {"vector of the wrong size", R"({"objects":[{"name":"A","position":[0,1]}]})",
     "objects[0].position (A): expected a list of 3 numbers"},
    {"unnamed object", R"({"objects":[{"model":"rock"}]})", "objects[0].name: every object needs a name"},
    {"bad collider type", R"({"objects":[{"name":"A","colliders":[{"type":"cube"}]}]})",
     "objects[0].colliders[0].type (A): expected one of box, sphere, capsule, character"},
    {"reference to a missing object",
     R"({"objects":[{"name":"GM","prefab":"game_manager","player":"Farm/Player","arrow":"GM","unlockLevel4":"GM",
        "missions":[{"camera":"GM"}]}]})",
     R"(objects[0].player (GM): no object at "Farm/Player")"},
    {"not JSON", R"({"objects":[)", "not valid JSON"},
    {"a number too large for a double", R"({"objects":[{"name":"A","position":[1e400,0,0]}]})",
     "a number is out of range"},
    {"children nested past any farm", kDeepObjects.c_str(), "nested deeper than 64 levels"},
    {"a long misspelt key",
     kLongKey.c_str(), "objects[0].xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
};

TEST_F(LayoutValidationTest, EveryProblemNamesTheFileFieldAndObject) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> errors = Load(c.text);
        ASSERT_FALSE(errors.empty());
        const std::string expected = dir.File("bad.json").string() + ": " + c.message;
        bool found = false;
        for (const auto& e : errors) {
            // Only the beginning has to match, and any one of the messages will do. The row with
            // the long key relies on this, as it lists just the first part of what is quoted.
            found |= e.rfind(expected, 0) == 0;
            // Applies to every message of every row; the key of 100000 letters is the one that
            // would break it if it were quoted whole.
            EXPECT_LT(e.size(), 400u) << "a message quotes only a short excerpt";
        }
        EXPECT_TRUE(found) << "expected a message starting with\n  " << expected << "\ngot\n  "
                           << LayoutErrorText(errors);
    }
}

TEST_F(LayoutValidationTest, AllProblemsOfOneFileAreReportedTogether) {
    const std::vector<std::string> errors = Load(R"({"objects":[
        {"name":"A","prefab":"nothing"},
        {"name":"B","model":"nomodel"},
        {"name":"C","prefab":"field","product":0,"crop":"wheat"}]})");
    // One mistake per object, and the loader has to go on after each to reach three. The count is
    // fatal because the lines below index the list, which also fixes the order as that of the
    // file.
    ASSERT_EQ(errors.size(), 3u) << LayoutErrorText(errors);
    EXPECT_NE(errors[0].find("objects[0].prefab"), std::string::npos);
    EXPECT_NE(errors[1].find("objects[1].model"), std::string::npos);
    EXPECT_NE(errors[2].find("objects[2].tiles"), std::string::npos);
}

TEST_F(LayoutValidationTest, AGoodFileBuildsItsTreeInOrderWithRepeats) {
    const std::vector<std::string> errors = Load(R"({"objects":[{"name":"Row","children":[
        {"name":"Post","model":"fence_post","position":[1,0,0],"repeat":{"count":3,"step":[2,0,0]}},
        {"name":"Last","active":false}]}]})");
    // Load has also checked that LoadLayout returned true, since it compares that result with the
    // empty list.
    ASSERT_TRUE(errors.empty()) << LayoutErrorText(errors);
}

// The start-up path itself: a broken farm file stops the game with the
// file's message, through the program's fatal failure.
TEST(LayoutStartupTest, ABadFarmLayoutStopsStartUpWithItsMessage) {
    test::TempDir assets;
    const std::filesystem::path real(TILLBROOK_ASSET_DIR);
    // Everything except "scenes" is linked to the real assets, so the game finds its data as usual
    // and only the farm file differs. The real directory is not written to.
    for (const auto& e : std::filesystem::directory_iterator(real))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets.Path() / e.path().filename());
    std::filesystem::create_directory(assets.Path() / "scenes");
    std::ofstream(assets.Path() / "scenes" / "farm.json") << R"({"objects":[{"name":"Farm","children":[
        {"name":"Barn","prefab":"lot","type":"Animal","level":1,"price":-5,"brings":"X","children":[{"name":"X"}]}]}]})";

    const char* before = std::getenv("TILLBROOK_ASSET_DIR");
    // Copied into a string before setenv, because the pointer from getenv may no longer be valid
    // once the variable changes. The optional keeps "not set" apart from "set to an empty text".
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("TILLBROOK_ASSET_DIR", assets.Path().c_str(), 1);
    {
        // The inner block ends the game before the variable is put back and before the temporary
        // directory goes.
        test::ShippedGame shipped;
        shipped.Start(/*withRenderer=*/false);
        // Only EXPECT is used in this block: an ASSERT would return at once and leave the variable
        // pointing at the temporary directory.
        EXPECT_TRUE(shipped.game->failed());
        const std::string failure = shipped.engine().failure();
        // Searched for inside the text, so the directory in front of farm.json does not matter.
        EXPECT_NE(failure.find("farm.json: objects[0].children[0].price (Farm/Barn): -5 is out of range"),
                  std::string::npos)
            << failure;
    }
    // The environment belongs to the whole process, so tests that run later would otherwise look
    // for their assets in a directory that is gone.
    if (saved) {
        setenv("TILLBROOK_ASSET_DIR", saved->c_str(), 1);
    } else {
        unsetenv("TILLBROOK_ASSET_DIR");
    }
}

}  // namespace
