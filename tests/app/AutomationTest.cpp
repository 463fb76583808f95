// The automation protocol, in process (Automation) and end to end through
// the program's command line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"
#include "support/TempDir.h"

using nlohmann::json;

namespace {

struct AutomationTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Automation> automation;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        automation = std::make_unique<Automation>(store, clock, catalogue, 5);
    }
    json Do(const std::string& line) { return json::parse(automation->Execute(line)); }
};

TEST_F(AutomationTest, StateAfterStartUpShowsTheLoadedFarm) {
    json r = Do(R"({"cmd":"wait","seconds":3})");
    ASSERT_TRUE(r["ok"]);
    EXPECT_GE(r["time"].get<double>(), 3.0);
    r = Do(R"({"cmd":"state"})");
    EXPECT_EQ(r["state"], "SceneFarm");
    EXPECT_EQ(r["scenes"], json::array({0, 1}));
    EXPECT_EQ(r["activeScene"], 1);
    EXPECT_EQ(r["level"], 1);
    EXPECT_EQ(r["gold"], 400);
    EXPECT_EQ(r["gem"], 5);
    EXPECT_EQ(r["mission"], 0);
    EXPECT_EQ(r["stock"].size(), size_t(catalogue.ProductCount()));
    EXPECT_EQ(r["stock"]["0"], 0);
}

TEST_F(AutomationTest, GetAndSetKeepTheKind) {
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Gold"})"), json::parse(R"({"ok":true,"present":true,"kind":"text","value":"400"})"));
    EXPECT_EQ(Do(R"({"cmd":"get","key":"NoSuchKey"})"), json::parse(R"({"ok":true,"present":false})"));
    EXPECT_TRUE(Do(R"({"cmd":"set","key":"Gem","kind":"text","value":"100"})")["ok"]);
    EXPECT_EQ(Do(R"({"cmd":"state"})")["gem"], 100);
    EXPECT_TRUE(Do(R"({"cmd":"set","key":"LevelCurrent","kind":"int","value":7})")["ok"]);
    EXPECT_EQ(Do(R"({"cmd":"get","key":"LevelCurrent"})")["kind"], "int");
    EXPECT_TRUE(Do(R"({"cmd":"set","key":"Music","kind":"float","value":0.25})")["ok"]);
    EXPECT_FLOAT_EQ(Do(R"({"cmd":"get","key":"Music"})")["value"].get<float>(), 0.25f);
}

TEST_F(AutomationTest, RestartCountsAnotherStartOnTheSameSave) {
    Do(R"({"cmd":"wait","seconds":2})");
    EXPECT_EQ(Do(R"({"cmd":"get","key":"CountPlayGame"})")["value"], 1);
    EXPECT_TRUE(Do(R"({"cmd":"restart"})")["ok"]);
    EXPECT_EQ(Do(R"({"cmd":"get","key":"CountPlayGame"})")["value"], 2);
    EXPECT_EQ(Do(R"({"cmd":"state"})")["gold"], 400);
}

TEST_F(AutomationTest, ClockMovesOnlyTheWallClock) {
    const int64_t before = clock.Now().unixSeconds;
    EXPECT_TRUE(Do(R"({"cmd":"clock","seconds":3600})")["ok"]);
    EXPECT_EQ(clock.Now().unixSeconds, before + 3600);
    EXPECT_EQ(Do(R"({"cmd":"state"})")["time"], 0.0);
}

TEST_F(AutomationTest, BadCommandsGetAnErrorAndTheGameGoesOn) {
    const char* bad[] = {
        "this is not json",
        R"([1,2,3])",
        R"({"nocmd":1})",
        R"({"cmd":"nonsense"})",
        R"({"cmd":"frames"})",
        R"({"cmd":"frames","n":"ten"})",
        R"({"cmd":"frames","n":-1})",
        R"({"cmd":"wait","seconds":1e99})",
        R"({"cmd":"get"})",
        R"({"cmd":"set","key":"Gem","kind":"bool","value":"1"})",
        R"({"cmd":"set","key":"Gem","kind":"int","value":1.5})",
        R"({"cmd":"set","key":"Gem","kind":"text","value":3})",
    };
    for (const char* line : bad) {
        json r = Do(line);
        EXPECT_FALSE(r["ok"]) << line;
        EXPECT_TRUE(r["error"].is_string() && !r["error"].get<std::string>().empty()) << line;
    }
    EXPECT_TRUE(Do(R"({"cmd":"frames","n":10})")["ok"]);
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Gem"})")["value"], "5");
}

