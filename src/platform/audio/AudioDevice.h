// The game's sound output. Opens the platform's audio device through the
// mixer; when no device can be opened (no sound card, no sound server) it
// retries on SDL's "dummy" driver, which plays into nothing at real-time
// speed, and when even that fails it becomes silent. A headless device is
// silent from the start and never touches SDL. Neither case is an error:
// the game plays the same way, and every source keeps its observable state.
//
// One mixer is shared by every real device of the process (SDL has one
// audio output); silent devices are independent of each other.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace tb {

namespace audio_detail {
class Backend;
}

struct AudioDeviceOptions {
    // Silent from the start (tests, the bot, benchmarks, --headless).
    bool headless = false;
    // Mixer output format; clips of other rates are converted on load.
    int sampleRate = 44100;
    // Frames mixed per callback: lower is more responsive, higher is safer on slow machines.
    int bufferFrames = 1024;
    // Clips at least this long (16-bit PCM) are read from their file while
    // they play instead of being decoded whole: the music and the long loops.
    double streamFromSeconds = 5.0;
};

enum class AudioBackendKind {
    Mixer,  // SDL_mixer on an SDL audio driver (possibly "dummy" or "disk")
    Null,   // silent: no SDL at all, time advanced by Update()
};

class AudioDevice {
public:
    explicit AudioDevice(const AudioDeviceOptions& options = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioBackendKind Kind() const;
    bool IsSilent() const { return Kind() == AudioBackendKind::Null; }
    // SDL driver in use ("pulseaudio", "alsa", "dummy", "disk", ...), or "null".
    std::string DriverName() const;

    // Loads a WAV clip. The same file loaded twice gives the same clip. A
    // missing or unreadable file is logged once (naming the file and the
    // reason) and gives an empty clip, which plays nothing.
    AudioClip LoadClip(const std::filesystem::path& file);
    // Loads a clip made by the build's synthesiser by name ("sfx_05").
    AudioClip LoadGeneratedClip(std::string_view name);

    // Advances the silent backend's clock so that one-shots end after their
    // length, as they would on a device. The frame loop calls this every
    // frame; a real device keeps its own time and ignores it.
    void Update(double deltaSeconds);

private:
    friend class AudioSource;
    std::shared_ptr<audio_detail::Backend> SharedBackend() const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
