// A sound clip loaded by an AudioDevice: a cheap, shared handle. Copies
// refer to the same decoded sound; the sound is freed when the last copy
// (including one held by a playing source) goes. An empty clip (default
// constructed, or what a missing file loads as) plays nothing.
#pragma once
#include <memory>
#include <string>

namespace tb {

namespace audio_detail {
struct ClipData;
}

class AudioClip {
public:
    AudioClip() = default;

    bool IsValid() const { return data_ != nullptr; }
    explicit operator bool() const { return IsValid(); }

    // File name without extension ("sfx_05", "music_loop"); empty for an empty clip.
    const std::string& Name() const;
    // Length in seconds; 0 for an empty clip.
    double Duration() const;
    // True when the file marks itself as a seamless loop (a sampler loop
    // chunk): such clips are faded in briefly when started, since they do
    // not begin on silence.
    bool IsLoop() const;

    // The same loaded sound (not merely the same file name).
    friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

private:
    friend class AudioDevice;
    friend class AudioSource;
    explicit AudioClip(std::shared_ptr<const audio_detail::ClipData> data) : data_(std::move(data)) {}

    std::shared_ptr<const audio_detail::ClipData> data_;
};

}  // namespace tb
