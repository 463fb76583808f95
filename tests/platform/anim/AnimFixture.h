// A headless game with what animators need: the null renderer with the
// shipped models, a scene view over it, and the animation library loaded
// from assets/anim. Helpers make animated objects and read part angles.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/view/MeshRenderer.h"
#include "platform/view/SceneView.h"
#include "support/EngineFixture.h"

namespace test {

inline std::filesystem::path AssetPath(const char* folder) {
    return std::filesystem::path(TILLBROOK_ASSET_DIR) / folder;
}

// The null renderer with every shipped model, loaded once for all tests
// (it holds no game state).
inline tb::Renderer& SharedRenderer() {
    struct Loaded {
        tb::Renderer renderer{tb::RendererBackend::Null};
        Loaded() {
            std::string error;
            EXPECT_TRUE(renderer.Initialize(error)) << error;
            std::vector<std::string> errors;
            renderer.LoadModels(AssetPath("models"), errors);
            for (const auto& e : errors) ADD_FAILURE() << e;
        }
    };
    static Loaded loaded;
    return loaded.renderer;
}

struct AnimFixture : EngineFixture, ::testing::Test {
    std::unique_ptr<tb::SceneView> view;
    tb::AnimationLibrary library;
    tb::Scene* scene = nullptr;

    AnimFixture() {
        view = std::make_unique<tb::SceneView>(*engine, SharedRenderer());
        std::vector<std::string> errors;
        library.LoadFolder(AssetPath("anim"), errors);
        for (const auto& e : errors) ADD_FAILURE() << e;
        engine->SetService<tb::AnimationLibrary>(&library);
        engine->scenes().RegisterScene(0, "Anim", [](tb::Scene&) {});
        scene = engine->scenes().LoadScene(0);
    }
    ~AnimFixture() override {
        // The scene's objects go before the services they use.
        engine->scenes().UnloadAll();
        view.reset();
    }

    // An object showing `model`, played by `controller`.
    tb::Animator& Spawn(const std::string& model, const std::string& controller) {
        auto& g = scene->CreateObject(model);
        g.AddComponent<tb::MeshRenderer>(model);
        return g.AddComponent<tb::Animator>(controller);
    }

    // A controller from inline text, for state machine tests.
    std::shared_ptr<const tb::AnimController> Controller(const std::string& json) {
        tb::AnimController c;
        std::string error;
        EXPECT_TRUE(tb::ParseAnimController(json, "test.json", "test", c, error)) << error;
        return std::make_shared<const tb::AnimController>(std::move(c));
    }

    static const glm::mat4& PartPose(tb::Animator& a, const char* part) {
        static const glm::mat4 kIdentity(1.0f);
        auto* r = a.gameObject().GetComponent<tb::MeshRenderer>();
        const int i = a.PartIndex(part);
        if (!r || i < 0 || i >= int(r->partPose.size())) return kIdentity;
        return r->partPose[i];
    }
    // How far a part is turned from rest, in degrees.
    static float TurnDegrees(tb::Animator& a, const char* part) {
        const glm::quat q = glm::quat_cast(glm::mat3(PartPose(a, part)));
        return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w))));
    }
    // How far a part is moved from rest, in metres.
    static glm::vec3 Move(tb::Animator& a, const char* part) { return glm::vec3(PartPose(a, part)[3]); }
    // Where a part's "down" (a hanging limb) points, in its parent's axes.
    static glm::vec3 Down(tb::Animator& a, const char* part) {
        return glm::mat3(PartPose(a, part)) * glm::vec3(0, -1, 0);
    }
};

}  // namespace test
