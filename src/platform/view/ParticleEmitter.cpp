#include "platform/view/ParticleEmitter.h"

#include <glm/gtc/matrix_transform.hpp>

#include <bit>

#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/view/SceneView.h"

namespace tb {
namespace {

// A white icosahedron one metre across: tinted per particle, its flat
// facets catch the sun like cut glass or confetti.
ModelData ShardModel() {
    ModelData model;
    model.name = ParticleEmitter::kShardModel;
    ModelPart part;
    part.name = "root";
    primitives::Sphere(part.mesh, glm::mat4(1.0f), PackColor(glm::vec4(1.0f)), 0);
    part.mesh.Bounds(model.boundsMin, model.boundsMax);
    model.parts.push_back(std::move(part));
    return model;
}

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

}  // namespace

// A copy starts with no live particles and no pass of its own.
ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Component(other),
      look(other.look),
      modelName(other.modelName),
      playOnEnable(other.playOnEnable),
      system_(other.system_.Settings()) {}

void ParticleEmitter::Play() {
    pendingPlay_ = false;
    // Reseeded from the moment and the place, so two copies of one template
    // never burst alike, yet a replayed game draws the same particles.
    const glm::vec3 p = transform().position();
    uint64_t seed = Mix(uint64_t(engine().time().frameCount()) * 0x9e3779b97f4a7c15ULL + ++plays_);
    seed = Mix(seed ^ std::bit_cast<uint32_t>(p.x) ^ (uint64_t(std::bit_cast<uint32_t>(p.z)) << 32));
    system_ = ParticleSystem(system_.Settings(), seed);
    system_.SetPosition(p);
    system_.Play();
}

void ParticleEmitter::Stop(bool clear) { system_.Stop(clear); }

void ParticleEmitter::OnEnable() {
    if (SceneView* view = engine().GetService<SceneView>(); view && !pass_)
        pass_ = view->AddPass([this](Renderer& renderer) { Draw(renderer); });
    pendingPlay_ = playOnEnable;
}

void ParticleEmitter::OnDisable() {
    pendingPlay_ = false;
    system_.Stop(true);
    if (pass_)
        if (SceneView* view = engine().GetService<SceneView>()) view->RemovePass(pass_);
    pass_ = 0;
}

void ParticleEmitter::Update() {
    if (pendingPlay_) {
        pendingPlay_ = false;
        Play();
    }
    system_.SetPosition(transform().position());
    system_.Update(engine().time().deltaTime());
}

uint32_t ParticleEmitter::ResolveModel(Renderer& renderer) {
    const std::string& name = look == ParticleLook::Shard ? std::string(kShardModel) : modelName;
    if (name == resolvedName_ && resolvedModel_) return resolvedModel_;
    uint32_t id = 0;
    if (look == ParticleLook::Shard) {
        id = renderer.FindModel(kShardModel);
        if (!id) id = renderer.AddModel(ShardModel());
    } else if (SceneView* view = engine().GetService<SceneView>()) {
        id = view->Model(name);  // unknown names are logged once by the view
    }
    resolvedModel_ = id;
    resolvedName_ = name;
    return id;
}

void ParticleEmitter::Draw(Renderer& renderer) {
    if (system_.Count() == 0) return;
    ParticleSettings& s = system_.Settings();
    s.model = look == ParticleLook::Disc ? 0 : ResolveModel(renderer);
    // A model that cannot be found still shows something: discs.
    renderer.DrawParticles(system_);
}

}  // namespace tb
