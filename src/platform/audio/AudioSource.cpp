// Sound sources (see AudioSource.h): which channel plays what, at which
// level, and the record of what was started.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/base/Log.h"

namespace tb {
namespace {

// Seamless loops do not begin on silence: start them with a short fade.
constexpr int kLoopFadeInMs = 25;
// Stopping fades out briefly so a cut never clicks.
constexpr int kStopFadeOutMs = 25;

float Clamp01(float v) {
    // NaN is tested first because std::clamp would pass it through: its comparisons are all false
    // for NaN.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

struct AudioSource::Voice {
    int channel = -1;
    AudioClip clip;  // held while the channel may still play it
    float scale = 1.0f;
    // Stays true when a sound ends by itself, which is why Sounding also asks the backend.
    bool active = false;  // started and not stopped by us
    uint64_t startedAt = 0;
};

struct AudioSource::State {
    std::shared_ptr<audio_detail::Backend> backend;
    Voice main;
    std::vector<Voice> shots;
    AudioClip clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    std::optional<AudioPlay> last;
    int playCount = 0;
    uint64_t starts = 0;

    ~State() {
        std::vector<int> channels{main.channel};
        for (const Voice& v : shots) channels.push_back(v.channel);
        backend->ReleaseChannels(channels);  // halts them before the clips are let go
    }

    // Mute leaves `volume` untouched, so unmuting brings the old level back. Volume 0.5 with a
    // one-shot scale of 0.4 gives 0.2.
    float Level(const Voice& v) const { return mute ? 0.0f : volume * v.scale; }
    bool Sounding(const Voice& v) const { return v.active && backend->IsPlaying(v.channel); }

    void ApplyLevels() {
        // Inactive voices are skipped; they get the current level from Start when they are next
        // used.
        if (main.active) backend->SetLevel(main.channel, Level(main));
        for (const Voice& v : shots)
            if (v.active) backend->SetLevel(v.channel, Level(v));
    }

    bool Usable(const AudioClip& c) const;
    void Start(Voice& v, const AudioClip& c, float scale, bool looping, bool oneShot);
};

bool AudioSource::State::Usable(const AudioClip& c) const {
    if (!c) return false;
    // Decoded sound is in its own backend's form, so another backend cannot play it. The check
    // compares backends, not devices: devices that share the mixer can exchange clips, silent ones
    // cannot.
    if (c.data_->backend != backend) {
        Log::Warn("audio: clip {} belongs to another audio device; not played", c.Name());
        return false;
    }
    return true;
}

void AudioSource::State::Start(Voice& v, const AudioClip& c, float scale, bool looping, bool oneShot) {
    v.clip = c;
    // Set before the backend call below, since Level(v) reads it.
    v.scale = scale;
    v.active = true;
    // Counts up across all voices of the source, so a lower number means an earlier start; 0 means
    // never started.
    v.startedAt = ++starts;
    backend->Start(v.channel, *c.data_, looping, Level(v), c.IsLoop() ? kLoopFadeInMs : 0);
    last = AudioPlay{c, scale, looping, oneShot};
    ++playCount;
}

AudioSource::AudioSource(AudioDevice& device, int voices) : state_(std::make_unique<State>()) {
    state_->backend = device.SharedBackend();
    // One channel for the main voice plus at least one for one-shots, so that PlayOneShot always
    // finds a voice to take: 8 voices ask for 9 channels, 0 or -3 for 2.
    std::vector<int> channels = state_->backend->AcquireChannels(1 + std::max(1, voices));
    state_->main.channel = channels[0];
    for (size_t i = 1; i < channels.size(); ++i) {
        state_->shots.emplace_back();
        state_->shots.back().channel = channels[i];
    }
}

AudioSource::~AudioSource() = default;
// The whole State changes hands, so sounds play on. The source moved from has no state left and
// may only be destroyed or assigned to, as the other methods use `state_` unchecked.
AudioSource::AudioSource(AudioSource&&) noexcept = default;
AudioSource& AudioSource::operator=(AudioSource&&) noexcept = default;

void AudioSource::SetClip(AudioClip clip) {
    // Only stored: the main channel goes on with its old sound until Play is called.
    state_->clip = std::move(clip);
}
const AudioClip& AudioSource::Clip() const {
    return state_->clip;
}
void AudioSource::SetLoop(bool loop) {
    state_->loop = loop;
}
bool AudioSource::Loop() const {
    return state_->loop;
}

void AudioSource::Play() {
    State& s = *state_;
    // With an empty or foreign clip, Play acts as a stop for the main voice. One-shots, the last
    // play and the play count stay as they were.
    if (!s.Usable(s.clip)) {
        if (s.main.active) s.backend->Halt(s.main.channel, kStopFadeOutMs);
        s.main.active = false;
        return;
    }
    s.Start(s.main, s.clip, 1.0f, s.loop, false);
}

void AudioSource::Play(const AudioClip& clip, bool loop) {
    SetClip(clip);
    SetLoop(loop);
    Play();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    State& s = *state_;
    if (!s.Usable(clip)) return;
    // A free voice, else the one-shot that started longest ago.
    Voice* voice = nullptr;
    for (Voice& v : s.shots)
        if (!s.Sounding(v)) {
            voice = &v;
            break;
        }
    if (!voice)
        voice = &*std::min_element(s.shots.begin(), s.shots.end(),
                                   [](const Voice& a, const Voice& b) { return a.startedAt < b.startedAt; });
    s.Start(*voice, clip, Clamp01(volumeScale), false, true);
}

void AudioSource::Stop() {
    State& s = *state_;
    auto stop = [&](Voice& v) {
        if (s.Sounding(v)) s.backend->Halt(v.channel, kStopFadeOutMs);
        // Cleared even when the sound had already ended, so later level changes skip this channel.
        // IsPlaying is false from here on, although the fade-out may still be heard.
        v.active = false;
    };
    stop(s.main);
    for (Voice& v : s.shots) stop(v);
}

void AudioSource::SetVolume(float volume) {
    state_->volume = Clamp01(volume);
    // Reaches sounds that are already playing, as well as later starts.
    state_->ApplyLevels();
}

float AudioSource::Volume() const {
    return state_->volume;
}

void AudioSource::SetMute(bool mute) {
    state_->mute = mute;
    state_->ApplyLevels();
}

bool AudioSource::Mute() const {
    return state_->mute;
}

bool AudioSource::IsPlaying() const {
    const State& s = *state_;
    return s.Sounding(s.main) ||
           std::any_of(s.shots.begin(), s.shots.end(), [&](const Voice& v) { return s.Sounding(v); });
}

bool AudioSource::IsClipPlaying() const {
    return state_->Sounding(state_->main);
}

const std::optional<AudioPlay>& AudioSource::LastPlay() const {
    // Empty until the first start; Stop does not clear it.
    return state_->last;
}

int AudioSource::PlayCount() const {
    return state_->playCount;
}

}  // namespace tb
