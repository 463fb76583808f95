// The automation protocol, in process (Automation) and end to end through
// the program's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/store/MemoryStore.h"
#include "support/TempDir.h"

#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// Each test gets a fresh fixture, and so its own empty store, clock and Automation. Automation
// works on this store and this clock, not on copies, so a test can change one side and see it on
// the other. It is declared last and therefore destroyed first, while both still exist.
struct AutomationTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    std::unique_ptr<Automation> automation;

    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so Do is not called on a null
        // `automation`.
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        automation = std::make_unique<Automation>(store, clock, catalogue, 5);
    }
    // json::parse throws on a reply that is not JSON, which fails the test, so each call also
    // checks the form of the reply.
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
    // The whole object is compared, so the kind counts too: the gold is stored as the text "400",
    // while `state` reports the number 400.
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Gold"})"), json::parse(R"({"ok":true,"present":true,"kind":"text","value":"400"})"));
    // An unknown key is a good reply without a kind or value, not an error.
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
    // The restart keeps the save: the count goes from 1 to 2, and the gold stays at the 400 of a
    // new game.
    EXPECT_EQ(Do(R"({"cmd":"get","key":"CountPlayGame"})")["value"], 2);
    EXPECT_EQ(Do(R"({"cmd":"state"})")["gold"], 400);
}

TEST_F(AutomationTest, ClockMovesOnlyTheWallClock) {
    const int64_t before = clock.Now().unixSeconds;
    EXPECT_TRUE(Do(R"({"cmd":"clock","seconds":3600})")["ok"]);
    EXPECT_EQ(clock.Now().unixSeconds, before + 3600);
    // No frame has run, so the game time is still 0 while the wall clock is an hour on.
    EXPECT_EQ(Do(R"({"cmd":"state"})")["time"], 0.0);
}

