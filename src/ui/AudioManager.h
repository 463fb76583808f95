// The game's sounds: a music source, an effects source playing short clips
// chosen by index, and an ambience source. Volumes come from the saved
// settings; all three stay muted for the first three seconds of a run.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace tb {
class AudioSource;
}

class AudioManager : public tb::Component {
    TB_COMPONENT_NOCLONE(AudioManager)
public:
    static AudioManager* instance;

    AudioManager();
    ~AudioManager() override;

    std::unique_ptr<tb::AudioSource> sourceMusic;
    std::unique_ptr<tb::AudioSource> sourceSound;
    std::unique_ptr<tb::AudioSource> sourceNature;
    std::vector<tb::AudioClip> audioClips;  // by effect index; an index may hold no clip

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void PlaySound(int id);
    void PlayRandomSound(const std::vector<int>& listRdSound);
    void StopSound();
    void OnChangeVolumeMusic();
    void OnChangeVolumeSound();
    void PauseAllSound();
    void ContinueAllSound();
};
