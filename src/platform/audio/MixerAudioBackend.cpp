// The real backend: SDL_mixer channels on an SDL audio driver. One mixer
// serves the whole process and closes when its last device, source and
// clip are gone.
//
// Opening: SDL's chosen driver first; if SDL audio does not start or the
// mixer cannot open the device (typically ALSA with no sound card), again
// on the "dummy" driver, forced through the driver hint for this one
// initialisation only. If that fails too, there is no mixer and the device
// falls back to the silent backend.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/audio/AudioBackend.h"
#include "platform/base/Log.h"

namespace tb::audio_detail {
namespace {

int ToMixerVolume(float level) {
    return static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A linear fade-in applied by the mixer thread to a channel's first frames.
// The output format is signed 16-bit (the mixer is opened so).
struct FadeIn {
    std::atomic<int> left{0};  // frames still to ramp
    int total = 1;
    int channels = 2;

    static void Apply(int, void* stream, int bytes, void* self) {
        auto& f = *static_cast<FadeIn*>(self);
        int left = f.left.load(std::memory_order_relaxed);
        if (left <= 0) return;
        auto* s = static_cast<int16_t*>(stream);
        const int frames = std::min(left, bytes / (2 * f.channels));
        const int done = f.total - left;
        for (int i = 0; i < frames; ++i) {
            const float gain = static_cast<float>(done + i) / f.total;
            for (int c = 0; c < f.channels; ++c) {
                int16_t& v = s[i * f.channels + c];
                v = static_cast<int16_t>(v * gain);
            }
        }
        f.left.store(left - frames, std::memory_order_relaxed);
    }
};

class MixerBackend final : public Backend {
public:
    MixerBackend(std::string driver, bool ownsSubsystem, int rate, int channels)
        : driver_(std::move(driver)), ownsSubsystem_(ownsSubsystem), rate_(rate), outputChannels_(channels) {
        Grow(static_cast<size_t>(std::max(0, Mix_AllocateChannels(-1))));
    }

    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log::Debug("audio: mixer closed");
    }

    AudioBackendKind Kind() const override { return AudioBackendKind::Mixer; }
    std::string DriverName() const override { return driver_; }

    bool Decode(const std::vector<uint8_t>& bytes, ClipData& clip, std::string& error) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            error = Mix_GetError();
            return false;
        }
        clip.decoded = chunk;
        return true;
    }

    void Free(ClipData& clip) override {
        // Freeing halts any channel still playing the chunk.
        Mix_FreeChunk(static_cast<Mix_Chunk*>(clip.decoded));
        clip.decoded = nullptr;
    }

    std::vector<int> AcquireChannels(int count) override {
        std::vector<int> out;
        for (size_t i = 0; i < used_.size() && static_cast<int>(out.size()) < count; ++i)
            if (!used_[i]) out.push_back(static_cast<int>(i));
        if (static_cast<int>(out.size()) < count) {
            size_t first = used_.size();
            size_t grown = first + (count - out.size());
            Mix_AllocateChannels(static_cast<int>(grown));
            Grow(grown);
            for (size_t i = first; i < grown; ++i) out.push_back(static_cast<int>(i));
        }
        for (int c : out) {
            used_[c] = true;
            Mix_HaltChannel(c);
            Mix_Volume(c, MIX_MAX_VOLUME);
        }
        return out;
    }

    void ReleaseChannels(const std::vector<int>& channels) override {
        for (int c : channels)
            if (c >= 0 && c < static_cast<int>(used_.size())) {
                Mix_HaltChannel(c);
                used_[c] = false;
            }
    }

    void Start(int channel, const ClipData& clip, bool loop, float level, int fadeInMs) override {
        auto* chunk = static_cast<Mix_Chunk*>(clip.decoded);
        if (!chunk || channel < 0 || channel >= static_cast<int>(fades_.size())) return;
        // Halting first ends any fade-out still running there (which would
        // otherwise keep lowering the new sound's level) and drops effects.
        Mix_HaltChannel(channel);
        Mix_UnregisterAllEffects(channel);
        Mix_Volume(channel, ToMixerVolume(level));
        if (fadeInMs > 0) {
            // Our own ramp rather than Mix_FadeInChannel, which restores the
            // level it started from when it ends and so would undo a volume
            // change made during the fade.
            FadeIn& fade = *fades_[channel];
            fade.total = std::max(1, rate_ * fadeInMs / 1000);
            fade.left.store(fade.total);
            Mix_RegisterEffect(channel, &FadeIn::Apply, nullptr, &fade);
        }
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
            Log::Warn("audio: cannot play {}: {}", clip.name, Mix_GetError());
    }

    void Halt(int channel, int fadeOutMs) override {
        if (fadeOutMs > 0 && Mix_Playing(channel))
            Mix_FadeOutChannel(channel, fadeOutMs);
        else
            Mix_HaltChannel(channel);
    }

    void SetLevel(int channel, float level) override { Mix_Volume(channel, ToMixerVolume(level)); }

    bool IsPlaying(int channel) const override { return Mix_Playing(channel) != 0; }

private:
    void Grow(size_t count) {
        used_.resize(count, false);
        while (fades_.size() < count) {
            fades_.push_back(std::make_unique<FadeIn>());
            fades_.back()->channels = outputChannels_;
        }
    }

    std::string driver_;
    bool ownsSubsystem_;
    int rate_;
    int outputChannels_;
    std::vector<bool> used_;                      // channels owned by a source
    std::vector<std::unique_ptr<FadeIn>> fades_;  // per channel; stable addresses for the mixer thread
};

std::weak_ptr<MixerBackend>& OpenMixer() {
    static std::weak_ptr<MixerBackend> open;
    return open;
}

bool OpenDevice(const AudioDeviceOptions& o) {
    return Mix_OpenAudio(o.sampleRate, AUDIO_S16SYS, 2, std::max(256, o.bufferFrames)) == 0;
}

const char* CurrentDriver() {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "none";
}

}  // namespace

std::shared_ptr<Backend> OpenMixerBackend(const AudioDeviceOptions& options) {
    if (auto mixer = OpenMixer().lock()) return mixer;

    bool owns = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    bool opened = false;
    if (!owns) {
        Log::Warn("audio: SDL audio did not start ({}); retrying on the dummy driver", SDL_GetError());
    } else if (OpenDevice(options)) {
        opened = true;
    } else {
        Log::Warn("audio: no audio device on the '{}' driver ({}); retrying on the dummy driver",
                  CurrentDriver(), Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        owns = false;
    }

    if (!opened) {
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            // Someone else keeps SDL audio up: switch its driver in place.
            opened = SDL_AudioInit("dummy") == 0 && OpenDevice(options);
        } else {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            owns = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // later opens choose their driver afresh
            opened = owns && OpenDevice(options);
        }
        if (!opened) {
            Log::Warn("audio: the dummy driver failed too ({}); the game runs silent", SDL_GetError());
            if (owns) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }

    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    Log::Info("audio: mixer open on the '{}' driver, {} Hz, {} channels", CurrentDriver(), rate, channels);
    auto mixer = std::make_shared<MixerBackend>(CurrentDriver(), owns, rate, std::max(1, channels));
    OpenMixer() = mixer;
    return mixer;
}

}  // namespace tb::audio_detail