TEST_F(AutomationTest, BadCommandsGetAnErrorAndTheGameGoesOn) {
    // From the top: lines that are no command object, an unknown command, counts that are absent,
    // of the wrong type, negative, fractional or too large, then bad uses of wait, get and set.
    // 1e400 is beyond the largest double (about 1.8e308), while 1e99 fits in one, so that line
    // parses and is refused as a length of time.
    const char* bad[] = {
        "this is not json",
        R"([1,2,3])",
        R"({"nocmd":1})",
        R"({"cmd":"nonsense"})",
        R"({"cmd":"frames"})",
        R"({"cmd":"frames","n":"ten"})",
        R"({"cmd":"frames","n":-1})",
        R"({"cmd":"frames","n":2.5})",
        R"({"cmd":"frames","n":1e400})",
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
    EXPECT_EQ(Do(R"({"cmd":"state"})")["frame"], 0) << "a refused count runs no frame";
    EXPECT_EQ(Do(R"({"cmd":"frames","n":1e1})")["ok"], true) << "a whole count written as a real";
    EXPECT_EQ(Do(R"({"cmd":"state"})")["frame"], 10);
    // The refused sets above left the starting value in place.
    EXPECT_EQ(Do(R"({"cmd":"get","key":"Gem"})")["value"], "5");
}

// Whatever bytes the store or the command holds, the reply is one line of
// valid JSON and the error quotes the name whole (a NUL escaped, not cut).
TEST_F(AutomationTest, RepliesStayValidJsonWhateverTheBytes) {
    // The length is given because the NUL would otherwise end the string: a, two bytes that are
    // not UTF-8, NUL, b.
    store.SetText("Odd", std::string("a\xff\xfe\0b", 5));
    const std::string reply = automation->Execute(R"({"cmd":"get","key":"Odd"})");
    const json r = json::parse(reply, nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << reply;
    // Each bad byte becomes U+FFFD, which is three bytes in UTF-8: 1 + 3 + 3 + 1 + 1 = 9.
    EXPECT_EQ(r["value"], std::string("a\xef\xbf\xbd\xef\xbf\xbd\0b", 9)) << "invalid bytes replaced, the NUL kept";

    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {R"({"cmd":"key","key":"Q\u0000Z"})", "unknown key \"Q\\0Z\""},
        {R"({"cmd":"no\u0000pe"})", "unknown command \"no\\0pe\""},
        {R"({"cmd":"press","action":"Seed\u0000x"})", "unknown action \"Seed\\0x\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Do(c.line)["error"], c.error) << c.line;
    // A hundred thousand open brackets, none of them closed: the deep nesting has to end in an
    // ordinary error reply.
    const json deep = json::parse(automation->Execute(std::string(100000, '[')), nullptr, false);
    EXPECT_EQ(deep["error"], "the line is not JSON");
}

// A stop request (a signal) breaks off a long command at the next frame.
TEST_F(AutomationTest, AStopRequestBreaksOffALongWait) {
    // Set before the commands start, so the flag has to be looked at before the first frame; the
    // frame count of 0 below relies on it.
    std::atomic<bool> stop{true};
    automation->SetStopFlag(&stop);
    for (const char* line : {R"({"cmd":"wait","seconds":100000})", R"({"cmd":"frames","n":10000000})"}) {
        const json r = Do(line);
        EXPECT_FALSE(r["ok"]) << line;
    }
    EXPECT_EQ(Do(R"({"cmd":"state"})")["frame"], 0);
    stop = false;
    EXPECT_TRUE(Do(R"({"cmd":"wait","seconds":0.5})")["ok"]);
    // 0.5 s gives 30 frames, which is 60 frames to a second.
    EXPECT_EQ(Do(R"({"cmd":"state"})")["frame"], 30);
}

// The command table and the protocol's documentation list the same commands.
TEST(AutomationCommands, TheTableMatchesTheDocumentedCommands) {
    std::ifstream doc(std::filesystem::path(TILLBROOK_ASSET_DIR) / ".." / "docs" / "automation.md");
    ASSERT_TRUE(doc) << "docs/automation.md";
    std::vector<std::string> documented;
    std::string line;
    bool inTable = false;
    while (std::getline(doc, line)) {
        // Collects the text between the first backquotes of each row. In "| `wait` |" the name
        // starts at 3 and the closing backquote is at 7, so substr takes 7 - 3 = 4 characters. A
        // ruled row under the header starts with a bar, so it neither adds a name nor ends the
        // table; the first line without a bar ends it.
        if (line.rfind("| Command |", 0) == 0) inTable = true;
        else if (inTable && line.rfind("| `", 0) == 0) documented.push_back(line.substr(3, line.find('`', 3) - 3));
        else if (inTable && line.rfind("|", 0) != 0) break;
    }
    std::vector<std::string> table = Automation::CommandNames();
    // Sorted so that order does not matter; a name listed twice on one side still shows as a
    // difference.
    std::sort(documented.begin(), documented.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, documented);
}

// The program itself, as a player's tools would run it.
struct ProgramRun {
    int exitCode = -1;
    // One entry per line of output that is not empty; a line that is not JSON is kept as a
    // discarded value.
    std::vector<json> replies;
    std::string rawOut;
};

// Feeds `input` to the program from a file and collects its standard output. The folder made here
// lasts for this call alone, so a save that a second run needs must lie in the caller's own
// folder. `args` goes through a shell, which is why a test can pass '' for an empty argument.
ProgramRun RunProgram(const std::string& args, const std::string& input) {
    test::TempDir tmp;
    const auto inFile = tmp.File("in.txt");
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // program starts.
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
    // Seven commands, seven replies, the bad line included. An assert, because the indexes below
    // need them.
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
    std::filesystem::create_directory(tmp.File("folder"));
    const std::string save = " --save " + tmp.File("bad-args.db").string();
    // Each of these must end with exit code 2, where a failed script or a broken asset gives 1.
    // 2147483648 is one more than the largest signed 32-bit number.
    for (const std::string& args : {
             std::string("--frobnicate"),
             std::string("--headless --seed minus-one"),
             std::string("--headless --frames"),
             std::string("--headless --frames 3000000000"),  // past 32 bits: refused, not cut
             std::string("--headless --frames 2147483648"),
             std::string("--headless --frames 1.5"),
             std::string("--script ''"),
             "--script " + tmp.File("folder").string(),
             "--script " + tmp.File("no-such-script.jsonl").string(),
             "--offscreen --frames 1 --screenshot " + tmp.File("no-such-folder/shot.png").string(),
         })
        EXPECT_EQ(RunProgram(args + save, "").exitCode, 2) << args;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("no-such-folder"))) << "a missing folder is not created";

    const auto damaged = tmp.File("damaged.db");
    const std::string junk = "this is not a save file, but it is someone's file";
    std::ofstream(damaged) << junk;
    ProgramRun run = RunProgram("--headless --frames 5 --save " + damaged.string(), "");
    EXPECT_NE(run.exitCode, 0);
    std::ifstream in(damaged);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, junk);
}

