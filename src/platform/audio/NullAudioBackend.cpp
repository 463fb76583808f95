// The silent backend: channels that keep what they would be playing, at
// what level and since when, on a clock moved by AudioDevice::Update. A
// one-shot stops "playing" once its length has passed; a loop plays until
// halted.
#include <algorithm>

#include "platform/audio/AudioBackend.h"

namespace tb::audio_detail {
namespace {

class NullBackend final : public Backend {
public:
    AudioBackendKind Kind() const override { return AudioBackendKind::Null; }
    std::string DriverName() const override { return "null"; }

    bool Decode(const std::vector<uint8_t>&, ClipData&, std::string&) override { return true; }
    void Free(ClipData&) override {}

    std::vector<int> AcquireChannels(int count) override {
        std::vector<int> out;
        for (int i = 0; i < static_cast<int>(channels_.size()) && static_cast<int>(out.size()) < count; ++i)
            if (!channels_[i].owned) out.push_back(i);
        while (static_cast<int>(out.size()) < count) {
            out.push_back(static_cast<int>(channels_.size()));
            channels_.emplace_back();
        }
        for (int c : out) channels_[c] = Channel{true};
        return out;
    }

    void ReleaseChannels(const std::vector<int>& channels) override {
        for (int c : channels)
            if (Valid(c)) channels_[c] = Channel{};
    }

    void Start(int channel, const ClipData& clip, bool loop, float, int) override {
        if (!Valid(channel)) return;
        Channel& ch = channels_[channel];
        ch.playing = true;
        ch.loop = loop;
        ch.startedAt = now_;
        ch.length = clip.info.Duration();
    }

    void Halt(int channel, int) override {
        if (Valid(channel)) channels_[channel].playing = false;
    }

    // Levels are kept (and reported) by the sources themselves.
    void SetLevel(int, float) override {}

    bool IsPlaying(int channel) const override {
        if (!Valid(channel)) return false;
        const Channel& ch = channels_[channel];
        return ch.playing && (ch.loop || now_ - ch.startedAt < ch.length);
    }

    void Advance(double seconds) override { now_ += std::max(0.0, seconds); }

private:
    struct Channel {
        bool owned = false;
        bool playing = false;
        bool loop = false;
        double startedAt = 0;
        double length = 0;
    };

    bool Valid(int channel) const { return channel >= 0 && channel < static_cast<int>(channels_.size()); }

    std::vector<Channel> channels_;
    double now_ = 0;
};

}  // namespace

std::shared_ptr<Backend> MakeNullBackend() {
    return std::make_shared<NullBackend>();
}

}  // namespace tb::audio_detail
