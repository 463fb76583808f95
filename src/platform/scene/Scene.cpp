/*
 * Creates, owns and looks up a scene's root objects, leaving their lifecycle calls to others.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/GameObject.h"

namespace tb {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(&engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

GameObject& Scene::CreateObject(std::string name) {
    roots_.push_back(std::make_unique<GameObject>(std::move(name), *this));
    return *roots_.back();
}

// With duplicate names the first root wins; inactive roots are found too.
GameObject* Scene::FindRoot(const std::string& name) const {
    for (const auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

}  // namespace tb
