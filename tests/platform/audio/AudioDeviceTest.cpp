// Opening real audio: a driver that cannot open (ALSA with no sound card,
// an unknown driver) falls back to SDL's dummy driver instead of failing,
// a headless device never touches SDL, and what a source plays really
// reaches the output, at its volume, silent when muted (checked through
// SDL's "disk" driver, which writes the mixed output to a file).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

}  // namespace
