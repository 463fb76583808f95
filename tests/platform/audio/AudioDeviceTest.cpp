// Opening real audio: a driver that cannot open (ALSA with no sound card,
// an unknown driver) falls back to SDL's dummy driver instead of failing,
// a headless device never touches SDL, and what a source plays really
// reaches the output, at its volume, silent when muted (checked through
// SDL's "disk" driver, which writes the mixed output to a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/GeneratedAudio.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

fs::path Generated(const std::string& name) {
    return tb::GeneratedAudio::ClipFile(name, fs::path(TILLBROOK_BINARY_DIR) / "generated" / "audio");
}

// Sets an environment variable for one scope, restoring the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Waits (bounded) until the source has finished, as the mixer plays in real time.
bool WaitUntilQuiet(const tb::AudioSource& source, double limitSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (source.IsPlaying()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(AudioDevice, FallsBackToTheDummyDriverWhenTheDeviceCannotOpen) {
    struct Case {
        const char* driver;
        bool mustFallBack;  // ALSA may open on a machine with a sound card
    };
    for (Case c : {Case{"alsa", false}, Case{"no_such_driver", true}}) {
        SCOPED_TRACE(c.driver);
        ScopedEnv env("SDL_AUDIODRIVER", c.driver);
        tb::AudioDevice device;
        ASSERT_EQ(device.Kind(), tb::AudioBackendKind::Mixer) << "should have fallen back, not gone silent";
        if (c.mustFallBack)
            EXPECT_EQ(device.DriverName(), "dummy");
        else
            EXPECT_TRUE(device.DriverName() == c.driver || device.DriverName() == "dummy")
                << device.DriverName();

        // Usable: a clip loads and plays on the real mixer.
        tb::AudioClip clip = device.LoadClip(Generated("sfx_02"));
        ASSERT_TRUE(clip);
        tb::AudioSource source(device);
        source.PlayOneShot(clip);
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_TRUE(WaitUntilQuiet(source, 5.0)) << "the mixer is not running";
    }
}

TEST(AudioDevice, HeadlessDeviceNeverOpensSdlAudio) {
    test::TempDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", dir.File("out.raw").string());
    {
        tb::AudioDevice device(tb::AudioDeviceOptions{.headless = true});
        EXPECT_TRUE(device.IsSilent());
        tb::AudioSource source(device);
        source.PlayOneShot(device.LoadClip(Generated("sfx_02")));
        EXPECT_TRUE(source.IsPlaying());
    }
    EXPECT_FALSE(fs::exists(dir.File("out.raw"))) << "the disk driver was opened";
}

// Loudest sample written by the disk driver (signed 16-bit output).
float OutputPeak(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        int16_t v =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak / 32768.0f;
}

TEST(AudioDevice, WhatASourcePlaysReachesTheOutputAtItsVolume) {
    struct Case {
        const char* what;
        float volume;
        float scale;
        bool mute;
        float minPeak, maxPeak;
    };
    // sfx_02 peaks at 0.8 of full scale.
    const Case cases[] = {
        {"full volume", 1.0f, 1.0f, false, 0.7f, 0.9f},
        {"quarter volume", 0.5f, 0.5f, false, 0.15f, 0.25f},
        {"muted", 1.0f, 1.0f, true, 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", dir.File("out.raw").string());
        {
            tb::AudioDevice device;
            ASSERT_EQ(device.DriverName(), "disk");
            tb::AudioSource source(device);
            source.SetVolume(c.volume);
            source.SetMute(c.mute);
            source.PlayOneShot(device.LoadClip(Generated("sfx_02")), c.scale);
            ASSERT_TRUE(WaitUntilQuiet(source, 5.0));
        }  // closing the device flushes the output file
        float peak = OutputPeak(dir.File("out.raw"));
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
}

TEST(AudioDevice, LevelSetWhileALoopFadesInHolds) {
    // The game starts its loops muted and unmutes them moments later; the
    // short fade-in of a loop must not swallow that change.
    test::TempDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", dir.File("out.raw").string());
    {
        tb::AudioDevice device;
        ASSERT_EQ(device.DriverName(), "disk");
        tb::AudioClip rain = device.LoadClip(Generated("rain_loop"));
        ASSERT_TRUE(rain.IsLoop());
        tb::AudioSource source(device);
        source.SetMute(true);
        source.Play(rain, true);
        source.SetMute(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        source.Stop();
    }
    EXPECT_GT(OutputPeak(dir.File("out.raw")), 0.3f);
}

// A 16-bit stereo WAV of `seconds` at `rate`: a 220 Hz tone at 0.5 of full
// scale on the left and 0.25 on the right.
void WriteToneWav(const fs::path& file, int rate, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::vector<int16_t> pcm;
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * M_PI * 220.0 * i / rate);
        pcm.push_back(static_cast<int16_t>(std::lround(0.5 * 32767 * s)));
        pcm.push_back(static_cast<int16_t>(std::lround(0.25 * 32767 * s)));
    }
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = frames * 4;
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(dataBytes));
}

// What the disk driver wrote (stereo signed 16-bit at 44.1 kHz): the peak
// of each side, the stretch from the first to the last audible frame, and
// the longest silence inside that stretch, in seconds.
struct Heard {
    float peakLeft = 0, peakRight = 0;
    double span = 0, longestGap = 0;
};

Heard Listen(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> s;
    int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2)) s.push_back(v);
    Heard h;
    long first = -1, last = -1, quietSince = -1, gap = 0;
    for (size_t f = 0; f + 1 < s.size(); f += 2) {
        const long frame = static_cast<long>(f / 2);
        h.peakLeft = std::max(h.peakLeft, std::abs(s[f]) / 32768.0f);
        h.peakRight = std::max(h.peakRight, std::abs(s[f + 1]) / 32768.0f);
        if (std::abs(s[f]) > 300) {  // about 1 % of full scale
            if (first < 0) first = frame;
            if (quietSince >= 0) gap = std::max(gap, frame - quietSince);
            quietSince = -1;
            last = frame;
        } else if (first >= 0 && quietSince < 0) {
            quietSince = frame;
        }
    }
    if (first >= 0) h.span = (last - first + 1) / 44100.0;
    h.longestGap = gap / 44100.0;
    return h;
}

