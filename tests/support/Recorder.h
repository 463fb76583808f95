// A component that writes every lifecycle call it receives into a shared
// journal as "<object>:<hook>", to check call order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace test {

using Journal = std::shared_ptr<std::vector<std::string>>;

// The lifecycle hooks all end in Note, which appends one entry to a journal held by shared
// pointer. Several recorders given the same journal therefore write one interleaved list, and a
// test that keeps its own copy can still read it after the objects are destroyed.
class Recorder : public tb::Component {
    TB_COMPONENT(Recorder)
public:
    explicit Recorder(Journal j, bool frames = false) : journal(std::move(j)), recordFrames(frames) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (recordFrames) Note("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) Note("Update");
    }
    void LateUpdate() override {
        if (recordFrames) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    Journal journal;
    bool recordFrames;

private:
    // The journal must not be null. An object named "A" that wakes adds "A:Awake".
    void Note(const char* hook) { journal->push_back(gameObject().name() + ":" + hook); }
};

inline Journal NewJournal() { return std::make_shared<std::vector<std::string>>(); }

}  // namespace test
