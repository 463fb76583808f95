// A running engine with a physics service and one empty scene to build test
// objects in, plus a component that writes every trigger callback it gets
// into a journal as "<receiver>:<Enter|Stay|Exit>:<other>:<other's tag>".
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"
#include "support/Recorder.h"

namespace physicstest {

class TriggerLog : public tb::Component {
    TB_COMPONENT(TriggerLog)
    explicit TriggerLog(test::Journal j) : journal(std::move(j)) {}

    void OnTriggerEnter(tb::Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(tb::Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(tb::Collider& other) override { Note("Exit", other); }

    test::Journal journal;

private:
    void Note(const char* phase, tb::Collider& other) {
        journal->push_back(gameObject().name() + ":" + phase + ":" + other.gameObject().name() + ":" +
                           other.gameObject().tag());
    }
};

// Entries of the journal without the Stay lines (enters and exits only).
inline std::vector<std::string> Changes(const test::Journal& j) {
    std::vector<std::string> out;
    for (const auto& line : *j)
        if (line.find(":Stay:") == std::string::npos) out.push_back(line);
    return out;
}

inline int Count(const test::Journal& j, const std::string& line) {
    return int(std::count(j->begin(), j->end(), line));
}

// An avatar controller's loop for `seconds`: the fall speed resets on the
// ground, gravity adds to it, one Move per frame, then the frame runs.
inline void Walk(test::EngineFixture& game, tb::CharacterController& controller, glm::vec3 velocity, double seconds,
                 float gravity = -20.0f) {
    float fall = 0.0f;
    const float dt = float(test::EngineFixture::kFrame);
    for (int f = 0; f < int(seconds * 60.0 + 0.5); ++f) {
        if (controller.isGrounded()) fall = 0.0f;
        fall += gravity * dt;
        controller.Move(glm::vec3(velocity.x, fall, velocity.z) * dt);
        game.Frames(1);
    }
}

struct PhysicsScene : ::testing::Test, test::EngineFixture {
    std::unique_ptr<tb::PhysicsSystem> physics = std::make_unique<tb::PhysicsSystem>(*engine);
    tb::Scene* scene = nullptr;
    test::Journal journal = test::NewJournal();

    void SetUp() override {
        engine->scenes().RegisterScene(0, "Test", [](tb::Scene&) {});
        scene = engine->scenes().LoadScene(0);
        ASSERT_NE(scene, nullptr);
    }

    // The program's shutdown order: scenes, then the service, then the engine.
    void TearDown() override {
        engine->scenes().UnloadAll();
        physics.reset();
    }

    tb::GameObject& Object(const std::string& name, glm::vec3 position, const std::string& tag = "") {
        tb::GameObject& g = scene->CreateObject(name);
        g.SetTag(tag);
        g.transform().SetPosition(position);
        return g;
    }

    tb::BoxCollider& Box(tb::GameObject& g, glm::vec3 size, bool trigger, glm::vec3 center = glm::vec3(0.0f)) {
        auto& box = g.AddComponent<tb::BoxCollider>();
        box.size = size;
        box.center = center;
        box.isTrigger = trigger;
        return box;
    }

    // A flat static ground whose top is y = 0.
    tb::GameObject& Ground() {
        tb::GameObject& g = Object("Ground", glm::vec3(0, -0.5f, 0), "Ground");
        Box(g, glm::vec3(60, 1, 60), false);
        return g;
    }

    TriggerLog& Log(tb::GameObject& g) { return g.AddComponent<TriggerLog>(journal); }
};

}  // namespace physicstest