TEST(AudioDevice, ClipsStreamedFromTheirFileSoundLikeClipsInMemory) {
    // Long clips are read from their file while they play, short ones are
    // kept in memory. Either way a clip must reach the output alike: both
    // sides at their level, converted from 22.05 kHz (twice as many output
    // frames), ending on time when played once, looping with no gap.
    struct Case {
        const char* what;
        bool streamed;
        bool loop;
    };
    const Case cases[] = {
        {"in memory, once", false, false},
        {"from its file, once", true, false},
        {"in memory, looping", false, true},
        {"from its file, looping", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        WriteToneWav(dir.File("tone.wav"), 22050, 0.5);
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", dir.File("out.raw").string());
        {
            tb::AudioDeviceOptions options;
            options.streamFromSeconds = c.streamed ? 0.1 : 1e9;
            tb::AudioDevice device(options);
            ASSERT_EQ(device.DriverName(), "disk");
            tb::AudioClip clip = device.LoadClip(dir.File("tone.wav"));
            ASSERT_TRUE(clip.IsValid());
            EXPECT_NEAR(clip.Duration(), 0.5, 1e-3);
            tb::AudioSource source(device);
            source.Play(clip, c.loop);
            if (c.loop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1300));
                EXPECT_TRUE(source.IsClipPlaying());
                source.Stop();
            }
            ASSERT_TRUE(WaitUntilQuiet(source, 3.0));
        }
        const Heard h = Listen(dir.File("out.raw"));
        EXPECT_NEAR(h.peakLeft, 0.5f, 0.03f);
        EXPECT_NEAR(h.peakRight, 0.25f, 0.03f);
        if (c.loop) {
            EXPECT_GT(h.span, 1.1);
        } else {
            EXPECT_NEAR(h.span, 0.5, 0.02);
        }
        EXPECT_LT(h.longestGap, 0.005);  // a tone's zero crossings, never a dropout
    }
}

}  // namespace
