/*
 * Keeps a rain view and a looping sound in step. Awake makes the sound source, and without an
 * audio device the source stays null and the rain still falls, unheard. The view holds the only
 * raining state, which StartSound checks before it plays.
 */
#include "farm/RainFx.h"

#include "core/PlayerPrefSave.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/view/RainView.h"

RainFx::RainFx() = default;
RainFx::RainFx(const RainFx& other) : Component(other) {}
RainFx::~RainFx() = default;

void RainFx::Awake() {
    tb::AudioDevice* device = engine().GetService<tb::AudioDevice>();
    if (!device) {
        tb::Log::Warn("rain effect: no sound device service, the rain is silent");
        return;
    }
    source_ = std::make_unique<tb::AudioSource>(*device, 0);
    clip_ = device->LoadGeneratedClip(kClipName);
}

void RainFx::OnDisable() {
    // A rain effect switched off (returned to the pool) falls silent.
    StopSound();
}

tb::RainView* RainFx::View() const { return gameObject().GetComponent<tb::RainView>(); }

void RainFx::StartRain() {
    // The view starts first because StartSound returns at once while IsRaining is false.
    if (tb::RainView* view = View()) view->StartRain();
    StartSound();
}

void RainFx::StopRain() {
    if (tb::RainView* view = View()) view->StopRain();
    StopSound();
}

bool RainFx::IsRaining() const {
    const tb::RainView* view = View();
    return view && view->IsRaining();
}

void RainFx::StartSound() {
    if (!source_ || !IsRaining() || PlayerPrefSave::Sound() <= 0.0f) return;
    // Set before the playing check, so a repeated call brings a running loop to the current volume
    // without restarting it.
    source_->SetVolume(PlayerPrefSave::Sound());
    if (!source_->IsClipPlaying()) source_->Play(clip_, true);
}

void RainFx::StopSound() {
    if (source_) source_->Stop();
}

bool RainFx::IsSoundPlaying() const { return source_ && source_->IsClipPlaying(); }
