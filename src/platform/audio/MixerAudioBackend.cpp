// The real backend: SDL_mixer channels on an SDL audio driver. One mixer
// serves the whole process and closes when its last device, source and
// clip are gone.
//
// Opening: SDL's chosen driver first; if SDL audio does not start or the
// mixer cannot open the device (typically ALSA with no sound card), again
// on the "dummy" driver, forced through the driver hint for this one
// initialisation only. If that fails too, there is no mixer and the device
// falls back to the silent backend.
//
// Clips are not converted to the output format up front: a short chunk of
// silence plays on their channel and a channel effect fills it with the
// clip's samples as the mixer needs them, converting rate and channel count
// on the way. Short clips keep their samples in memory as in the file; long
// ones (the music and the nature and rain loops) are read from the file
// while they play. Converted whole by the mixer, the game's clips took
// about 26 MB; now about 2 MB.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>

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

// A clip played by the channel streamer: its samples (16-bit, as in the
// file) either held in memory or read from the file while it plays.
struct StreamedClip {
    std::filesystem::path file;                        // read from here when `pcm` is null
    std::shared_ptr<const std::vector<int16_t>> pcm;  // interleaved, in memory
    size_t dataOffset = 0;
    uint32_t frames = 0;
    int channels = 1;
    int rate = 44100;
};

// A loaded sound: a chunk decoded by SDL_mixer or a clip for the streamer.
struct Sound {
    Mix_Chunk* chunk = nullptr;
    StreamedClip stream;
};

// Per channel: feeds a clip to the channel's (silent) stream on the mixer
// thread, resampled linearly to the output rate, mono on both sides. Set up
// by the main thread only while no effect is registered on the channel.
struct Streamer {
    std::FILE* file = nullptr;
    StreamedClip clip;
    bool loop = false;
    int outputChannels = 2;
    double step = 1.0;  // source frames per output frame
    double frac = 0.0;  // position between `a` and `b`
    float a[2] = {0, 0}, b[2] = {0, 0};
    uint32_t readPos = 0;  // next source frame to read
    std::vector<int16_t> buffer;
    const int16_t* frames = nullptr;  // the frames being played (buffer or clip memory)
    size_t framesHeld = 0, framesAt = 0;
    bool ended = false;

    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
        clip.pcm.reset();
    }

    bool Open(const StreamedClip& c, bool looping, int outRate, int outChannels) {
        Close();
        clip = c;
        loop = looping;
        outputChannels = outChannels;
        step = static_cast<double>(clip.rate) / std::max(1, outRate);
        frac = 0.0;
        readPos = 0;
        framesHeld = framesAt = 0;
        ended = false;
        if (!clip.pcm) {
            buffer.resize(size_t(1024) * size_t(clip.channels));
            file = std::fopen(clip.file.c_str(), "rb");
            if (!file || std::fseek(file, static_cast<long>(clip.dataOffset), SEEK_SET) != 0) {
                Close();
                return false;
            }
        }
        NextFrame(a);
        NextFrame(b);
        return true;
    }

    // The next source frame as left/right levels; silence once the clip
    // has ended (or its file cannot be read any more).
    void NextFrame(float out[2]) {
        if (framesAt >= framesHeld && !Refill()) {
            out[0] = out[1] = 0.0f;
            return;
        }
        const int16_t* f = frames + framesAt * size_t(clip.channels);
        out[0] = f[0];
        out[1] = clip.channels > 1 ? f[1] : f[0];
        ++framesAt;
    }

    bool Refill() {
        if (ended || (!file && !clip.pcm)) return false;
        if (readPos >= clip.frames) {
            if (!loop || (file && std::fseek(file, static_cast<long>(clip.dataOffset), SEEK_SET) != 0)) {
                ended = true;
                return false;
            }
            readPos = 0;
        }
        if (clip.pcm) {
            frames = clip.pcm->data();
            framesHeld = clip.frames;
            framesAt = 0;
            readPos = clip.frames;
            return framesHeld > 0;
        }
        const size_t want = std::min<size_t>(buffer.size() / size_t(clip.channels), clip.frames - readPos);
        const size_t got = std::fread(buffer.data(), size_t(clip.channels) * 2, want, file);
        if (got == 0) {
            ended = true;
            return false;
        }
        for (size_t i = 0; i < got * size_t(clip.channels); ++i)
            buffer[i] = static_cast<int16_t>(SDL_SwapLE16(static_cast<Uint16>(buffer[i])));
        readPos += static_cast<uint32_t>(got);
        frames = buffer.data();
        framesHeld = got;
        framesAt = 0;
        return true;
    }

    static void Apply(int, void* stream, int bytes, void* self) {
        auto& st = *static_cast<Streamer*>(self);
        auto* s = static_cast<int16_t*>(stream);
        const int frames = bytes / (2 * st.outputChannels);
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < st.outputChannels; ++c) {
                const int k = std::min(c, 1);
                const float v = st.a[k] + (st.b[k] - st.a[k]) * static_cast<float>(st.frac);
                s[i * st.outputChannels + c] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            }
            st.frac += st.step;
            while (st.frac >= 1.0) {
                st.frac -= 1.0;
                st.a[0] = st.b[0];
                st.a[1] = st.b[1];
                st.NextFrame(st.b);
            }
        }
    }

    static void Done(int, void* self) { static_cast<Streamer*>(self)->Close(); }
};

