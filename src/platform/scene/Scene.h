// One loaded scene: its build index, its root objects in order.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tb {

class Engine;
class GameObject;

class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Creates a root object at the end of the roots.
    GameObject& CreateObject(std::string name);
    // True while the scene's builder runs: lifecycle calls wait until the
    // whole scene exists.
    bool isConstructing() const { return constructing_; }
    // Root object by name, or null.
    GameObject* FindRoot(const std::string& name) const;

private:
    friend class SceneManager;
    friend class GameObject;

    Engine* engine_;
    int buildIndex_;
    std::string name_;
    bool constructing_ = false;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace tb