// The program itself, as a player's tools would run it.
struct ProgramRun {
    int exitCode = -1;
    std::vector<json> replies;
    std::string rawOut;
};

ProgramRun RunProgram(const std::string& args, const std::string& input) {
    test::TempDir tmp;
    const auto inFile = tmp.File("in.txt");
    std::ofstream(inFile) << input;
    const std::string command = std::string(TILLBROOK_BINARY_DIR) + "/bin/tillbrook " + args + " < " +
                                inFile.string() + " 2>/dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    while (fgets(buf.data(), int(buf.size()), pipe)) run.rawOut += buf.data();
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    while (start < run.rawOut.size()) {
        size_t end = run.rawOut.find('\n', start);
        if (end == std::string::npos) end = run.rawOut.size();
        if (end > start) run.replies.push_back(json::parse(run.rawOut.substr(start, end - start), nullptr, false));
        start = end + 1;
    }
    return run;
}

TEST(ProgramTest, ControlModeOnANewSaveAnswersEveryLine) {
    test::TempDir tmp;
    const std::string save = tmp.File("new.db").string();
    ProgramRun run = RunProgram("--headless --seed 3 --save " + save + " --control",
                                "{\"cmd\":\"wait\",\"seconds\":3}\n"
                                "{\"cmd\":\"state\"}\n"
                                "{\"cmd\":\"get\",\"key\":\"Gold\"}\n"
                                "not json at all\n"
                                "{\"cmd\":\"restart\"}\n"
                                "{\"cmd\":\"get\",\"key\":\"CountPlayGame\"}\n"
                                "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(run.exitCode, 0) << run.rawOut;
    ASSERT_EQ(run.replies.size(), 7u) << run.rawOut;
    EXPECT_EQ(run.replies[1]["state"], "SceneFarm");
    EXPECT_EQ(run.replies[1]["activeScene"], 1);
    EXPECT_EQ(run.replies[2]["value"], "400");
    EXPECT_FALSE(run.replies[3]["ok"]);
    EXPECT_EQ(run.replies[5]["value"], 2);

    // The save holds what the run wrote: a new run counts a third start.
    run = RunProgram("--headless --save " + save + " --control",
                     "{\"cmd\":\"get\",\"key\":\"CountPlayGame\"}\n");
    ASSERT_EQ(run.replies.size(), 1u);
    EXPECT_EQ(run.replies[0]["value"], 3);
}

TEST(ProgramTest, BadCommandLinesAndDamagedSavesAreRefusedPlainly) {
    test::TempDir tmp;
    EXPECT_EQ(RunProgram("--frobnicate", "").exitCode, 2);
    EXPECT_EQ(RunProgram("--headless --seed minus-one", "").exitCode, 2);
    EXPECT_EQ(RunProgram("--headless --frames", "").exitCode, 2);

    const auto damaged = tmp.File("damaged.db");
    const std::string junk = "this is not a save file, but it is someone's file";
    std::ofstream(damaged) << junk;
    ProgramRun run = RunProgram("--headless --frames 5 --save " + damaged.string(), "");
    EXPECT_NE(run.exitCode, 0);
    std::ifstream in(damaged);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, junk);
}

TEST(ProgramTest, ScriptFailsWhenACommandFails) {
    test::TempDir tmp;
    const auto script = tmp.File("s.jsonl");
    std::ofstream(script) << "# a comment\n{\"cmd\":\"frames\",\"n\":5}\n{\"cmd\":\"nonsense\"}\n";
    ProgramRun run = RunProgram("--headless --save " + tmp.File("s.db").string() + " --script " + script.string(), "");
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.replies.size(), 2u);
    EXPECT_TRUE(run.replies[0]["ok"]);
}

}  // namespace