class MixerBackend final : public Backend {
public:
    MixerBackend(std::string driver, bool ownsSubsystem, int rate, int channels)
        : driver_(std::move(driver)), ownsSubsystem_(ownsSubsystem), rate_(rate), outputChannels_(channels) {
        Grow(static_cast<size_t>(std::max(0, Mix_AllocateChannels(-1))));
        // The carrier of streamed clips: a short stretch of silence in the
        // output format, looped on their channels.
        silence_.assign(size_t(kCarrierFrames) * size_t(outputChannels_) * 2, 0);
        carrier_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
    }

    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& st : streams_) st->Close();
        if (carrier_) Mix_FreeChunk(carrier_);
        Mix_CloseAudio();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log::Debug("audio: mixer closed");
    }

    AudioBackendKind Kind() const override { return AudioBackendKind::Mixer; }
    std::string DriverName() const override { return driver_; }

    bool Decode(const std::vector<uint8_t>& bytes, ClipData& clip, std::string& error) override {
        const WavInfo& info = clip.info;
        auto sound = std::make_unique<Sound>();
        // 16-bit PCM (what the game ships) plays through the streamer: kept
        // as in the file (mono, half the size of the stereo output format)
        // or, for long clips, read from the file while playing. Other
        // formats are decoded whole by SDL_mixer.
        const bool ours = carrier_ && info.format == 1 && info.bitsPerSample == 16 && info.channels <= 2;
        clip.streamed = clip.streamed && ours && !clip.file.empty();
        if (ours) {
            sound->stream = StreamedClip{clip.file, nullptr, info.dataOffset, info.frames, info.channels, info.sampleRate};
            if (!clip.streamed) {
                auto pcm = std::make_shared<std::vector<int16_t>>(size_t(info.frames) * size_t(info.channels));
                const uint8_t* at = bytes.data() + info.dataOffset;
                for (size_t i = 0; i < pcm->size(); ++i)
                    (*pcm)[i] = static_cast<int16_t>(at[2 * i] | (at[2 * i + 1] << 8));
                sound->stream.pcm = std::move(pcm);
            }
        } else {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            sound->chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!sound->chunk) {
                error = Mix_GetError();
                return false;
            }
        }
        clip.decoded = sound.release();
        return true;
    }

    void Free(ClipData& clip) override {
        auto* sound = static_cast<Sound*>(clip.decoded);
        // Freeing halts any channel still playing the chunk. A streamed clip
        // is read by its own file handle, which lives with the channel.
        if (sound->chunk) Mix_FreeChunk(sound->chunk);
        delete sound;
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
        auto* sound = static_cast<const Sound*>(clip.decoded);
        if (!sound || channel < 0 || channel >= static_cast<int>(fades_.size())) return;
        // Halting first ends any fade-out still running there (which would
        // otherwise keep lowering the new sound's level) and drops effects.
        Mix_HaltChannel(channel);
        Mix_UnregisterAllEffects(channel);
        Mix_Volume(channel, ToMixerVolume(level));
        Mix_Chunk* chunk = sound->chunk;
        int loops = loop ? -1 : 0;
        if (!chunk) {
            // The carrier plays as long as the clip would (to the carrier's
            // length rounded up, the rest silent), and the streamer,
            // registered before any fade, writes the sound.
            Streamer& st = *streams_[channel];
            if (!st.Open(sound->stream, loop, rate_, outputChannels_)) {
                Log::Warn("audio: cannot stream {} from {}", clip.name, sound->stream.file.string());
                return;
            }
            Mix_RegisterEffect(channel, &Streamer::Apply, &Streamer::Done, &st);
            chunk = carrier_;
            if (!loop) {
                const double outFrames = sound->stream.frames / st.step;
                loops = std::max(0, static_cast<int>(std::ceil(outFrames / kCarrierFrames)) - 1);
            }
        }
        if (fadeInMs > 0) {
            // Our own ramp rather than Mix_FadeInChannel, which restores the
            // level it started from when it ends and so would undo a volume
            // change made during the fade.
            FadeIn& fade = *fades_[channel];
            fade.total = std::max(1, rate_ * fadeInMs / 1000);
            fade.left.store(fade.total);
            Mix_RegisterEffect(channel, &FadeIn::Apply, nullptr, &fade);
        }
        if (Mix_PlayChannel(channel, chunk, loops) < 0)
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
        while (streams_.size() < count) streams_.push_back(std::make_unique<Streamer>());
    }

    static constexpr int kCarrierFrames = 512;

    std::string driver_;
    bool ownsSubsystem_;
    int rate_;
    int outputChannels_;
    std::vector<bool> used_;                      // channels owned by a source
    std::vector<std::unique_ptr<FadeIn>> fades_;  // per channel; stable addresses for the mixer thread
    std::vector<std::unique_ptr<Streamer>> streams_;  // per channel, likewise
    std::vector<uint8_t> silence_;                    // the carrier's samples
    Mix_Chunk* carrier_ = nullptr;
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
