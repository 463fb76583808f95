// Escape (a controller's B) closes popups one at a time, newest first, as a
// player at a keyboard expects; with nothing open it does nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/scene/Engine.h"
#include "support/PlayedGame.h"
#include "ui/BaseUI.h"

using nlohmann::json;

namespace {

struct EscapeTest : PlayedGame {
    void SetUp() override {
        PlayedGame::SetUp();
        store.SetInt("IdMissionCurrent", 9);  // past the tutorial: the rain button is on the HUD
        Play();
        Do(R"({"cmd":"ads","policy":"close"})");
        Wait(6.0);  // loading, then the video after it
    }
    void Click(const std::string& path) { Do(json{{"cmd", "click"}, {"path", path}}); }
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