// SIGTERM and SIGINT in the middle of a long wait: the wait breaks off, the
// game leaves as on quit (the moment of leaving is saved) and the exit code
// names the signal.
TEST(ProgramTest, ASignalDuringALongWaitSavesAndLeaves) {
    for (const int signal : {SIGTERM, SIGINT}) {
        test::TempDir tmp;
        const std::string save = tmp.File("signal.db").string();
        const auto input = tmp.File("in.txt");
        std::ofstream(input) << "{\"cmd\":\"wait\",\"seconds\":1}\n{\"cmd\":\"wait\",\"seconds\":100000}\n";
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            freopen(input.c_str(), "r", stdin);
            freopen("/dev/null", "w", stderr);
            dup2(out[1], 1);
            close(out[0]);
            const std::string program = std::string(TILLBROOK_BINARY_DIR) + "/bin/tillbrook";
            execl(program.c_str(), program.c_str(), "--headless", "--save", save.c_str(), "--control", nullptr);
            // Reached when execl failed, as it does not return otherwise. _exit leaves without
            // running the test program's own exit work in the child.
            _exit(127);
        }
        // With this copy of the write end open, reading would not reach the end of the output
        // after the program has left.
        close(out[1]);
        FILE* replies = fdopen(out[0], "r");
        std::array<char, 4096> buf{};
        // The first reply means the game runs and the long wait is starting.
        ASSERT_NE(fgets(buf.data(), int(buf.size()), replies), nullptr);
        EXPECT_TRUE(json::parse(buf.data())["ok"]);
        // Into the long wait (a signal between the two commands is also fine:
        // the session then ends before the second starts).
        usleep(300 * 1000);
        kill(pid, signal);
        std::string second;
        // Waits for the reply to the long wait, or for the end of the output if the signal came
        // first.
        if (fgets(buf.data(), int(buf.size()), replies)) second = buf.data();
        fclose(replies);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 200 && done == 0; ++i) {  // up to 20 s
            // WNOHANG returns 0 while the program still runs, so this loop can give up instead of
            // hanging.
            done = waitpid(pid, &status, WNOHANG);
            if (done == 0) usleep(100 * 1000);
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program ignored signal " << signal << " during a long wait";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of leaving";
        // SIGTERM is 15 and SIGINT is 2, so the codes are 143 and 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        if (!second.empty()) {
            const json r = json::parse(second, nullptr, false);
            EXPECT_EQ(r.value("error", ""), "stopped: the program was asked to end") << second;
        }

        ProgramRun after = RunProgram("--headless --save " + save + " --control", "{\"cmd\":\"get\",\"key\":\"TimeExit\"}\n");
        ASSERT_EQ(after.replies.size(), 1u);
        EXPECT_EQ(after.replies[0]["present"], true) << "the moment of leaving was saved";
    }
}

