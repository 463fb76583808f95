// The default save location follows the XDG rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/store/SavePaths.h"

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // Copied at once, because setenv may invalidate the pointer that getenv returned. An unset
        // variable leaves old_ without a value, which is different from holding an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Not copied, so the name must outlive the object; the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultSavePath, UsesAnAbsoluteXdgDataHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // XDG tells programs to ignore a relative path, so unset, empty and relative values all lead
    // to the folder under HOME.
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/tillbrook/save.db"},
        {nullptr, "/home/me", "/home/me/.local/share/tillbrook/save.db"},
        {"", "/home/me", "/home/me/.local/share/tillbrook/save.db"},
        {"relative/dir", "/home/me", "/home/me/.local/share/tillbrook/save.db"},
    };
    for (const Case& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(tb::DefaultSavePath(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
