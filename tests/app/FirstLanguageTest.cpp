// The program starts a new save in the system's language and leaves the
// language of a save that holds a game alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/store/SqliteStore.h"
#include "support/TempDir.h"

namespace {

int LanguageAfterStart(const std::string& env, const std::string& save) {
    const std::string command = "env -u LC_ALL -u LC_MESSAGES " + env + " " + std::string(TILLBROOK_BINARY_DIR) +
                                "/bin/tillbrook --headless --frames 2 --save " + save + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::string error;
    auto store = tb::SqliteStore::Open(save, error);
    EXPECT_TRUE(store) << error;
    return store ? store->GetInt("Language").value_or(-1) : -1;
}

TEST(FirstLanguageProgramTest, ANewSaveTakesTheSystemsLanguageAndAnOldOneKeepsItsOwn) {
    test::TempDir tmp;
    EXPECT_EQ(LanguageAfterStart("LANG=vi_VN.UTF-8", tmp.File("vi.db").string()), 1);
    EXPECT_EQ(LanguageAfterStart("LANG=zh_CN.UTF-8", tmp.File("zh.db").string()), 2);
    EXPECT_EQ(LanguageAfterStart("LANG=fr_FR.UTF-8", tmp.File("fr.db").string()), 0);
    // The next start on another locale keeps the save's language.
    EXPECT_EQ(LanguageAfterStart("LANG=en_US.UTF-8", tmp.File("vi.db").string()), 1);

    // A save that holds a game but never chose keeps showing what it showed.
    const std::string old = tmp.File("old.db").string();
    {
        std::string error;
        auto store = tb::SqliteStore::Open(old, error);
        ASSERT_TRUE(store) << error;
        store->SetText("Gold", "1500");
        store->CommitFrame();
    }
    EXPECT_EQ(LanguageAfterStart("LANG=vi_VN.UTF-8", old), -1);
}

}  // namespace
