/*
 * Owns three audio sources and feeds them generated clips and the saved volumes. Awake creates the
 * sources, loads the clips and mutes everything; Start sets the volumes, begins the two loops
 * under the mute and lifts it with a timer. Without a sound device the sources stay null, and the
 * methods that use them check for that and do nothing.
 */
#include "ui/AudioManager.h"

#include "core/PlayerPrefSave.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/GeneratedAudio.h"
#include "platform/base/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SingleInstance.h"

AudioManager* AudioManager::instance = nullptr;

AudioManager::AudioManager() = default;
AudioManager::~AudioManager() = default;

void AudioManager::Awake() {
    if (!tb::ClaimInstance(instance, *this)) return;
    tb::AudioDevice* device = engine().GetService<tb::AudioDevice>();
    if (!device) {
        tb::Log::Warn("no sound device service: the game is silent");
        return;
    }
    sourceMusic = std::make_unique<tb::AudioSource>(*device, 1);
    sourceSound = std::make_unique<tb::AudioSource>(*device, 8);
    sourceNature = std::make_unique<tb::AudioSource>(*device, 1);
    // Effect clips by index, as the synthesiser named them (sfx_NN).
    for (const std::string& name : tb::GeneratedAudio::ListClips()) {
        // Only six-character names pass, so the two loop clips are never taken for effects. The
        // number in the name is the index: sfx_07 gives 7 and grows audioClips to at least 8
        // entries, where skipped indices hold an empty clip.
        if (name.size() != 6 || name.rfind("sfx_", 0) != 0) continue;
        const int index = std::stoi(name.substr(4));
        if (index >= int(audioClips.size())) audioClips.resize(size_t(index) + 1);
        audioClips[size_t(index)] = device->LoadGeneratedClip(name);
    }
    sourceMusic->SetClip(device->LoadGeneratedClip("music_loop"));
    sourceMusic->SetLoop(true);
    sourceNature->SetClip(device->LoadGeneratedClip("ambience_loop"));
    sourceNature->SetLoop(true);
    PauseAllSound();
}

void AudioManager::Start() {
    OnChangeVolumeMusic();
    OnChangeVolumeSound();
    if (sourceMusic) sourceMusic->Play();
    if (sourceNature) sourceNature->Play();
    // Bound to the object's lifetime, not its active state, so disabling it in these three seconds
    // does not leave the game muted.
    engine().scheduler().Timer(*this, tb::Until::Destroyed, 3.0, [this] { ContinueAllSound(); });
}

void AudioManager::OnDestroy() {
    tb::ReleaseInstance(instance, *this);
}

void AudioManager::PlaySound(int id) {
    // An id outside the list, or one whose slot holds no clip, plays nothing.
    if (!sourceSound || id < 0 || id >= int(audioClips.size()) || !audioClips[size_t(id)]) return;
    sourceSound->PlayOneShot(audioClips[size_t(id)], PlayerPrefSave::Sound());
}

void AudioManager::PlayRandomSound(const std::vector<int>& listRdSound) {
    if (listRdSound.empty()) return;
    PlaySound(listRdSound[size_t(engine().random().Range(0, int(listRdSound.size())))]);
}

void AudioManager::StopSound() {
    if (sourceSound) sourceSound->Stop();
}

void AudioManager::OnChangeVolumeMusic() {
    if (sourceMusic) sourceMusic->SetVolume(PlayerPrefSave::Music());
}

void AudioManager::OnChangeVolumeSound() {
    const float v = PlayerPrefSave::Sound();
    if (sourceSound) sourceSound->SetVolume(v);
    // Ambience has no setting of its own and follows the effects volume.
    if (sourceNature) sourceNature->SetVolume(v);
}

void AudioManager::PauseAllSound() {
    for (auto* s : {sourceMusic.get(), sourceSound.get(), sourceNature.get()})
        if (s) s->SetMute(true);
}

void AudioManager::ContinueAllSound() {
    for (auto* s : {sourceMusic.get(), sourceSound.get(), sourceNature.get()})
        if (s) s->SetMute(false);
}
