// A whole headless game played through the automation interface, as a
// player or the bot plays it: a memory store, a fake clock, the shipped
// catalogue and an input layer for the joystick and keys. Game tests only
// (it needs the program's library).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Automation.h"
#include "app/Platform.h"
#include "core/data/CatalogueLoader.h"
#include "platform/clock/FakeClock.h"
#include "platform/input/Input.h"
#include "platform/store/MemoryStore.h"

struct PlayedGame : ::testing::Test {
    tb::MemoryStore store;
    tb::FakeClock clock;
    Catalogue catalogue;
    tb::Input input;
    Platform platform;
    std::unique_ptr<Automation> automation;

    // Loads the shipped catalogue; call Play() when the store is prepared.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadCatalogue(std::filesystem::path(TILLBROOK_ASSET_DIR) / "data", catalogue, error)) << error;
        platform.input = &input;
    }
    void TearDown() override { automation.reset(); }

    void Play(uint64_t seed = 5) { automation = std::make_unique<Automation>(store, clock, catalogue, seed, &platform); }
    // One command and its reply, as it would travel on a line.
    nlohmann::json Execute(const nlohmann::json& cmd) { return nlohmann::json::parse(automation->Execute(cmd.dump())); }
    nlohmann::json Execute(const std::string& line) { return nlohmann::json::parse(automation->Execute(line)); }
    nlohmann::json Execute(const char* line) { return nlohmann::json::parse(automation->Execute(line)); }
    // A command that must succeed.
    nlohmann::json Do(const nlohmann::json& cmd) {
        nlohmann::json r = Execute(cmd);
        EXPECT_TRUE(r.value("ok", false)) << cmd.dump() << " -> " << r.dump();
        return r;
    }
    nlohmann::json Do(const char* line) { return Do(nlohmann::json::parse(line)); }
    void Wait(double seconds) { Do({{"cmd", "wait"}, {"seconds", seconds}}); }
    nlohmann::json State() { return Do(nlohmann::json{{"cmd", "state"}}); }
    // The facility of that name in the state (of that type, when one is
    // given: a lot and the facility it brings share a name); a failure when
    // there is none.
    nlohmann::json Facility(const std::string& name, const std::string& type = "") {
        const nlohmann::json state = State();
        for (const nlohmann::json& f : state["facilities"])
            if (f["name"] == name && (type.empty() || f["type"] == type)) return f;
        ADD_FAILURE() << "no facility " << name << (type.empty() ? "" : " of type " + type);
        return nlohmann::json::object();
    }
    // Lets a full-screen video on screen play through (at most 20 s).
    void WaitOutVideo() {
        for (int i = 0; i < 40 && State()["ad"]["showing"] == true; ++i) Wait(0.5);
    }
    // The loading screen, then the full-screen video that may follow it.
    void Arrive() {
        Wait(8.0);
        WaitOutVideo();
    }
};
