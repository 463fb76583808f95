/*
 * Builds, copies and tears down scenes, keeping object creation apart from lifecycle calls. Build
 * and Instantiate set the scene's constructing_ flag while they assemble objects, then clear or
 * restore it and wake the finished tree with PropagateActivate. Destroy and the asynchronous
 * requests only fill queues, which EndOfFrame works off: destroyed objects first, then loads and
 * unloads, then whatever those destroyed. Queued objects are held by Handle, so an entry that has
 * already gone with its parent or scene reads null and is skipped.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/scene/CloneMap.h"
#include "platform/scene/Engine.h"

namespace tb {

// Done in the body so that hooks run while the manager's members still exist.
SceneManager::~SceneManager() { UnloadAll(); }

// Registering an index again replaces its name and builder for later builds; a scene already
// loaded keeps its objects and name.
void SceneManager::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    for (auto& r : registered_) {
        if (r.buildIndex == buildIndex) {
            r.name = std::move(name);
            r.builder = std::move(builder);
            return;
        }
    }
    registered_.push_back({buildIndex, std::move(name), std::move(builder)});
}

bool SceneManager::HasScene(int buildIndex) const { return FindRegistered(buildIndex) != nullptr; }

const SceneManager::Registered* SceneManager::FindRegistered(int buildIndex) const {
    for (const auto& r : registered_)
        if (r.buildIndex == buildIndex) return &r;
    return nullptr;
}

Scene* SceneManager::Build(int buildIndex, std::string& error) {
    const Registered* reg = FindRegistered(buildIndex);
    if (!reg) {
        error = "no scene has build index " + std::to_string(buildIndex);
        return nullptr;
    }
    // A scene that is being unloaded does not count as loaded here, because GetSceneByBuildIndex
    // skips it.
    if (GetSceneByBuildIndex(buildIndex)) {
        error = "scene " + std::to_string(buildIndex) + " is already loaded";
        return nullptr;
    }
    scenes_.push_back(std::make_unique<Scene>(engine_, buildIndex, reg->name));
    Scene* scene = scenes_.back().get();
    Scene* previousActive = active_;
    // Set before the builder runs, so an Instantiate without a parent inside the first scene's
    // builder already has this scene as its target.
    if (!active_) active_ = scene;
    scene->constructing_ = true;
    try {
        reg->builder(*scene);
    } catch (const std::exception& ex) {
        error = ex.what();
        // Nothing of the scene has run yet: drop it without lifecycle calls.
        active_ = previousActive;
        scenes_.pop_back();
        return nullptr;
    }
    scene->constructing_ = false;
    // Every object exists now: wake the tree up, root by root.
    std::vector<GameObject*> roots;
    // A copy of the root list, because an Awake may create further roots and reallocate roots_
    // during the loop.
    for (auto& r : scene->roots_) roots.push_back(r.get());
    for (GameObject* r : roots)
        if (r->activeInHierarchy() && !r->isDestroying()) r->PropagateActivate();
    Log::Debug("scene {} '{}' loaded", buildIndex, scene->name());
    return scene;
}

// Returns null on failure, after the error has been reported through the engine.
Scene* SceneManager::LoadScene(int buildIndex) {
    std::string error;
    Scene* s = Build(buildIndex, error);
    if (!s) engine_.Fail("Scene " + std::to_string(buildIndex) + " could not be loaded: " + error);
    return s;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    // The queue shares ownership of the operation, so the caller may drop its pointer without
    // cancelling the load.
    pending_.push_back({true, buildIndex, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({false, buildIndex, op});
    return op;
}

Scene* SceneManager::GetActiveScene() const { return active_; }

bool SceneManager::SetActiveScene(int buildIndex) {
    Scene* s = GetSceneByBuildIndex(buildIndex);
    if (!s) return false;
    active_ = s;
    return true;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    for (const auto& s : scenes_)
        if (s->buildIndex() == buildIndex && !s->unloading_) return s.get();
    return nullptr;
}

std::vector<int> SceneManager::LoadedBuildIndices() const {
    std::vector<int> out;
    for (const auto& s : scenes_)
        if (!s->unloading_) out.push_back(s->buildIndex());
    return out;
}

// Copies local transforms and links children with AdoptChild, so the subtree keeps its internal
// layout. The target scene must be constructing, or Attach could awaken components of a half-built
// copy.
std::unique_ptr<GameObject> SceneManager::CloneTree(const GameObject& original, Scene& scene, CloneMap& map,
                                                   std::vector<Component*>& clonedComponents) {
    auto copy = std::make_unique<GameObject>(original.name(), scene);
    map.Add(&original, copy.get());
    copy->SetTag(original.tag());
    copy->transform().SetLocalPosition(original.transform().localPosition());
    copy->transform().SetLocalRotation(original.transform().localRotation());
    copy->transform().SetLocalScale(original.transform().localScale());
    if (!original.activeSelf()) copy->SetActive(false);
    for (const auto& c : original.components()) {
        std::unique_ptr<Component> cc = c->Clone();
        if (!cc) {
            Log::Warn("'{}': {} cannot be copied and was left out of the copy", original.name(), c->TypeName());
            continue;
        }
        // The map pairs originals with copies, objects as well as components, and is complete only
        // when the outermost call returns.
        map.Add(c.get(), cc.get());
        clonedComponents.push_back(cc.get());
        copy->AddComponentOwned(std::move(cc));
    }
    for (const auto& child : original.children()) {
        auto cchild = CloneTree(*child, scene, map, clonedComponents);
        copy->AdoptChild(std::move(cchild));
    }
    return copy;
}

GameObject& SceneManager::Instantiate(const GameObject& original, GameObject* parent) {
    // Without a parent the copy goes to the active scene, or to the original's scene if none is
    // active.
    Scene* target = parent ? &parent->scene() : (active_ ? active_ : &original.scene());
    // Remembered because a builder may call this: clearing the flag would end that scene's
    // construction early. In that case Build wakes the copy later.
    const bool wasConstructing = target->constructing_;
    target->constructing_ = true;
    CloneMap map;
    std::vector<Component*> cloned;
    std::unique_ptr<GameObject> copy = CloneTree(original, *target, map, cloned);
    GameObject* raw = copy.get();
    if (parent) {
        parent->AdoptChild(std::move(copy));
    } else {
        target->roots_.push_back(std::move(copy));
    }
    // The copied local values belonged to the original's parent. With an unrotated, unscaled
    // parent at x = 10 and a local x of 1, the original stands at 11, and a root copy is moved
    // from 1 to 11. Scale stays as the local value.
    raw->transform().SetPosition(original.transform().position());
    raw->transform().SetRotation(original.transform().rotation());
    // Runs once the whole tree is copied and placed but before any Awake, so each component can
    // look up every copied counterpart in the map.
    for (Component* c : cloned) c->OnCloned(map);
    target->constructing_ = wasConstructing;
    if (!wasConstructing && raw->activeInHierarchy()) raw->PropagateActivate();
    return *raw;
}

// A repeated request, or one for a descendant of an object already marked, ends here, so an object
// is queued once at most. It stays in the tree until ProcessDestroyed.
void SceneManager::Destroy(GameObject& object) {
    if (object.isDestroying()) return;
    object.MarkDestroying();
    destroyObjects_.push_back(Handle<GameObject>(&object));
}

// The same component may be queued twice; once the first entry has deleted it, the second reads
// null.
void SceneManager::Destroy(Component& component) { destroyComponents_.push_back(Handle<Component>(&component)); }

namespace {

// The first object, in scene and tree order, whose own active flag and
// every parent's are on and that matches; inactive branches are skipped.
GameObject* FindActive(const std::vector<std::unique_ptr<Scene>>& scenes,
                       const std::function<bool(const GameObject&)>& match) {
    std::function<GameObject*(GameObject&)> walk = [&](GameObject& g) -> GameObject* {
        if (!g.activeSelf()) return nullptr;
        if (match(g)) return &g;
        for (const auto& c : g.children())
            if (GameObject* found = walk(*c)) return found;
        return nullptr;
    };
    for (const auto& s : scenes)
        for (const auto& r : s->roots())
            if (GameObject* found = walk(*r)) return found;
    return nullptr;
}

}  // namespace

GameObject* SceneManager::Find(const std::string& name) const {
    return FindActive(scenes_, [&](const GameObject& g) { return g.name() == name; });
}

GameObject* SceneManager::FindWithTag(const std::string& tag) const {
    return FindActive(scenes_, [&](const GameObject& g) { return g.tag() == tag; });
}

// The child and root loops read the size anew at each step, so objects that fn appends are visited
// too. The callback must not load or unload scenes at once, since scenes_ itself is being
// iterated.
void SceneManager::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        fn(g);
        for (size_t i = 0; i < g.children().size(); ++i) walk(*g.children()[i]);
    };
    for (const auto& s : scenes_)
        for (size_t i = 0; i < s->roots().size(); ++i) walk(*s->roots()[i]);
}

// Each round takes both queues and handles components before objects. Requests made by hooks wait
// for the next round, and what is left after 64 rounds stays queued for the next call.
void SceneManager::ProcessDestroyed() {
    // OnDestroy handlers may destroy more; repeat until nothing is left.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& h : components) {
            Component* c = h.Get();
            if (!c) continue;
            GameObject& owner = c->gameObject();
            c->RunDisable();
            c->RunDestroy();
            auto& list = owner.components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& h : objects) {
            GameObject* g = h.Get();
            if (!g) continue;  // went with a destroyed parent
            g->RunDestroy(g->activeInHierarchy());
            // Looked up again because a hook may have removed the object meanwhile. Discarding the
            // returned unique_ptr is what frees it.
            if (GameObject* again = h.Get()) again->DetachFromParent();  // deletes it
        }
    }
}

void SceneManager::DestroyScene(Scene& scene) {
    // Hides the scene from GetSceneByBuildIndex while its hooks run.
    scene.unloading_ = true;
    for (size_t i = scene.roots_.size(); i-- > 0;) {
        if (i >= scene.roots_.size()) continue;
        GameObject* r = scene.roots_[i].get();
        r->RunDestroy(r->activeInHierarchy());
    }
    // Deletion starts only after the hooks of all roots have run, so a hook can still reach
    // objects in the scene's other roots.
    scene.roots_.clear();
    if (active_ == &scene) active_ = nullptr;
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; }),
                  scenes_.end());
    // The longest-loaded remaining scene takes over as the active one.
    if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

void SceneManager::EndOfFrame() {
    ProcessDestroyed();
    // Entries run in the order requested, so unloading scene 3 and then loading it again works
    // within one frame. Requests made by hooks meanwhile go into the emptied queue and wait for
    // the next frame.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        if (p.load) {
            std::string error;
            if (Build(p.buildIndex, error)) {
                p.op->progress = 1.0f;
                p.op->isDone = true;
            } else {
                // A failed operation keeps isDone false; its error text is what tells the caller.
                p.op->error = error;
                Log::Error("scene {} failed to load: {}", p.buildIndex, error);
                engine_.Fail("Scene " + std::to_string(p.buildIndex) + " could not be loaded: " + error);
            }
        } else {
            Scene* s = GetSceneByBuildIndex(p.buildIndex);
            if (!s) {
                p.op->error = "scene " + std::to_string(p.buildIndex) + " is not loaded";
                Log::Warn("unload of scene {} ignored: not loaded", p.buildIndex);
                continue;
            }
            DestroyScene(*s);
            Log::Debug("scene {} unloaded", p.buildIndex);
            p.op->progress = 1.0f;
            p.op->isDone = true;
        }
    }
    // Removes objects that hooks destroyed during the loads and unloads above, instead of leaving
    // them for another frame.
    ProcessDestroyed();
}

// Scenes go newest first. Requests still pending are dropped, and their operations are never
// marked done.
void SceneManager::UnloadAll() {
    ProcessDestroyed();
    while (!scenes_.empty()) DestroyScene(*scenes_.back());
    pending_.clear();
}

}  // namespace tb
