// The audio device: backend choice and clip loading (see AudioDevice.h).
#include "platform/audio/AudioDevice.h"

#include <map>
#include <set>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/GeneratedAudio.h"
#include "platform/base/Log.h"

namespace tb {

namespace audio_detail {
ClipData::~ClipData() {
    // Members are destroyed after this body, so the backend still exists here even when this clip
    // held the last reference to it.
    if (backend && decoded) backend->Free(*this);
}
}  // namespace audio_detail

struct AudioDevice::Impl {
    std::shared_ptr<audio_detail::Backend> backend;
    // Weak references, so the cache keeps no sound alive; an expired entry stays until the same
    // path is loaded again and overwrites it.
    std::map<std::string, std::weak_ptr<const audio_detail::ClipData>> loaded;
    std::set<std::string> reported;  // files whose failure was already logged
    double streamFromSeconds = 5.0;

    void ReportOnce(const std::string& file, const std::string& reason) {
        if (reported.insert(file).second)
            Log::Warn("audio: sound clip {} {}; it plays nothing", file, reason);
    }
};

AudioDevice::AudioDevice(const AudioDeviceOptions& options) : impl_(std::make_unique<Impl>()) {
    impl_->streamFromSeconds = options.streamFromSeconds;
    if (!options.headless) impl_->backend = audio_detail::OpenMixerBackend(options);
    // Covers both a headless device and a mixer that failed to open. The other methods use the
    // backend unchecked, so it must be set here.
    if (!impl_->backend) impl_->backend = audio_detail::MakeNullBackend();
}

AudioDevice::~AudioDevice() = default;

std::shared_ptr<audio_detail::Backend> AudioDevice::SharedBackend() const {
    return impl_->backend;
}

AudioBackendKind AudioDevice::Kind() const {
    return impl_->backend->Kind();
}

std::string AudioDevice::DriverName() const {
    return impl_->backend->DriverName();
}

AudioClip AudioDevice::LoadClip(const std::filesystem::path& file) {
    // Only the text of the path is normalised: "a/../b.wav" and "b.wav" share an entry, but a
    // relative and an absolute path to one file do not.
    const std::string key = file.lexically_normal().string();
    if (auto it = impl_->loaded.find(key); it != impl_->loaded.end())
        if (auto data = it->second.lock()) return AudioClip(std::move(data));

    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file, bytes)) {
        std::error_code ec;
        impl_->ReportOnce(key, std::filesystem::exists(file, ec) ? "cannot be read" : "is missing");
        return {};
    }

    auto data = std::make_shared<audio_detail::ClipData>();
    data->file = file;  // a backend may stream long clips from it
    std::string error;
    const bool parsed = ParseWav(bytes.data(), bytes.size(), data->info, nullptr, &error);
    // Must be set before Decode, which reads the flag and may clear it. At the default limit a
    // clip of exactly 5 seconds is streamed.
    data->streamed = parsed && data->info.Duration() >= impl_->streamFromSeconds;
    if (!parsed || !impl_->backend->Decode(bytes, *data, error)) {
        impl_->ReportOnce(key, "is not a usable WAV file (" + error + ")");
        return {};
    }
    data->name = file.stem().string();
    // Set only once Decode has succeeded; until then the ClipData destructor frees nothing, so a
    // failing Decode must not leave a sound in `decoded`.
    data->backend = impl_->backend;
    impl_->loaded[key] = data;
    return AudioClip(std::move(data));
}

AudioClip AudioDevice::LoadGeneratedClip(std::string_view name) {
    return LoadClip(GeneratedAudio::ClipFile(name));
}

void AudioDevice::Update(double deltaSeconds) {
    impl_->backend->Advance(deltaSeconds);
}

}  // namespace tb