// The screenshot command with a picture: a missing folder and a failed
// write are errors, and nothing is created on the way.
TEST(ProgramTest, ScreenshotFailuresAreReported) {
    test::TempDir tmp;
    const std::string good = tmp.File("shot.png").string();
    const std::string missing = tmp.File("none/shot.png").string();
    // The good path comes last, to show that the two failures do not end the session. /dev/full
    // can be opened but fails writes as a full disk does.
    ProgramRun run = RunProgram("--offscreen --save " + tmp.File("s.db").string() + " --control",
                                "{\"cmd\":\"screenshot\",\"path\":\"" + missing + "\"}\n"
                                "{\"cmd\":\"screenshot\",\"path\":\"/dev/full\"}\n"
                                "{\"cmd\":\"screenshot\",\"path\":\"" + good + "\"}\n");
    ASSERT_EQ(run.replies.size(), 3u) << run.rawOut;
    EXPECT_EQ(run.replies[0]["ok"], false);
    EXPECT_FALSE(std::filesystem::exists(tmp.File("none")));
    EXPECT_EQ(run.replies[1]["ok"], false) << "a full disk is a failed write";
    EXPECT_EQ(run.replies[2]["ok"], true) << run.replies[2].dump();
    EXPECT_GT(std::filesystem::file_size(good), 0u);
}

// A broken copy of the assets stops start-up with exit code 1 and one line
// naming the file, never an abort.
TEST(ProgramTest, BrokenAssetFilesStopStartUpWithTheirName) {
    struct Case {
        const char* what;
        const char* file;                                // under the assets folder
        std::function<void(const std::filesystem::path&)> breakIt;
        const char* message;                             // part of stderr after the file's name
    };
    // Captures a pointer, which stays good because the callers pass string literals. Opening the
    // stream empties the file before the text goes in.
    auto write = [](const char* text) {
        return [text](const std::filesystem::path& p) { std::ofstream(p) << text; };
    };
    auto folder = [](const std::filesystem::path& p) {
        std::filesystem::remove(p);
        std::filesystem::create_directory(p);
    };
    const Case cases[] = {
        {"number too large in a data file", "data/orders.json", write(R"({"FirstOder":[1e400]})"),
         ": a number is out of range"},
        {"number too large in a model", "models/rock.json", write(R"({"primitives":[{"type":"box","color":"leaf","scale":[1e400,1,1]}]})"),
         ": a number is out of range"},
        {"folder for the icon table", "models/icons/icons.json", folder, ": cannot be read: it is a folder, not a file"},
        {"folder for a data file", "data/levels.json", folder, ": cannot be read: it is a folder, not a file"},
        {"missing animation controller", "anim/farmer.json",
         [](const std::filesystem::path& p) { std::filesystem::remove(p); },
         ": missing: the game needs the animation controller \"farmer\""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damage does not add up and the real assets stay as
        // they are.
        test::TempDir tmp;
        const auto assets = tmp.File("assets");
        std::filesystem::copy(TILLBROOK_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
        // Guards against a renamed asset: breaking a path that does not exist would not test the
        // case described.
        ASSERT_TRUE(std::filesystem::exists(assets / c.file)) << c.file;
        c.breakIt(assets / c.file);
        // The variable points the program at the broken copy for this one command. The order of
        // the redirections matters: errors go to the pipe first, then the normal output is
        // dropped; the other way round both would be lost.
        const std::string command = "TILLBROOK_ASSET_DIR=" + assets.string() + " " + TILLBROOK_BINARY_DIR +
                                    "/bin/tillbrook --headless --frames 1 --save " + tmp.File("s.db").string() +
                                    " 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        std::array<char, 4096> buf;
        while (fgets(buf.data(), int(buf.size()), pipe)) err += buf.data();
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": " << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.what << ": " << err;
        // The full path and the message are searched as one text, so the message has to follow the
        // file's name at once.
        EXPECT_NE(err.find((assets / c.file).string() + c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST(ProgramTest, ScriptFailsWhenACommandFails) {
    test::TempDir tmp;
    const auto script = tmp.File("s.jsonl");
    std::ofstream(script) << "# a comment\n{\"cmd\":\"frames\",\"n\":5}\n{\"cmd\":\"nonsense\"}\n";
    ProgramRun run = RunProgram("--headless --save " + tmp.File("s.db").string() + " --script " + script.string(), "");
    EXPECT_EQ(run.exitCode, 1);
    // Three script lines give two replies: the comment gets none, the failed command gets one.
    ASSERT_EQ(run.replies.size(), 2u);
    EXPECT_TRUE(run.replies[0]["ok"]);
}

}  // namespace
