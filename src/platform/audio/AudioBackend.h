// Internal: the seam between the audio API (device, clips, sources) and
// what plays the sound. A backend offers numbered channels that play one
// decoded clip each; sources decide what goes on which channel. The mixer
// backend drives SDL_mixer; the null backend only keeps time and state.
// Not included by any public header, so game code never sees SDL.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/WavFile.h"

namespace tb::audio_detail {

class Backend;

// A loaded clip: its description plus the backend's decoded sound.
struct ClipData {
    std::string name;
    std::filesystem::path file;
    WavInfo info;
    void* decoded = nullptr;           // the backend's own form; null when silent
    // Asked for by the device for long clips: read from `file` while playing
    // rather than decoded whole. A backend that cannot stream the format
    // decodes it and clears the flag.
    bool streamed = false;
    std::shared_ptr<Backend> backend;  // keeps the backend open while the clip exists

    ClipData() = default;
    ClipData(const ClipData&) = delete;
    ClipData& operator=(const ClipData&) = delete;
    ~ClipData();
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual AudioBackendKind Kind() const = 0;
    virtual std::string DriverName() const = 0;

    // Prepares a clip for playing from the file's bytes (already checked
    // by ParseWav); false with a reason when the backend cannot use it.
    virtual bool Decode(const std::vector<uint8_t>& bytes, ClipData& clip, std::string& error) = 0;
    virtual void Free(ClipData& clip) = 0;

    // Channels are owned by one source each until released.
    virtual std::vector<int> AcquireChannels(int count) = 0;
    virtual void ReleaseChannels(const std::vector<int>& channels) = 0;

    // Starts `clip` on `channel` at `level`, replacing what was there; fades
    // in over `fadeInMs` when above 0. A level set during the fade holds.
    virtual void Start(int channel, const ClipData& clip, bool loop, float level, int fadeInMs) = 0;
    // Stops the channel, fading out over `fadeOutMs` when above 0.
    virtual void Halt(int channel, int fadeOutMs) = 0;
    // Channel level in [0, 1].
    virtual void SetLevel(int channel, float level) = 0;
    virtual bool IsPlaying(int channel) const = 0;

    // Moves the backend's clock on (only the null backend keeps one).
    virtual void Advance(double seconds) { (void)seconds; }
};

// Opens (or joins) the process's mixer; null when no device, not even the
// dummy driver, could be opened.
std::shared_ptr<Backend> OpenMixerBackend(const AudioDeviceOptions& options);
std::shared_ptr<Backend> MakeNullBackend();

}  // namespace tb::audio_detail
