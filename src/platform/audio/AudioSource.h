// A sound source: one clip of its own played with Play() (music, ambience,
// rain; looping or not) plus any number of one-shots over it, all under the
// source's volume and mute. Each source owns mixer channels: one for its
// clip and `voices` for one-shots, so sources never cut each other off;
// when all one-shot voices are busy the oldest one-shot is cut.
//
// Muting keeps sounds running silently (they stay "playing" and resume
// audibly on unmute). The source records the last sound it started and
// how many it started, on every backend, so tests can assert what would
// have been heard with no device.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tb {

class AudioDevice;
namespace audio_detail {
class Backend;
}

// A sound a source started.
struct AudioPlay {
    AudioClip clip;
    float volumeScale = 1.0f;  // the one-shot's scale; 1 for Play()
    bool loop = false;
    bool oneShot = false;
};

class AudioSource {
public:
    explicit AudioSource(AudioDevice& device, int voices = 4);
    ~AudioSource();
    AudioSource(AudioSource&&) noexcept;
    AudioSource& operator=(AudioSource&&) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // The source's own clip and whether Play() loops it.
    void SetClip(AudioClip clip);
    const AudioClip& Clip() const;
    void SetLoop(bool loop);
    bool Loop() const;

    // Starts the source's clip from the beginning (restarting it if it is
    // playing). With no clip it only stops the previous one.
    void Play();
    // Shorthand: SetClip(clip), SetLoop(loop), Play().
    void Play(const AudioClip& clip, bool loop);
    // Plays `clip` once over whatever the source is playing, at the source
    // volume times `volumeScale` (clamped to [0, 1]). An empty clip plays
    // nothing and is not recorded.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot of this source (with a short fade
    // so nothing clicks).
    void Stop();

    // Volume in [0, 1] (values outside are clamped); applies at once to
    // everything playing.
    void SetVolume(float volume);
    float Volume() const;
    void SetMute(bool mute);
    bool Mute() const;

    // Whether the clip or any one-shot is still sounding (or would be,
    // when muted).
    bool IsPlaying() const;
    // Whether the source's own clip (Play()) is still sounding.
    bool IsClipPlaying() const;

    // The last sound started (Play or PlayOneShot); empty before the first.
    const std::optional<AudioPlay>& LastPlay() const;
    // Sounds started since the source was made.
    int PlayCount() const;

private:
    struct Voice;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tb
