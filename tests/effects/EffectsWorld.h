// A whole headless game with the farm loaded, and helpers to find the
// effect copies the spawner handed out.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/GameManager.h"
#include "core/SCR_Pool.h"
#include "effects/EffectManager.h"
#include "ui/GameFixture.h"

namespace fxtest {

struct EffectsWorld : uitest::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        SkipLoading();
        ASSERT_NE(EffectManager::instance, nullptr) << "the farm has no effect spawner";
    }
    EffectManager& Fx() { return *EffectManager::instance; }

    // The pooled copies of a template that are out now (active).
    std::vector<tb::GameObject*> Out(const tb::Handle<tb::GameObject>& templateObject) {
        std::vector<tb::GameObject*> out;
        for (tb::GameObject* g : SCR_Pool::GetObjectList(*templateObject))
            if (g->activeSelf()) out.push_back(g);
        return out;
    }
    size_t Made(const tb::Handle<tb::GameObject>& templateObject) {
        return SCR_Pool::GetObjectList(*templateObject).size();
    }
    // A spot on the ground beside the avatar, in the middle of the picture.
    tb::GameObject& Tile() {
        tb::GameObject& tile = startScene().CreateObject("TestTile");
        glm::vec3 at{0.0f};
        if (GameManager::instance)
            if (tb::GameObject* player = GameManager::instance->player.Get()) at = player->transform().position();
        tile.transform().SetPosition(at + glm::vec3(1.0f, 0.0f, 0.0f));
        return tile;
    }
    void Frames(int n) { game->Frames(n); }
    void Seconds(double s) { game->Seconds(s); }
};

}  // namespace fxtest
