// A particle emitter in the scene: a ParticleSystem that sits at its
// object's world position, is simulated every frame while the object is
// active, and is drawn by the scene view after the meshes. Three looks:
// soft billboard discs, small flat-shaded shards (a built-in 20-face gem
// shape, tinted by the colour over life), or tiny copies of a named model
// (a product falling into a trough). Headless runs simulate exactly the same
// particles; only the drawing is skipped.
#pragma once
#include <string>

#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"

namespace tb {

class Renderer;

enum class ParticleLook { Disc, Shard, Model };

class ParticleEmitter : public Component {
    TB_COMPONENT(ParticleEmitter)
public:
    // Name of the built-in shard model the Shard look draws.
    static constexpr const char* kShardModel = "fx_shard";

    ParticleEmitter() = default;
    explicit ParticleEmitter(const ParticleSettings& settings) : system_(settings) {}
    ParticleEmitter(const ParticleEmitter& other);

    ParticleLook look = ParticleLook::Disc;
    std::string modelName;     // the model of the Model look
    // Every activation starts a fresh timeline (pooled bursts). The play
    // waits for the emitter's next update, so whoever just took the object
    // from a pool can place it and change its settings first.
    bool playOnEnable = true;

    // The emitter's settings; changes apply to the next particles born.
    ParticleSettings& Settings() { return system_.Settings(); }
    const ParticleSettings& Settings() const { return system_.Settings(); }
    ParticleSystem& System() { return system_; }
    const ParticleSystem& System() const { return system_; }

    // Starts the timeline at the object's position now (bursts at 0 go out now).
    void Play();
    // A play waiting for the next update (see playOnEnable).
    bool IsPlayPending() const { return pendingPlay_; }
    void Stop(bool clear = false);
    bool IsPlaying() const { return system_.IsEmitting(); }
    // Emitting, or particles still alive.
    bool IsAlive() const { return system_.IsAlive(); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Draw(Renderer& renderer);
    uint32_t ResolveModel(Renderer& renderer);

    ParticleSystem system_;
    bool pendingPlay_ = false;
    uint32_t plays_ = 0;  // varies the seed of each play, so pooled copies differ
    int pass_ = 0;        // the scene view pass drawing this emitter, 0 when none
    uint32_t resolvedModel_ = 0;
    std::string resolvedName_;
};

}  // namespace tb
