// A test engine with a tween manager and a scene of a few objects, plus a
// component with a float and a colour for value tweens.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

namespace test {

// Stands in for the interface's components (a fade group, an image).
class Panel : public tb::Component {
    TB_COMPONENT(Panel)
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a) {
        alpha_ = a;
        ++writes;
    }
    const glm::vec4& color() const { return color_; }
    void SetColor(const glm::vec4& c) { color_ = c; }

    std::function<void(Panel&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }

    int writes = 0;

private:
    float alpha_ = 0.0f;
    glm::vec4 color_{1.0f};
};

struct TweenFixture : EngineFixture, ::testing::Test {
    std::unique_ptr<tb::TweenManager> tweens;
    tb::GameObject* a = nullptr;
    tb::GameObject* b = nullptr;
    tb::GameObject* c = nullptr;
    Panel* panel = nullptr;  // on a
    std::vector<std::string> log;

    void SetUp() override {
        tweens = std::make_unique<tb::TweenManager>(*engine);
        engine->scenes().RegisterScene(0, "Start", [this](tb::Scene& s) {
            a = &s.CreateObject("A");
            b = &s.CreateObject("B");
            c = &s.CreateObject("C");
            panel = &a->AddComponent<Panel>();
        });
        engine->scenes().LoadScene(0);
    }
    // The manager goes before the engine, as in the game.
    void TearDown() override { tweens.reset(); }

    // Frames stepped so far, counting the one running.
    int64_t Step() const { return engine->time().frameCount() + 1; }
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what + "@" + std::to_string(Step())); };
    }
    float X(tb::GameObject* o) const { return o->transform().localPosition().x; }
};

}  // namespace test
