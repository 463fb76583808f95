// Scenes by build index: additive asynchronous loading and unloading, the
// active scene, copies of objects, deferred destruction and look-ups.
//
// A load requested during frame N is built at the end of frame N (its
// objects awake and enable then) and reports done from then on; its
// components start at the beginning of frame N + 1. An unload requested
// during frame N destroys the scene's objects at the end of frame N.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tb {

class CloneMap;
class Engine;

struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
    std::string error;  // non-empty when the operation failed
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // Declares the scene behind a build index. The builder creates the
    // scene's objects; an exception from it fails the load with its message.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    bool HasScene(int buildIndex) const;

    // Builds a scene at once (the start scene, tests).
    Scene* LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

    Scene* GetActiveScene() const;
    bool SetActiveScene(int buildIndex);
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    // Build indices of the loaded scenes, in load order.
    std::vector<int> LoadedBuildIndices() const;
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }

    // A full copy of `original` and everything under it, components
    // included, under `parent` (null: the root of the active scene), placed
    // at the original's world position. The copy is named like the original
    // and keeps its active flag; its components awake at once if active.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);

    void Destroy(GameObject& object);
    void Destroy(Component& component);

    // Active objects only, in scene and tree order.
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    template <typename T>
    T* FindObjectOfType() const {
        for (const auto& s : scenes_)
            for (const auto& r : s->roots())
                if (auto* t = r->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    // Destroys every scene now (OnDisable and OnDestroy run): shutdown.
    void UnloadAll();

    // Every object of every loaded scene, depth first (includes inactive).
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

private:
    friend class Engine;
    friend class GameObject;

    struct Registered {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };
    struct Pending {
        bool load;
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
    };

    // End of frame: destroy what was destroyed, then unload and load.
    void EndOfFrame();
    void ProcessDestroyed();
    Scene* Build(int buildIndex, std::string& error);
    void DestroyScene(Scene& scene);
    const Registered* FindRegistered(int buildIndex) const;
    static std::unique_ptr<GameObject> CloneTree(const GameObject& original, Scene& scene, CloneMap& map,
                                                 std::vector<Component*>& clonedComponents);

    Engine& engine_;
    std::vector<Registered> registered_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    std::vector<Pending> pending_;
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
};

}  // namespace tb
