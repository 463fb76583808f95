// Escape (a controller's B) closes popups one at a time, newest first, as a
// player at a keyboard expects; with nothing open it does nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/Automation.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/store/MemoryStore.h"
#include "ui/BaseUI.h"

using nlohmann::json;

namespace {

struct EscapeTest : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    tb::Input input;
    Platform platform;
    std::unique_ptr<Automation> automation;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        platform.input = &input;
        store.SetInt("IdMissionCurrent", 9);  // past the tutorial: the rain button is on the HUD
        automation = std::make_unique<Automation>(store, clock, catalogue, 5, &platform);
        Do(R"({"cmd":"ads","policy":"close"})");
        Do(R"({"cmd":"wait","seconds":6})");  // loading, then the video after it
    }
    json Do(const std::string& line) {
        json r = json::parse(automation->Execute(line));
        EXPECT_TRUE(r.value("ok", false)) << line << " -> " << r.dump();
        return r;
    }
    void Click(const std::string& path) { Do(json{{"cmd", "click"}, {"path", path}}.dump()); }
    void Escape() {
        Do(R"({"cmd":"key","key":"Escape"})");
        Do(R"({"cmd":"frames","n":2})");
    }
    BaseUI& Popup(const std::string& path) {
        tb::GameObject* root = automation->game().engine().scenes().Find("Canvas");
        tb::GameObject* panel = root ? root->Find(path) : nullptr;
        BaseUI* popup = panel ? panel->GetComponent<BaseUI>() : nullptr;
        if (!popup) throw std::runtime_error("no popup " + path);
        return *popup;
    }
    bool Shown(const std::string& path) { return Popup(path).IsShown(); }
};

TEST_F(EscapeTest, ClosesTheNewestPopupFirstOnePerPress) {
    Escape();  // nothing open: nothing happens
    EXPECT_FALSE(Shown("UISetting"));

    Click("Canvas/UIMain/FarmRight/BtnRain");
    Do(R"({"cmd":"wait","seconds":1})");
    // A second popup arrives over the first (the way a level-up can pop up
    // over an open offer): the modal offer covers the gear, so in code.
    Popup("UISetting").ShowPopup(true);
    Do(R"({"cmd":"wait","seconds":1})");
    ASSERT_TRUE(Shown("UIRain"));
    ASSERT_TRUE(Shown("UISetting"));

    Escape();
    EXPECT_FALSE(Shown("UISetting")) << "the newest goes first";
    EXPECT_TRUE(Shown("UIRain"));
    Escape();
    EXPECT_FALSE(Shown("UIRain"));
}

}  // namespace
